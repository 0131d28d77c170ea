/*
 * Paints and edits the statement rows' cells. Until clicked, the payee and amount cells are drawn
 * as text fields, the category cell as a label with a chevron, and the duplicate column as a
 * tinted pill. Editing uses a category combo filled from the model's categories for that row, a
 * money field for the amount and a line edit for the payee. Other columns fall back to the
 * standard delegate. All editors read and write the Qt::EditRole value, and the category combo
 * stores each plain category name as item data while showing its labelled form.
 */
#include "gui/imports/StatementRowDelegate.h"

#include "core/model/Catalogues.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace kv {

namespace {

constexpr qreal kTagOpacity = 0.15;

// Returns null when the index belongs to a different model, in which case the category menu stays
// empty.
const StatementRowModel* rowModel(const QModelIndex& index)
{
    return qobject_cast<const StatementRowModel*>(index.model());
}

// A cell that edits as a text field looks like one before it is clicked: a rounded bordered box
// with its text, or its placeholder in the faint colour while it is empty.
void paintField(QPainter* painter, const QStyleOptionViewItem& option, const QString& text, const QString& placeholder,
                Qt::Alignment alignment)
{
    // The box is inset from the cell so that neighbouring field boxes do not touch, and the
    // half-pixel offsets keep the 1-pixel border on whole pixels under antialiasing.
    const QRectF box = QRectF(option.rect).adjusted(2.5, 4.5, -2.5, -4.5);
    painter->setPen(QPen(Theme::separator(), 1));
    painter->setBrush(Theme::controlBackground());
    painter->drawRoundedRect(box, 5, 5);
    // The text keeps 6 pixels clear of the box on the left and on the right.
    const QRect inner = box.toRect().adjusted(6, 0, -6, 0);
    painter->setFont(option.font);
    painter->setPen(text.isEmpty() ? Theme::tertiaryLabel() : Theme::label());
    const QString shown = text.isEmpty() ? placeholder : text;
    painter->drawText(inner, int(alignment | Qt::AlignVCenter),
                      option.fontMetrics.elidedText(shown, Qt::ElideRight, inner.width()));
}

// The category cell is a menu: its label and the menu's chevron, without button chrome.
void paintMenu(QPainter* painter, const QStyleOptionViewItem& option, const QString& text)
{
    const int glyph = 8;
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    const QFontMetrics metrics(option.font);
    // The label is elided to leave room for the 8-pixel chevron and its 4-pixel gap, so both fit
    // inside the cell.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width() - glyph - 4);
    painter->setFont(option.font);
    painter->setPen(Theme::label());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The chevron sits right after the shown text, not at the cell's right edge.
    const int x = area.left() + metrics.horizontalAdvance(shown) + 4;
    painter->drawPixmap(QPointF(x, area.center().y() - glyph / 2.0 + 1),
                        icons::pixmap(QStringLiteral("chevron.down"), glyph, Theme::secondaryLabel()));
}

} // namespace

// Only the payee and amount columns have placeholders; every other column gets an empty string.
QString StatementRowDelegate::placeholderFor(int column)
{
    switch (column) {
    case StatementRowModel::Payee:
        return QStringLiteral("Payee");
    case StatementRowModel::Amount:
        return QStringLiteral("0");
    default:
        return {};
    }
}

QWidget* StatementRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    switch (index.column()) {
    case StatementRowModel::Category: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("rowCategoryMenu"));
        combo->setAccessibleName(QStringLiteral("Category"));
        // Each item shows the labelled name and keeps the plain name as its data, which is what
        // setEditorData and setModelData match on.
        if (const StatementRowModel* model = rowModel(index)) {
            for (const QString& name : model->categoriesFor(index.row()))
                combo->addItem(Categories::labelled(name), name);
        }
        // A pick takes effect at once, as a menu's does.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // createEditor is const, but the signals belong to the delegate. Committing before
            // closing makes the pick reach the model before the editor goes away.
            auto* self = const_cast<StatementRowDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    case StatementRowModel::Amount: {
        auto* field = new MoneyField(parent);
        field->setObjectName(QStringLiteral("rowAmountField"));
        field->setAccessibleName(QStringLiteral("Amount"));
        field->setAlignment(Qt::AlignRight);
        return field;
    }
    case StatementRowModel::Payee: {
        auto* line = TextFields::line(QString(), parent);
        line->setObjectName(QStringLiteral("rowPayeeField"));
        line->setPlaceholderText(placeholderFor(StatementRowModel::Payee));
        line->setAccessibleName(QStringLiteral("Payee"));
        return line;
    }
    default:
        // Any other column that allows editing gets the standard editor for its value.
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void StatementRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A value that is not in the list gives index -1, which leaves the combo with no current
        // item; setModelData then writes nothing.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
        return;
    }
    if (auto* field = qobject_cast<MoneyField*>(editor)) {
        field->setValue(index.data(Qt::EditRole).toDouble());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void StatementRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    if (auto* field = qobject_cast<MoneyField*>(editor)) {
        // Any text still being typed is parsed first, so a value typed without leaving the field
        // is the one written to the model.
        field->interpretText();
        model->setData(index, field->value(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void StatementRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = index.column();
    // These three columns are always custom painted and never use the standard item painting, so a
    // field looks the same whether or not it has focus.
    if (column == StatementRowModel::Payee || column == StatementRowModel::Amount ||
        column == StatementRowModel::Category) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (column == StatementRowModel::Payee)
            paintField(painter, opt, text, placeholderFor(column), Qt::AlignLeft);
        else if (column == StatementRowModel::Amount)
            paintField(painter, opt, text, placeholderFor(column), Qt::AlignRight);
        else
            paintMenu(painter, opt, text);
        painter->restore();
        return;
    }
    // Every column other than Dup and the three field columns paints the way the standard delegate
    // does.
    if (column != StatementRowModel::Dup) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty duplicate cell draws nothing at all, not even a background.
    if (text.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::font(Theme::TextStyle::Caption2);
    const QFontMetrics metrics(font);
    const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
    // The pill is the text's width plus 10 and its height plus 2, centred in the cell. Its ends
    // come out fully round because the corner radius is half its height.
    QRectF pill(0, 0, metrics.horizontalAdvance(text) + 10, metrics.height() + 2);
    pill.moveCenter(QRectF(option.rect).center());
    painter->setPen(Qt::NoPen);
    // The fill uses the text colour at 15% of that colour's own alpha. For example, an opaque
    // colour fills at 0.15 opacity and a colour at half alpha fills at 0.075.
    painter->setBrush(Theme::withAlpha(color, kTagOpacity * color.alphaF()));
    painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
}

} // namespace kv

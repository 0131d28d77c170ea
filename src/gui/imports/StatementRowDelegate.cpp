#include "gui/imports/StatementRowDelegate.h"

#include "core/model/Catalogues.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace kv {

namespace {

constexpr qreal kTagOpacity = 0.15;

const StatementRowModel* rowModel(const QModelIndex& index)
{
    return qobject_cast<const StatementRowModel*>(index.model());
}

} // namespace

QWidget* StatementRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    switch (index.column()) {
    case StatementRowModel::Category: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("rowCategoryMenu"));
        combo->setAccessibleName(QStringLiteral("Category"));
        if (const StatementRowModel* model = rowModel(index)) {
            for (const QString& name : model->categoriesFor(index.row()))
                combo->addItem(Categories::labelled(name), name);
        }
        // A pick takes effect at once, as a menu's does.
        connect(combo, &QComboBox::activated, this, [this, combo] {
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
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("rowPayeeField"));
        line->setPlaceholderText(QStringLiteral("Payee"));
        line->setAccessibleName(QStringLiteral("Payee"));
        return line;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void StatementRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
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
        field->interpretText();
        model->setData(index, field->value(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void StatementRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != StatementRowModel::Dup) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::font(Theme::TextStyle::Caption2);
    const QFontMetrics metrics(font);
    const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
    QRectF pill(0, 0, metrics.horizontalAdvance(text) + 10, metrics.height() + 2);
    pill.moveCenter(QRectF(option.rect).center());
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withAlpha(color, kTagOpacity * color.alphaF()));
    painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
}

} // namespace kv

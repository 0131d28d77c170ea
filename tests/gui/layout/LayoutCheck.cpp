#include "LayoutCheck.h"

#include "gui/calendar/DayCell.h"
#include "gui/widgets/ElidingComboBox.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>

namespace kv::test {
namespace {

// A pixel of slack for rounding between font metrics and layout.
constexpr int kSlack = 1;

QString shortText(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 48 ? text.left(47) + QStringLiteral("…") : text;
}

QString nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return name;
}

// The chain of names from the root, keeping only named widgets between the two ends so the path
// stays readable.
QString pathOf(const QWidget* widget, const QWidget* root)
{
    QStringList parts{nameOf(widget)};
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            parts.prepend(nameOf(w));
    }
    parts.prepend(nameOf(root));
    return parts.join(QLatin1Char('/'));
}

bool elides(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("kvElides").toBool())
            return true;
        // A picker's own line of text lives in its box.
        if (w != widget && !qobject_cast<const QComboBox*>(w))
            break;
    }
    return false;
}

int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString plainButtonText(QString text)
{
    // "&Save" draws as "Save"; "&&" as "&".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

std::optional<QString> clippedLabel(const QLabel* label)
{
    // A label naming a field draws "&&" as "&" and underlines its mnemonic.
    const QString text = label->buddy() ? plainButtonText(label->text()) : label->text();
    if (text.isEmpty() || (label->pixmap().isNull() == false))
        return std::nullopt;
    if (label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return std::nullopt;
    const QFontMetrics metrics(label->font());
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.adjust(label->indent(), 0, 0, 0);
    if (label->wordWrap()) {
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), int(label->alignment()) | Qt::TextWordWrap, text);
        if (needed.width() > room.width() + kSlack)
            return QStringLiteral("a word %1 px wide in %2 px").arg(needed.width()).arg(room.width());
        if (needed.height() > room.height() + kSlack)
            return QStringLiteral("%1 px of wrapped text in %2 px").arg(needed.height()).arg(room.height());
        return std::nullopt;
    }
    const int width = widestLine(metrics, text);
    if (width > room.width() + kSlack)
        return QStringLiteral("%1 px of text in %2 px").arg(width).arg(room.width());
    return std::nullopt;
}

std::optional<QString> clippedButton(const QAbstractButton* button)
{
    const QString text = plainButtonText(button->text());
    if (text.isEmpty())
        return std::nullopt;
    const QFontMetrics metrics(button->font());
    int needed = widestLine(metrics, text);
    int room = button->contentsRect().width();
    const bool hasIcon = !button->icon().isNull();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        if (push->menu())
            room -= push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push);
        if (hasIcon)
            needed += push->iconSize().width() + 4;
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && hasIcon))
            return std::nullopt;
        if (hasIcon && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            needed += tool->iconSize().width() + 4;
        room -= 4;
    } else if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element =
            qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        room = button->style()->subElementRect(element, &option, button).width();
        if (hasIcon)
            needed += button->iconSize().width() + 4;
    } else {
        // A custom-drawn button draws its own text; its size hint says what it needs.
        if (button->width() + kSlack < button->minimumSizeHint().width())
            return QStringLiteral("%1 px wide, needs %2 px")
                .arg(button->width())
                .arg(button->minimumSizeHint().width());
        return std::nullopt;
    }
    if (needed > room + kSlack)
        return QStringLiteral("%1 px of text in %2 px").arg(needed).arg(room);
    return std::nullopt;
}

// The room a picker's closed box draws its text in: its edit field, less the current entry's icon,
// less the pixel the common style insets the label by at each side.
int comboTextRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        field.adjust(combo->iconSize().width() + 4, 0, 0, 0);
    return field.adjusted(1, 0, -1, 0).width();
}

std::optional<QString> clippedCombo(const QComboBox* combo)
{
    if (combo->isEditable())
        return std::nullopt;
    const QString text = combo->currentText();
    if (text.isEmpty())
        return std::nullopt;
    const int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
    const int room = comboTextRoom(combo);
    if (needed > room + kSlack)
        return QStringLiteral("%1 px of text in %2 px").arg(needed).arg(room);
    return std::nullopt;
}

// A picker that ends its text in "…" itself is measured by what it draws: its shortened text must
// fit the room the style draws it in, to the pixel, or its last letter is cut ("Euro" reads "Eurc").
std::optional<QString> clippedElidingCombo(const ElidingComboBox* combo)
{
    const QString shown = combo->shownText();
    if (shown.isEmpty())
        return std::nullopt;
    const int needed = combo->fontMetrics().horizontalAdvance(shown);
    const int room = comboTextRoom(combo);
    if (needed > room)
        return QStringLiteral("shows \"%1\", %2 px of text in %3 px").arg(shown).arg(needed).arg(room);
    return std::nullopt;
}

// A day's net, which its calendar cell paints: one line within the cell, in a type shrunk to fit
// and past that ending in "…", never broken onto a second line.
std::optional<QString> clippedDayNet(const DayCell* cell)
{
    const QString shown = cell->shownNet();
    if (shown.isEmpty())
        return std::nullopt;
    if (shown.contains(QLatin1Char('\n')))
        return QStringLiteral("drawn on %1 lines").arg(shown.count(QLatin1Char('\n')) + 1);
    const qreal needed = QFontMetricsF(cell->netFont()).horizontalAdvance(shown);
    if (needed > cell->netRoom() + kSlack)
        return QStringLiteral("%1 px of text in %2 px").arg(needed).arg(cell->netRoom());
    if (shown != cell->netText() && !shown.endsWith(QChar(0x2026)))
        return QStringLiteral("shows \"%1\" without \"…\"").arg(shown);
    return std::nullopt;
}

// A horizontal scroll bar makes anything past the edge reachable.
bool scrollsSideways(const QWidget* viewport)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
    return area && area->viewport() == viewport && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

std::optional<QString> cutByAncestor(const QWidget* widget, const QWidget* root)
{
    int left = 0;
    int right = widget->width();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        left += child->x();
        right += child->x();
        if (scrollsSideways(parent))
            return std::nullopt;
        if (left < -kSlack || right > parent->width() + kSlack) {
            return QStringLiteral("spans x %1..%2 of %3 (%4 px wide)")
                .arg(left)
                .arg(right)
                .arg(nameOf(parent))
                .arg(parent->width());
        }
        if (parent == root || parent->isWindow())
            break;
    }
    return std::nullopt;
}

// A widget a layout places, and the grid cells it spans when that layout is a grid.
struct Managed
{
    QWidget* widget;
    const QGridLayout* grid = nullptr;
    QRect cells;
};

void collectManaged(QLayout* layout, QList<Managed>& out)
{
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            Managed managed{w, nullptr, QRect()};
            if (grid) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                managed.grid = grid;
                managed.cells = QRect(column, row, columns, rows);
            }
            out.append(managed);
        } else if (QLayout* inner = item->layout()) {
            collectManaged(inner, out);
        }
    }
}

// Two widgets put in the same cell of a grid are laid over each other on purpose (a mark in a
// picture's corner).
bool stackedOnPurpose(const Managed& a, const Managed& b)
{
    return a.grid && a.grid == b.grid && a.cells.intersects(b.cells);
}

bool visibleIn(const QWidget* widget, const QWidget* root)
{
    // The line a screen reader speaks from is shown, for the reader, where its window draws nothing.
    if (widget->objectName() == QLatin1String("spokenAnnouncement"))
        return false;
    return widget->isVisibleTo(root) && widget->width() > 0 && widget->height() > 0;
}

} // namespace

QString LayoutFinding::toString() const
{
    return kind + QStringLiteral(": ") + widget + QStringLiteral(" — ") + detail;
}

QList<LayoutFinding> checkLayout(QWidget* root)
{
    QList<LayoutFinding> findings;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!visibleIn(w, root) || (w != root && w->isWindow()))
            continue;
        // Scroll bars and the parts of Qt's own composite widgets are drawn by the style.
        if (qobject_cast<QScrollBar*>(w) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString path = [&] { return pathOf(w, root); }();

        std::optional<QString> clipped;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            clipped = clippedLabel(label);
            text = label->text();
        } else if (auto* cell = qobject_cast<DayCell*>(w)) {
            clipped = clippedDayNet(cell);
            text = cell->netText();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            clipped = clippedButton(button);
            text = button->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            clipped = clippedCombo(combo);
            text = combo->currentText();
        }
        if (clipped && !elides(w))
            findings.append(
                {QStringLiteral("clipped text"), path, QStringLiteral("\"%1\": %2").arg(shortText(text), *clipped)});
        if (auto* eliding = qobject_cast<ElidingComboBox*>(w); eliding && (clipped = clippedElidingCombo(eliding)))
            findings.append(
                {QStringLiteral("clipped text"), path, QStringLiteral("\"%1\": %2").arg(shortText(text), *clipped)});

        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            // A line edit inside a picker or spin box is that widget's part.
            if (!qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
                if (const auto cut = cutByAncestor(w, root))
                    findings.append(
                        {QStringLiteral("cut at an edge"), path, shortText(text) + QStringLiteral(": ") + *cut});
            }
        }

        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            QWidget* content = scroll->widget();
            if (content && scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                content->width() > scroll->viewport()->width() + kSlack) {
                findings.append({QStringLiteral("wider than its viewport"), path,
                                 QStringLiteral("content %1 px in a %2 px viewport")
                                     .arg(content->width())
                                     .arg(scroll->viewport()->width())});
            }
        }

        // A one-column list is as wide as its place: a row wider than that is cut or pushes the
        // list sideways, which no reader expects of a list.
        if (auto* list = qobject_cast<QListView*>(w); list && list->viewMode() == QListView::ListMode &&
                                                      !list->isWrapping() && list->flow() == QListView::TopToBottom &&
                                                      list->horizontalScrollBar()->isVisible()) {
            findings.append(
                {QStringLiteral("list scrolls sideways"), path,
                 QStringLiteral("rows %1 px wider than the list").arg(list->horizontalScrollBar()->maximum())});
        }

        if (QLayout* layout = w->layout()) {
            QList<Managed> managed;
            collectManaged(layout, managed);
            managed.removeIf([&](const Managed& c) { return !visibleIn(c.widget, root) || c.widget->isWindow(); });
            for (qsizetype i = 0; i < managed.size(); ++i) {
                for (qsizetype j = i + 1; j < managed.size(); ++j) {
                    if (stackedOnPurpose(managed[i], managed[j]))
                        continue;
                    const QRect both = managed[i].widget->geometry().intersected(managed[j].widget->geometry());
                    if (both.width() > kSlack && both.height() > kSlack) {
                        findings.append({QStringLiteral("overlap"), path,
                                         QStringLiteral("%1 and %2 share %3×%4 px")
                                             .arg(nameOf(managed[i].widget), nameOf(managed[j].widget))
                                             .arg(both.width())
                                             .arg(both.height())});
                    }
                }
            }
        }
    }
    return findings;
}

} // namespace kv::test

/*
 * Gives wish cards an accessible tree in which the painted title, price, bar, saved line and date
 * stand as children beside the card's real child widgets. install registers, once, a factory that
 * hands this reader to each WishCard that has a WishCardText. Line and Bar are leaves with no
 * object of their own. They read everything live from the host card through WishCardText::of and
 * WishCardBar::of, so they report invalid when those helpers are gone. line() creates each leaf on
 * demand and keeps only its registry id. parts() rebuilds the ordered child list on every call,
 * and each child query goes through it.
 */
#include "gui/planning/wishlist/WishCardReader.h"

#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishCardBar.h"
#include "gui/planning/wishlist/WishCardText.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleLeaf.h"
#include "gui/widgets/ToolTips.h"

#include <QAccessibleValueInterface>
#include <QFocusFrame>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace kv {

// One painted line of a card, read as a label. It has no object of its own: the card's reader
// keeps it registered for as long as the card lives.
class WishCardReader::Line : public AccessibleLeaf
{
public:
    Line(QWidget* card, WishCardText::Line line)
        : AccessibleLeaf(card)
        , m_line(line)
    {
    }

    // Valid only while the host card exists and still has its text helper.
    bool isValid() const override { return host() && WishCardText::of(host()); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QString text(QAccessible::Text type) const override
    {
        const WishCardText* lines = WishCardText::of(host());
        if (!lines)
            return {};
        switch (type) {
        case QAccessible::Name:
            return lines->text(m_line);
        case QAccessible::Description:
            // A cut title's tool tip holds the whole title, as the title's label described it.
            return m_line == WishCardText::Title
                       ? tooltips::shownText(lines->toolTipAt(lines->rect(WishCardText::Title).center()))
                       : QString();
        case QAccessible::UserText:
            // WishCardText::announce matches this key to find the leaf among the card's children.
            return WishCardText::key(m_line);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const WishCardText* lines = WishCardText::of(host());
        // Empty for a line the card does not show, such as the date of a wish with none.
        if (!lines || !lines->shows(m_line))
            return {};
        const QRect box = lines->rect(m_line);
        // The card-relative box is mapped to screen coordinates, because accessible rects are
        // global.
        return QRect(host()->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const WishCardText* lines = WishCardText::of(host());
        if (!lines) {
            state.invalid = true;
            return state;
        }
        // A hidden card and a hidden date line are both reported invisible and offscreen.
        if (!host()->isVisible() || !lines->shows(m_line)) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

private:
    WishCardText::Line m_line;
};

// The card's painted bar, read as a progress bar named by the wish, with its value in percent.
class WishCardReader::Bar : public AccessibleLeaf, public QAccessibleValueInterface
{
public:
    explicit Bar(QWidget* card)
        : AccessibleLeaf(card)
    {
    }

    bool isValid() const override { return host() && WishCardBar::of(host()); }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is offered; any other interface type gets null.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        const WishCardBar* bar = WishCardBar::of(host());
        if (!bar)
            return {};
        switch (type) {
        case QAccessible::Name:
            return bar->name();
        case QAccessible::Value:
            // Spoken as a whole percent, so 42.5 reads "43%", since qRound rounds the half up.
            return QString::number(qRound(bar->percent())) + QLatin1Char('%');
        case QAccessible::UserText:
            return QStringLiteral("wishBar");
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const WishCardBar* bar = WishCardBar::of(host());
        if (!bar)
            return {};
        const QRect box = bar->rect();
        return QRect(host()->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Invalid takes precedence over invisible. Unlike a line, the bar is never reported
        // offscreen.
        if (!isValid())
            state.invalid = true;
        else if (!host()->isVisible())
            state.invisible = true;
        return state;
    }

    QVariant currentValue() const override
    {
        const WishCardBar* bar = WishCardBar::of(host());
        return bar ? bar->percent() : 0.0;
    }
    // Read-only: a screen reader cannot change the value.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }
};

WishCardReader::WishCardReader(QWidget* card)
    : AccessibleCard(card, QAccessible::Grouping)
{
}

WishCardReader::~WishCardReader()
{
    // Releases every leaf that line() registered, because the registry, not this reader, holds
    // them.
    for (const QAccessible::Id id : std::as_const(m_lines))
        QAccessible::deleteAccessibleInterface(id);
}

void WishCardReader::install()
{
    // The function-local static runs the install block once, however often install() is called.
    static const bool installed = [] {
        a11y::install();
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            // Returns null for any object other than a WishCard that paints its lines, leaving
            // that object to Qt's other factories.
            if (className != QLatin1String(WishCard::staticMetaObject.className()) || !object ||
                !object->isWidgetType() || !WishCardText::of(static_cast<QWidget*>(object)))
                return nullptr;
            return new WishCardReader(static_cast<QWidget*>(object));
        });
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* WishCardReader::line(int which) const
{
    // Kept by id: the registry owns the lines and may have let one go already. The bar comes last.
    if (m_lines.isEmpty())
        m_lines.resize(WishCardText::LineCount + 1, 0);
    // An id of 0 means the leaf was never created. A non-zero id whose interface the registry no
    // longer has is recreated below.
    QAccessibleInterface* known = m_lines.at(which) ? QAccessible::accessibleInterface(m_lines.at(which)) : nullptr;
    if (!known) {
        // Index LineCount, one past the four lines, is the bar's slot.
        if (which == WishCardText::LineCount)
            known = new Bar(widget());
        else
            known = new Line(widget(), static_cast<WishCardText::Line>(which));
        m_lines[which] = QAccessible::registerAccessibleInterface(known);
    }
    return known;
}

QList<QAccessibleInterface*> WishCardReader::parts() const
{
    // The card's own parts as Qt lists them, with the title before the menu button, and the price,
    // the bar, the saved line and the date after it.
    QList<QAccessibleInterface*> parts;
    // Walks the card's children in their current order, so child indices follow the live widget
    // list.
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Top-level windows, focus frames and menus among the children are not parts of the card.
        if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child))
            continue;
        const QString name = child->objectName();
        // The painted title goes just before the menu button.
        if (name == QLatin1String("wishMenu"))
            parts.append(line(WishCardText::Title));
        if (QAccessibleInterface* part = QAccessible::queryAccessibleInterface(child))
            parts.append(part);
        // A card with no child named wishMenu lists none of its painted parts.
        if (name == QLatin1String("wishMenu")) {
            parts.append(line(WishCardText::Price));
            parts.append(line(WishCardText::LineCount));
            parts.append(line(WishCardText::Saved));
            parts.append(line(WishCardText::Date));
        }
    }
    return parts;
}

int WishCardReader::childCount() const
{
    // Builds the full list for each count, as every other child query also does.
    return int(parts().size());
}

QAccessibleInterface* WishCardReader::child(int index) const
{
    const QList<QAccessibleInterface*> all = parts();
    // An out-of-range index gives null.
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

int WishCardReader::indexOfChild(const QAccessibleInterface* child) const
{
    // Gives -1 when the child is not among the parts.
    return int(parts().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QAccessibleInterface* WishCardReader::childAt(int x, int y) const
{
    for (QAccessibleInterface* part : parts()) {
        // Parts are checked in list order, and the first visible one whose global rect holds the
        // point wins. Hidden lines, such as an empty date, are skipped.
        if (!part->state().invisible && part->rect().contains(x, y))
            return part;
    }
    return nullptr;
}

} // namespace kv

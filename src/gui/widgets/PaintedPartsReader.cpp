/*
 * Builds the accessible tree of a card that paints some of its parts itself: each painted line or
 * bar becomes a leaf interface placed among the card's real child widgets. parts() builds the
 * child list anew on every query. It walks the card's layout in reading order, then appends the
 * card's other child widgets that the layout did not list. childCount, child, indexOfChild and
 * childAt all read that list, so their indices agree only while the layout and children stay the
 * same between calls. Leaves for painted parts are kept per part number in m_painted, and each
 * leaf looks up the card's PaintedParts again on every call.
 */
#include "gui/widgets/PaintedPartsReader.h"

#include "gui/widgets/AccessibleLeaf.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/PaintedParts.h"

#include <QAccessibleValueInterface>
#include <QFocusFrame>
#include <QLayout>
#include <QMenu>

namespace kv {

// One painted part of a card: a line, read as a label, or a bar, read as a progress bar with its
// value in percent. It has no object of its own: the card's reader keeps it registered for as
// long as the card lives.
class PaintedPartsReader::Part : public AccessibleLeaf, public QAccessibleValueInterface
{
public:
    // m_bar decides the role and whether the value interface is offered, for as long as the leaf
    // lives.
    Part(QWidget* card, int part, bool bar)
        : AccessibleLeaf(card)
        , m_part(part)
        , m_bar(bar)
    {
    }

    // Valid only while the host exists and still carries PaintedParts; the other methods repeat
    // that lookup and return empty results when it fails.
    bool isValid() const override { return host() && PaintedParts::of(host()); }
    QAccessible::Role role() const override { return m_bar ? QAccessible::ProgressBar : QAccessible::StaticText; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only a bar offers the value interface; a line answers nullptr for every type.
        return m_bar && type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        const PaintedParts* parts = PaintedParts::of(host());
        if (!parts)
            return {};
        switch (type) {
        case QAccessible::Name:
            return parts->name(m_part);
        case QAccessible::Description:
            // A cut line's tool tip holds the whole line, as the line's label described it.
            return parts->description(m_part);
        case QAccessible::Value:
            // The percent is rounded to a whole number with a sign after it: 42.6 reads as "43%".
            // A line has no value.
            return m_bar ? QString::number(qRound(parts->percent(m_part))) + QLatin1Char('%') : QString();
        case QAccessible::UserText:
            return parts->key(m_part);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const PaintedParts* parts = PaintedParts::of(host());
        const QRect box = parts ? parts->rect(m_part) : QRect();
        // Painted boxes are in the host's coordinates, so the top-left is mapped to the screen and
        // the size is kept. A part with no box gives an empty rect, which childAt never matches.
        return box.isEmpty() ? QRect() : QRect(host()->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const PaintedParts* parts = PaintedParts::of(host());
        if (!parts) {
            state.invalid = true;
        } else if (!host()->isVisible() || !parts->shows(m_part)) {
            state.invisible = true;
            // A line that shows nothing is off the screen; a bar is always drawn.
            state.offscreen = !m_bar;
        }
        return state;
    }

    QVariant currentValue() const override
    {
        const PaintedParts* parts = PaintedParts::of(host());
        // With no PaintedParts the value falls back to 0.0.
        return parts ? parts->percent(m_part) : 0.0;
    }
    // Read-only: the value only ever comes from the card.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    int m_part;
    bool m_bar;
};

PaintedPartsReader::PaintedPartsReader(QWidget* card, QAccessible::Role role)
    : AccessibleCard(card, role)
{
}

QAccessibleInterface* PaintedPartsReader::painted(int part) const
{
    // One interface per part number, so repeated rebuilds of parts() hand out the same leaf.
    if (QAccessibleInterface* known = m_painted.find(part))
        return known;
    // Assumes the card has PaintedParts; addParts only asks for part numbers it got from them.
    return m_painted.keep(part, new Part(widget(), part, PaintedParts::of(widget())->isBar(part)));
}

void PaintedPartsReader::addParts(const QLayout& layout, QList<QAccessibleInterface*>& parts,
                                  QList<QWidget*>& listed) const
{
    const PaintedParts* painted = PaintedParts::of(widget());
    // Nested layouts are walked depth first where they occur, which keeps the reading order.
    for (QLayoutItem* item : LayoutTabOrder::itemsInReadingOrder(layout)) {
        if (!item)
            continue;
        if (QWidget* child = item->widget()) {
            // Widgets with another parent, and windows, are left out of the reading.
            if (child->parentWidget() != widget() || child->isWindow())
                continue;
            // Recorded even when it has no interface, so parts() does not add it a second time.
            listed.append(child);
            if (QAccessibleInterface* part = QAccessible::queryAccessibleInterface(child))
                parts.append(part);
        } else if (const QLayout* inner = item->layout()) {
            addParts(*inner, parts, listed);
        } else if (const int part = painted ? painted->partAt(item) : -1; part >= 0) {
            parts.append(this->painted(part));
        }
    }
}

QList<QAccessibleInterface*> PaintedPartsReader::parts() const
{
    // The card's parts as its layout shows them, then any child it places by hand.
    QList<QAccessibleInterface*> parts;
    QList<QWidget*> listed;
    if (const QLayout* layout = widget()->layout())
        addParts(*layout, parts, listed);
    // Children placed by hand follow in object-child order; focus frames and menus are never read
    // as parts.
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child) ||
            listed.contains(child))
            continue;
        if (QAccessibleInterface* part = QAccessible::queryAccessibleInterface(child))
            parts.append(part);
    }
    return parts;
}

int PaintedPartsReader::childCount() const
{
    // Rebuilds the whole list on each call.
    return int(parts().size());
}

QAccessibleInterface* PaintedPartsReader::child(int index) const
{
    const QList<QAccessibleInterface*> all = parts();
    // An index out of range gives nullptr.
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

int PaintedPartsReader::indexOfChild(const QAccessibleInterface* child) const
{
    // Gives -1 for an interface not in the list.
    return int(parts().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QAccessibleInterface* PaintedPartsReader::childAt(int x, int y) const
{
    // The point is in screen coordinates, as rect() gives them; the first visible part in reading
    // order that contains it wins, so an earlier part is chosen where parts overlap.
    for (QAccessibleInterface* part : parts()) {
        if (!part->state().invisible && part->rect().contains(x, y))
            return part;
    }
    return nullptr;
}

} // namespace kv

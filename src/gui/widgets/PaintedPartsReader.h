#pragma once

#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/KeptReadings.h"

class QLayout;

namespace kv {

// What a screen reader reads of a card that paints parts of itself (PaintedParts): the card in its
// role, named as it names itself, and in it the card's parts in the order its layout shows them,
// its painted lines as labels and its painted bars as progress bars between its controls. Its
// actions edit the card's record and open its menu, as every card's do. A card that calls
// a11y::readPaintedParts is given this reading (AccessiblePainted.h).
class PaintedPartsReader : public AccessibleCard
{
public:
    PaintedPartsReader(QWidget* card, QAccessible::Role role);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    class Part;

    QList<QAccessibleInterface*> parts() const;
    void addParts(const QLayout& layout, QList<QAccessibleInterface*>& parts, QList<QWidget*>& listed) const;
    QAccessibleInterface* painted(int part) const;

    // The painted parts' readings, kept by part.
    mutable a11y::KeptReadings m_painted;
};

} // namespace kv

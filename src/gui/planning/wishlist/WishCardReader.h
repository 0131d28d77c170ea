#pragma once

#include "gui/widgets/AccessibleCard.h"

namespace kv {

class WishCardText;

// What a screen reader reads of a wish card: the card as a group named by its title, and in it the
// card's parts in the order the card shows them, its painted lines (title, price, saved line,
// date) as labels and its painted bar as a progress bar, between its controls; its actions edit
// the wish and open its menu, as a card's do.
class WishCardReader : public AccessibleCard
{
public:
    explicit WishCardReader(QWidget* card);
    ~WishCardReader() override;

    // Installs, once, the factory that gives every card that paints its lines this reader.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    class Line;
    class Bar;

    QList<QAccessibleInterface*> parts() const;
    QAccessibleInterface* line(int which) const;

    mutable QList<QAccessible::Id> m_lines;
};

} // namespace kv

#pragma once

#include <QAccessible>
#include <QHash>

class QAccessibleInterface;

namespace kv::a11y {

// The readings of the parts a widget draws itself (a list's rows, a calendar's days, a card's
// painted lines), kept registered by id under a key of the widget's choosing (a row, a cell, a
// part), made on first need and let go with the widget. The registry owns a reading and may let
// one go before the widget does (Qt drops the readings of a widget being destroyed): a reading
// that is gone is made anew, never read through.
class KeptReadings
{
public:
    KeptReadings() = default;
    ~KeptReadings();
    KeptReadings(const KeptReadings&) = delete;
    KeptReadings& operator=(const KeptReadings&) = delete;

    // The reading kept under `key`, if it is still registered; else null.
    QAccessibleInterface* find(int key) const;
    // Registers `reading` and keeps it under `key`, letting go of one kept there before.
    QAccessibleInterface* keep(int key, QAccessibleInterface* reading);

private:
    QHash<int, QAccessible::Id> m_ids;
};

} // namespace kv::a11y

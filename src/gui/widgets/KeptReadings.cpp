/*
 * Stores Qt accessibility ids per key rather than pointers. find resolves an id through Qt's
 * registry, so a reading Qt has already deleted comes back null. keep replaces an older reading,
 * and the destructor deletes those still registered.
 */
#include "gui/widgets/KeptReadings.h"

namespace kv::a11y {

KeptReadings::~KeptReadings()
{
    for (const QAccessible::Id id : std::as_const(m_ids)) {
        if (QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* KeptReadings::find(int key) const
{
    const auto it = m_ids.constFind(key);
    return it == m_ids.constEnd() ? nullptr : QAccessible::accessibleInterface(*it);
}

QAccessibleInterface* KeptReadings::keep(int key, QAccessibleInterface* reading)
{
    // Re-keeping the same reading does not delete it.
    if (QAccessibleInterface* before = find(key); before && before != reading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(before));
    m_ids.insert(key, QAccessible::registerAccessibleInterface(reading));
    return reading;
}

} // namespace kv::a11y

#include "gui/transactions/ChangeWalk.h"

namespace kv {

ChangeWalk::ChangeWalk(const DocumentChange& change)
    : m_change(change)
    , m_named(change)
{
    const qsizetype added = change.addedTransactions().size();
    const qsizetype removed = change.removedTransactions().size();
    const qsizetype changed = change.changedTransactions().size();
    m_canStop = m_named.size() == added + removed + changed;
    m_wanted = added + removed + 2 * changed;
}

void ChangeWalk::meet(const QUuid& id, bool inOld, bool inNew)
{
    if (!m_canStop)
        return;
    const bool changed = m_change.changedTransactions().contains(id);
    const bool wantedOld = changed || m_change.removedTransactions().contains(id);
    const bool wantedNew = changed || m_change.addedTransactions().contains(id);
    // Met where its set says it cannot be, or met twice: the list holds what the change does not
    // describe, so only a walk to the end can tell.
    if ((inOld && (!wantedOld || m_metOld.contains(id))) || (inNew && (!wantedNew || m_metNew.contains(id)))) {
        m_canStop = false;
        return;
    }
    if (inOld) {
        m_metOld.insert(id);
        --m_wanted;
    }
    if (inNew) {
        m_metNew.insert(id);
        --m_wanted;
    }
}

} // namespace kv

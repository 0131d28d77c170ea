#include "gui/transactions/LedgerRowMove.h"

#include "gui/transactions/LedgerFacts.h"

#include <algorithm>

namespace kv {

namespace {

// Above this many separate runs of inserted or removed rows, one layout change is cheaper for
// the view than announcing each run.
constexpr int kMaxRuns = 24;

} // namespace

bool LedgerRowMove::follow(const QList<ChangeWalk::Step>& steps, const AppData& data, const LedgerFilter& filter)
{
    const TransactionList& txs = data.transactions;
    const qsizetype oldN = m_table.info.size();
    const qsizetype newN = txs.size();
    LedgerFacts facts(data, filter);
    QList<qsizetype> oldToNew(oldN, -1);
    LedgerInfoList info;
    info.resize(newN);
    QList<bool> stable(newN, false);  // paired and on the same day: keeps its place in the order
    QList<bool> keptTx(newN, false);  // a row before and after, in the same place among the kept
    QList<bool> touched(newN, false); // named by the change: its row shows something new
    QList<qsizetype> moved;           // positions that take a new place in the order
    qsizetype i = 0;
    qsizetype j = 0;
    // Unnamed transactions up to the given places pair one to one and keep what is remembered.
    const auto pairUpTo = [&](qsizetype oldAt) {
        for (; i < oldAt; ++i, ++j) {
            oldToNew[i] = j;
            info[j] = m_table.info.at(i);
            stable[j] = true;
            keptTx[j] = info.at(j).passes;
        }
    };
    for (const ChangeWalk::Step& step : steps) {
        pairUpTo(step.oldAt);
        if (step.from >= 0 && step.to >= 0) {
            const LedgerTxInfo& was = m_table.info.at(i);
            oldToNew[i] = j;
            info[j] = facts.of(txs.at(j));
            touched[j] = true;
            if (info.at(j).day == was.day) {
                stable[j] = true;
                keptTx[j] = was.passes && info.at(j).passes;
            } else {
                moved.append(j);
            }
            ++i;
            ++j;
        } else if (step.to >= 0) {
            info[j] = facts.of(txs.at(j));
            touched[j] = true;
            moved.append(j);
            ++j;
        } else {
            ++i;
        }
    }
    pairUpTo(oldN);

    // The new order: the stable ones in their old order, the moved ones merged in by day.
    const auto before = [&](qsizetype a, qsizetype b) {
        return info.at(a).day != info.at(b).day ? info.at(a).day > info.at(b).day : a < b;
    };
    std::sort(moved.begin(), moved.end(), before);
    QList<qsizetype> order;
    order.reserve(newN);
    qsizetype m = 0;
    for (qsizetype was : std::as_const(m_table.order)) {
        const qsizetype now = oldToNew.at(was);
        if (now < 0 || !stable.at(now))
            continue;
        while (m < moved.size() && before(moved.at(m), now))
            order.append(moved.at(m++));
        order.append(now);
    }
    while (m < moved.size())
        order.append(moved.at(m++));
    if (order.size() != newN)
        return false;

    LedgerLayout next = LedgerTable::layOut(order, info);
    if (!moveTo(std::move(next), oldToNew, keptTx, touched))
        return false;
    m_table.info = std::move(info);
    m_table.order = std::move(order);
    m_table.inStoredOrder = LedgerTable::isEveryPosition(m_table.order);
    return true;
}

bool LedgerRowMove::moveTo(LedgerLayout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx,
                           const QList<bool>& touched)
{
    LedgerRowList& rows = m_table.rows;
    const QList<LedgerDayGroup>& groups = m_table.groups;
    // Day headers stay where their day has rows before and after; both lists run newest first.
    QList<int> pairedGroup(next.groups.size(), -1); // new group -> old group of the same day
    QList<bool> oldGroupKept(groups.size(), false);
    for (qsizetype a = 0, b = 0; a < groups.size() && b < next.groups.size();) {
        if (groups.at(a).day == next.groups.at(b).day) {
            pairedGroup[b] = int(a);
            oldGroupKept[a] = true;
            ++a;
            ++b;
        } else if (groups.at(a).day > next.groups.at(b).day) {
            ++a;
        } else {
            ++b;
        }
    }
    const auto keptOld = [&](const LedgerRow& row) {
        if (row.tx < 0)
            return oldGroupKept.value(row.group, false);
        const qsizetype now = oldToNew.value(row.tx, -1);
        return now >= 0 && keptTx.at(now);
    };
    const auto keptNew = [&](const LedgerRow& row) {
        return row.tx < 0 ? pairedGroup.at(row.group) >= 0 : keptTx.at(row.tx);
    };

    // The kept rows must be the same rows in the same order on both sides.
    const qsizetype oldCount = rows.size();
    const qsizetype newCount = next.rows.size();
    QList<int> oldToNewRow(oldCount, -1);
    int runs = 0;
    {
        qsizetype a = 0;
        qsizetype b = 0;
        bool inRun = false;
        while (a < oldCount || b < newCount) {
            if (a < oldCount && !keptOld(rows.at(a))) {
                runs += inRun ? 0 : 1;
                inRun = true;
                ++a;
            } else if (b < newCount && !keptNew(next.rows.at(b))) {
                runs += inRun ? 0 : 1;
                inRun = true;
                ++b;
            } else if (a < oldCount && b < newCount) {
                const LedgerRow& was = rows.at(a);
                const LedgerRow& now = next.rows.at(b);
                const bool same = was.tx < 0 ? now.tx < 0 && pairedGroup.at(now.group) == was.group
                                             : now.tx >= 0 && oldToNew.at(was.tx) == now.tx;
                if (!same)
                    return false;
                oldToNewRow[a] = int(b);
                inRun = false;
                ++a;
                ++b;
            } else {
                return false;
            }
        }
    }

    m_signal.rowsAboutToUpdate();
    const QList<LedgerDayGroup> oldGroups = groups;
    if (runs <= kMaxRuns) {
        // Rows inserted below point at the new groups; kept rows get theirs as the walk passes.
        m_table.groups = next.groups;
        qsizetype a = 0;
        qsizetype b = 0;
        int pos = 0;
        while (a < oldCount || b < newCount) {
            if (a < oldCount && oldToNewRow.at(a) < 0) {
                qsizetype end = a;
                while (end < oldCount && oldToNewRow.at(end) < 0)
                    ++end;
                const int n = int(end - a);
                m_signal.beginRemove(pos, pos + n - 1);
                rows.remove(pos, n);
                m_signal.endRemove();
                a = end;
            } else if (b < newCount && !keptNew(next.rows.at(b))) {
                qsizetype end = b;
                while (end < newCount && !keptNew(next.rows.at(end)))
                    ++end;
                const int n = int(end - b);
                m_signal.beginInsert(pos, pos + n - 1);
                rows.insert(pos, next.rows.cbegin() + b, next.rows.cbegin() + end);
                m_signal.endInsert();
                pos += n;
                b = end;
            } else {
                rows.set(pos, next.rows.at(b));
                ++a;
                ++b;
                ++pos;
            }
        }
        m_table.install(std::move(next));
    } else {
        m_signal.relayout(std::move(next), oldToNewRow);
    }

    // What changed in place: named transactions and the headers above days whose figures moved.
    for (int row = 0; row < rows.size(); ++row) {
        const LedgerRow& r = rows.at(row);
        bool changed = false;
        if (r.tx >= 0) {
            changed = touched.at(r.tx) && keptTx.at(r.tx);
        } else if (const int was = pairedGroup.at(r.group); was >= 0) {
            const LedgerDayGroup& before = oldGroups.at(was);
            const LedgerDayGroup& now = groups.at(r.group);
            changed = before.net != now.net || before.count != now.count;
        }
        if (changed)
            m_signal.rowChanged(row);
    }
    return true;
}

} // namespace kv

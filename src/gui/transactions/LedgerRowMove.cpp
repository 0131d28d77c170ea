#include "gui/transactions/LedgerRowMove.h"

#include <algorithm>

namespace kv {

namespace {

// Above this many separate runs of inserted or removed rows, one layout change is cheaper for
// the view than announcing each run.
constexpr int kMaxRuns = 24;

} // namespace

bool LedgerRowMove::moveTo(LedgerLayout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx,
                           const QList<bool>& touched)
{
    QList<LedgerRow>& rows = m_table.rows;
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
                rows.insert(pos, n, LedgerRow{});
                std::copy(next.rows.cbegin() + b, next.rows.cbegin() + end, rows.begin() + pos);
                m_signal.endInsert();
                pos += n;
                b = end;
            } else {
                rows[pos] = next.rows.at(b);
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

#include "gui/transactions/LedgerRowEdits.h"

#include "core/store/DocumentChange.h"
#include "gui/transactions/LedgerFacts.h"
#include "gui/transactions/NamedTransactions.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Above this many edited transactions a walk over every row is no dearer than finding each.
constexpr qsizetype kMaxInPlace = 4096;
// Above this many changed rows the views hear of one span rather than of each row.
constexpr qsizetype kRowsTold = 64;
// Up to this many named transactions are put in or taken out of the rows one by one.
constexpr qsizetype kMaxAtPlaces = 16;

} // namespace

bool LedgerRowEdits::inPlace(const DocumentChange& change)
{
    const QSet<QUuid>& ids = change.changedTransactions();
    const TransactionList& txs = m_data.transactions;
    if (!change.addedTransactions().isEmpty() || !change.removedTransactions().isEmpty() ||
        txs.size() != m_table.info.size() || ids.size() > kMaxInPlace)
        return false;
    const NamedTransactions named(change);
    LedgerFacts facts(m_data, m_filter);
    // With as many transactions as before and every named one still at its position, the others
    // are at theirs too.
    // The named ones are looked for among the rows' own facts, which lie close together, rather
    // than across the whole records of the ledger above them, and from where the change began.
    QList<std::pair<qsizetype, LedgerTxInfo>> edits;
    const LedgerInfoList& info = m_table.info;
    for (qsizetype i = std::min(change.transactionsKeptAbove(), txs.size());
         i < txs.size() && edits.size() < ids.size(); ++i) {
        if (!named.contains(info[i].id))
            continue;
        const LedgerTxInfo& was = info[i];
        const Transaction& tx = txs.at(i);
        if (was.id != tx.id)
            return false;
        const LedgerTxInfo now = facts.of(tx);
        if (now.day != was.day || now.passes != was.passes)
            return false;
        edits.append({i, now});
    }
    if (edits.size() != ids.size())
        return false;

    // Every edited row found before anything changes, so a refusal leaves the model as it was.
    QList<int> changedRows;
    QList<int> changedGroups;
    for (const auto& [index, now] : std::as_const(edits)) {
        if (!now.passes)
            continue;
        const int g = m_table.groupOfDay(now.day);
        if (!m_table.showsDay(g, now.day))
            return false;
        const LedgerDayGroup& group = m_table.groups.at(g);
        const int first = group.firstRow + 1;
        int found = -1;
        for (int row = first; row < first + group.count && found < 0; ++row) {
            if (m_table.rows.at(row).tx == index)
                found = row;
        }
        if (found < 0)
            return false;
        changedRows.append(found);
        changedGroups.append(g);
    }
    for (const auto& [index, now] : std::as_const(edits)) {
        const LedgerTxInfo was = std::exchange(m_table.info[index], now);
        if (was.passes) {
            m_table.countNet(was.net, false);
            m_table.countNet(now.net, true);
        }
    }
    std::sort(changedGroups.begin(), changedGroups.end());
    changedGroups.erase(std::unique(changedGroups.begin(), changedGroups.end()), changedGroups.end());
    for (int g : std::as_const(changedGroups)) {
        LedgerDayGroup& group = m_table.groups[g];
        const double before = group.net;
        group.net = m_table.sumOfGroup(g);
        if (group.net != before)
            changedRows.append(group.firstRow);
    }
    tell(changedRows);
    return true;
}

void LedgerRowEdits::tell(const QList<int>& rows)
{
    if (rows.size() > kRowsTold) {
        // A re-categorised selection: one span, which a view repaints once and a screen reader's
        // bridge hears of once.
        const auto [first, last] = std::minmax_element(rows.cbegin(), rows.cend());
        m_signal.rowsChanged(*first, *last);
        return;
    }
    for (int row : rows)
        m_signal.rowChanged(row);
}

bool LedgerRowEdits::atPlaces(const QList<ChangeWalk::Step>& steps)
{
    const TransactionList& txs = m_data.transactions;
    if (!m_table.inStoredOrder || steps.size() > kMaxAtPlaces || m_table.order.size() != m_table.info.size())
        return false;
    LedgerFacts facts(m_data, m_filter);
    const auto dayAt = [&](qsizetype j) { return facts.dayOf(txs.at(j)); };

    // Everything worked out before anything changes, so a refusal leaves the model as it was.
    QList<LedgerTxInfo> fresh(steps.size());
    QHash<qint64, std::pair<double, int>> daysBefore; // day -> its net and count before
    const auto noteDay = [&](qint64 day) {
        if (daysBefore.contains(day))
            return;
        const int g = m_table.groupOfDay(day);
        const bool shown = m_table.showsDay(g, day);
        daysBefore.insert(day,
                          shown ? std::pair{m_table.groups.at(g).net, m_table.groups.at(g).count} : std::pair{0.0, 0});
    };
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const ChangeWalk::Step& step = steps.at(k);
        if (step.from >= 0 && (m_table.info.at(step.from).passes))
            noteDay(m_table.info.at(step.from).day);
        if (step.to < 0)
            continue;
        fresh[k] = facts.of(txs.at(step.to));
        if (step.from >= 0) {
            const LedgerTxInfo& was = m_table.info.at(step.from);
            if (was.day != fresh.at(k).day || was.passes != fresh.at(k).passes)
                return false;
        }
        // The rows stay in stored order only while the days fall along the list.
        if ((step.to > 0 && dayAt(step.to - 1) < fresh.at(k).day) ||
            (step.to + 1 < txs.size() && dayAt(step.to + 1) > fresh.at(k).day))
            return false;
        if (fresh.at(k).passes)
            noteDay(fresh.at(k).day);
    }

    m_signal.rowsAboutToUpdate();
    // In walk order every stored position before the step's place in the new list is final.
    QList<qsizetype> editedInPlace;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const ChangeWalk::Step& step = steps.at(k);
        if (step.from >= 0 && step.to >= 0) {
            const LedgerTxInfo was = std::exchange(m_table.info[step.newAt], fresh.at(k));
            if (was.passes) {
                m_table.countNet(was.net, false);
                m_table.countNet(fresh.at(k).net, true);
            }
            if (fresh.at(k).passes)
                editedInPlace.append(step.newAt);
        } else if (step.to >= 0) {
            insertAt(step.newAt, fresh.at(k));
        } else {
            removeAt(step.newAt);
        }
    }

    QList<int> changedRows;
    for (auto it = daysBefore.cbegin(); it != daysBefore.cend(); ++it) {
        const int g = m_table.groupOfDay(it.key());
        if (!m_table.showsDay(g, it.key()))
            continue;
        LedgerDayGroup& group = m_table.groups[g];
        group.net = m_table.sumOfGroup(g);
        if (group.net != it.value().first || group.count != it.value().second)
            changedRows.append(group.firstRow);
    }
    for (qsizetype position : std::as_const(editedInPlace)) {
        const int row = m_table.firstRowFrom(position);
        if (row < m_table.rows.size() && m_table.rows.at(row).tx == position)
            changedRows.append(row);
    }
    std::sort(changedRows.begin(), changedRows.end());
    for (int row : std::as_const(changedRows))
        m_signal.rowChanged(row);
    return true;
}

void LedgerRowEdits::insertAt(qsizetype position, const LedgerTxInfo& info)
{
    LedgerRowList& rows = m_table.rows;
    QList<LedgerDayGroup>& groups = m_table.groups;
    const int from = m_table.firstRowFrom(position);
    m_table.info.insert(position, info);
    m_table.order.append(m_table.order.size());
    if (!info.passes) {
        m_table.rows.shift(from, 1, 0);
        return;
    }
    const int g = m_table.groupOfDay(info.day);
    const bool newDay = !m_table.showsDay(g, info.day);
    int row = 0;
    int added = 1;
    if (newDay) {
        const int header = g < groups.size() ? groups.at(g).firstRow : int(rows.size());
        row = header + 1;
        added = 2;
        m_signal.beginInsert(header, row);
        rows.insert(header, LedgerRow{g, position});
        rows.insert(header, LedgerRow{g, -1});
        LedgerDayGroup group = LedgerTable::newGroup(info.day, header);
        group.count = 1;
        group.net = info.net;
        groups.insert(g, group);
    } else {
        LedgerDayGroup& group = groups[g];
        row = std::clamp(from, group.firstRow + 1, group.firstRow + group.count + 1);
        m_signal.beginInsert(row, row);
        rows.insert(row, LedgerRow{g, position});
        group.count += 1;
    }
    // Every row below shows a stored position one further on, and a new day shifts the days below.
    m_table.rows.shift(row + 1, 1, newDay ? 1 : 0);
    for (qsizetype k = g + 1; k < groups.size(); ++k)
        groups[k].firstRow += added;
    m_table.count += 1;
    m_table.countNet(info.net, true);
    m_signal.endInsert();
}

void LedgerRowEdits::removeAt(qsizetype position)
{
    LedgerRowList& rows = m_table.rows;
    QList<LedgerDayGroup>& groups = m_table.groups;
    const int from = m_table.firstRowFrom(position);
    const bool shown = m_table.info.at(position).passes;
    const double net = m_table.info.at(position).net;
    m_table.info.removeAt(position);
    m_table.order.removeLast();
    if (!shown) {
        m_table.rows.shift(from, -1, 0);
        return;
    }
    const int g = rows.at(from).group;
    const bool lastOfDay = groups.at(g).count == 1;
    const int first = lastOfDay ? groups.at(g).firstRow : from;
    const int removed = lastOfDay ? 2 : 1;
    m_signal.beginRemove(first, first + removed - 1);
    rows.remove(first, removed);
    if (lastOfDay)
        groups.remove(g);
    else
        groups[g].count -= 1;
    m_table.rows.shift(first, -1, lastOfDay ? -1 : 0);
    for (qsizetype k = lastOfDay ? g : g + 1; k < groups.size(); ++k)
        groups[k].firstRow -= removed;
    m_table.count -= 1;
    m_table.countNet(net, false);
    m_signal.endRemove();
}

} // namespace kv

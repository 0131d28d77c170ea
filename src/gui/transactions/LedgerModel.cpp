#include "gui/transactions/LedgerModel.h"

#include "core/finance/LedgerDays.h"
#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/NamedTransactions.h"
#include "gui/transactions/TopEdits.h"
#include "gui/transactions/TransactionRow.h"
#include "gui/widgets/Accessibility.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace kv {

namespace {

// Above this many separate runs of inserted or removed rows, one layout change is cheaper for
// the view than announcing each run.
constexpr int kMaxRuns = 24;
// Above this many edited transactions a walk over every row is no dearer than finding each.
constexpr qsizetype kMaxInPlace = 512;
// Up to this many named transactions are put in or taken out of the rows one by one.
constexpr qsizetype kMaxAtPlaces = 16;

bool isEveryPosition(const QList<qsizetype>& order)
{
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (order.at(k) != k)
            return false;
    }
    return true;
}

// Rates looked up once per currency code; most neighbours share the previous one's.
class NetRates
{
public:
    explicit NetRates(const AppData& data)
        : m_data(data)
    {
    }

    double netOf(const Transaction& tx)
    {
        if (tx.type == TxType::Transfer)
            return 0.0;
        if (!m_haveLast || tx.currency != m_lastCode) {
            auto it = m_rates.constFind(tx.currency);
            if (it == m_rates.constEnd())
                it = m_rates.insert(tx.currency, money::rate(m_data, tx.currency));
            m_lastCode = tx.currency;
            m_lastRate = *it;
            m_haveLast = true;
        }
        return tx.type == TxType::Expense ? -tx.amount * m_lastRate : tx.amount * m_lastRate;
    }

private:
    const AppData& m_data;
    QHash<QString, double> m_rates;
    QString m_lastCode;
    double m_lastRate = 1;
    bool m_haveLast = false;
};

// One cache of days for every ledger model: a day depends only on the instant and the time zone,
// so the ledger opened again finds the days of all its transactions already worked out. Asked for
// afresh on each use, so a zone set for the process in between starts a new one.
LedgerDays& sharedDays()
{
    static QByteArray zone = qgetenv("TZ");
    static auto days = std::make_unique<LedgerDays>();
    const QByteArray now = qgetenv("TZ");
    if (now != zone) {
        zone = now;
        days = std::make_unique<LedgerDays>();
    }
    return *days;
}

} // namespace

LedgerModel::LedgerModel(AppStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    connect(&m_store, &AppStore::documentChanged, this, &LedgerModel::onDocumentChanged);
    rebuildAll();
}

void LedgerModel::setFilter(const LedgerFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_inPlace = false;
    // A filter set from another slot of the same change can run before the change reaches the
    // model: the rows must describe this list, never index past an older one.
    if (m_revision != m_store.revision() || m_info.size() != m_store.data().transactions.size()) {
        rebuildAll();
        return;
    }
    beginResetModel();
    const QList<Transaction>& txs = m_store.data().transactions;
    const ledger::FilterCheck check(m_filter);
    for (qsizetype i = 0; i < txs.size(); ++i)
        m_info[i].passes = check.passes(txs.at(i));
    install(layOut(m_order, m_info));
    endResetModel();
    emit rebuilt();
}

void LedgerModel::refresh()
{
    if (m_revision != m_store.revision() || m_info.size() != m_store.data().transactions.size())
        rebuildAll();
}

void LedgerModel::onDocumentChanged(const DocumentChange& change)
{
    if (change.fromRevision() != m_revision) {
        rebuildAll();
        return;
    }
    m_inPlace = true;
    if (change.touches(DocumentChange::Transactions)) {
        if (!change.transactionsExact()) {
            rebuildAll();
            return;
        }
        if (!applyInPlace(change)) {
            m_inPlace = false;
            if (!applyExact(change)) {
                rebuildAll();
                return;
            }
        }
    }
    // Rates and the base currency give every row its net.
    if (change.touches(DocumentChange::FxRates | DocumentChange::Settings))
        applyNets();
    m_revision = m_store.revision();
    emit rebuilt();
}

namespace {

LedgerModel::DayGroup newGroup(qint64 day, int firstRow)
{
    LedgerModel::DayGroup group;
    group.day = QDate::fromJulianDay(day);
    group.firstRow = firstRow;
    return group;
}

} // namespace

void LedgerModel::rebuildAll()
{
    m_inPlace = false;
    beginResetModel();
    const AppData& data = m_store.data();
    const QList<Transaction>& txs = data.transactions;
    NetRates rates(data);
    const ledger::FilterCheck check(m_filter);
    LedgerDays& days = sharedDays();
    days.trim(txs.size());
    m_info.resize(txs.size());
    for (qsizetype i = 0; i < txs.size(); ++i) {
        const Transaction& tx = txs.at(i);
        m_info[i] = TxInfo{tx.id, days.dayOf(tx.id, tx.date.toMSecsSinceEpoch()), rates.netOf(tx), check.passes(tx)};
    }
    orderByDay();
    install(layOut(m_order, m_info));
    m_revision = m_store.revision();
    endResetModel();
    emit rebuilt();
}

void LedgerModel::orderByDay()
{
    const qsizetype n = m_info.size();
    m_order.resize(n);
    m_inStoredOrder = true;
    if (n == 0)
        return;
    qint64 lo = std::numeric_limits<qint64>::max();
    qint64 hi = std::numeric_limits<qint64>::min();
    for (const TxInfo& t : std::as_const(m_info)) {
        lo = std::min(lo, t.day);
        hi = std::max(hi, t.day);
    }
    if (hi - lo > 4 * n + 4096) {
        // Days spread over ages: a plain stable sort.
        std::iota(m_order.begin(), m_order.end(), qsizetype(0));
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](qsizetype a, qsizetype b) { return m_info.at(a).day > m_info.at(b).day; });
        m_inStoredOrder = isEveryPosition(m_order);
        return;
    }
    // Counting sort, newest day first; positions go in rising, so a day keeps the stored order.
    QList<qsizetype> start(hi - lo + 2, 0);
    for (const TxInfo& t : std::as_const(m_info))
        ++start[hi - t.day + 1];
    for (qsizetype b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    for (qsizetype i = 0; i < n; ++i)
        m_order[start[hi - m_info.at(i).day]++] = i;
    m_inStoredOrder = isEveryPosition(m_order);
}

LedgerModel::Layout LedgerModel::layOut(const QList<qsizetype>& order, const QList<TxInfo>& info) const
{
    Layout out;
    out.rows.reserve(order.size() + 64);
    qint64 current = 0;
    for (qsizetype index : order) {
        const TxInfo& t = info.at(index);
        if (!t.passes)
            continue;
        if (out.groups.isEmpty() || t.day != current) {
            current = t.day;
            out.groups.append(newGroup(t.day, int(out.rows.size())));
            out.rows.append(Row{int(out.groups.size() - 1), -1});
        }
        DayGroup& group = out.groups.last();
        group.count += 1;
        group.net += t.net;
        out.net += t.net;
        out.count += 1;
        out.rows.append(Row{int(out.groups.size() - 1), index});
    }
    return out;
}

void LedgerModel::install(Layout layout)
{
    m_rows = std::move(layout.rows);
    m_groups = std::move(layout.groups);
    m_net = layout.net;
    m_filteredCount = layout.count;
}

void LedgerModel::applyNets()
{
    const QList<Transaction>& txs = m_store.data().transactions;
    if (m_info.size() != txs.size())
        return rebuildAll();
    NetRates rates(m_store.data());
    for (qsizetype i = 0; i < txs.size(); ++i)
        m_info[i].net = rates.netOf(txs.at(i));
    install(layOut(m_order, m_info));
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

bool LedgerModel::applyInPlace(const DocumentChange& change)
{
    const QSet<QUuid>& ids = change.changedTransactions();
    const AppData& data = m_store.data();
    const QList<Transaction>& txs = data.transactions;
    if (!change.addedTransactions().isEmpty() || !change.removedTransactions().isEmpty() ||
        txs.size() != m_info.size() || ids.size() > kMaxInPlace)
        return false;
    const NamedTransactions named(change);
    NetRates rates(data);
    const ledger::FilterCheck check(m_filter);
    LedgerDays& days = sharedDays();
    // With as many transactions as before and every named one still at its position, the others
    // are at theirs too.
    QList<std::pair<qsizetype, TxInfo>> edits;
    for (qsizetype i = 0; i < txs.size() && edits.size() < ids.size(); ++i) {
        const Transaction& tx = txs.at(i);
        if (!named.contains(tx.id))
            continue;
        const TxInfo& was = m_info.at(i);
        if (was.id != tx.id)
            return false;
        const TxInfo now{tx.id, days.dayOf(tx.id, tx.date.toMSecsSinceEpoch()), rates.netOf(tx), check.passes(tx)};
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
        // Groups run newest day first.
        const auto group = std::lower_bound(m_groups.cbegin(), m_groups.cend(), now.day,
                                            [](const DayGroup& g, qint64 day) { return g.day.toJulianDay() > day; });
        if (group == m_groups.cend() || group->day.toJulianDay() != now.day)
            return false;
        const int first = group->firstRow + 1;
        int found = -1;
        for (int row = first; row < first + group->count && found < 0; ++row) {
            if (m_rows.at(row).tx == index)
                found = row;
        }
        if (found < 0)
            return false;
        changedRows.append(found);
        changedGroups.append(int(group - m_groups.cbegin()));
    }
    for (const auto& [index, now] : std::as_const(edits))
        m_info[index] = now;
    // Sums in row order, as a layout makes them, so the figures equal a rebuild's to the last bit.
    std::sort(changedGroups.begin(), changedGroups.end());
    changedGroups.erase(std::unique(changedGroups.begin(), changedGroups.end()), changedGroups.end());
    for (int g : std::as_const(changedGroups)) {
        DayGroup& group = m_groups[g];
        const double before = group.net;
        group.net = 0;
        for (int row = group.firstRow + 1; row <= group.firstRow + group.count; ++row)
            group.net += m_info.at(m_rows.at(row).tx).net;
        if (group.net != before)
            changedRows.append(group.firstRow);
    }
    m_net = 0;
    for (const Row& row : std::as_const(m_rows)) {
        if (row.tx >= 0)
            m_net += m_info.at(row.tx).net;
    }
    for (int row : std::as_const(changedRows))
        emit dataChanged(index(row), index(row));
    return true;
}

bool LedgerModel::applyExact(const DocumentChange& change)
{
    const AppData& data = m_store.data();
    const QList<Transaction>& txs = data.transactions;
    const qsizetype oldN = m_info.size();
    const qsizetype newN = txs.size();
    NetRates rates(data);
    const ledger::FilterCheck check(m_filter);
    LedgerDays& days = sharedDays();
    auto infoOf = [&](const Transaction& tx) {
        return TxInfo{tx.id, days.dayOf(tx.id, tx.date.toMSecsSinceEpoch()), rates.netOf(tx), check.passes(tx)};
    };

    const auto walked = ChangeWalk::walk(
        change, oldN, [this](qsizetype i) { return m_info.at(i).id; }, txs);
    if (!walked)
        return false;
    if (applyAtPlaces(*walked))
        return true;
    QList<qsizetype> oldToNew(oldN, -1);
    QList<TxInfo> info(newN);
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
            info[j] = m_info.at(i);
            stable[j] = true;
            keptTx[j] = info.at(j).passes;
        }
    };
    for (const ChangeWalk::Step& step : std::as_const(*walked)) {
        pairUpTo(step.oldAt);
        if (step.from >= 0 && step.to >= 0) {
            const TxInfo& was = m_info.at(i);
            oldToNew[i] = j;
            info[j] = infoOf(txs.at(j));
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
            info[j] = infoOf(txs.at(j));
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
    for (qsizetype was : std::as_const(m_order)) {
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

    Layout next = layOut(order, info);
    if (!moveTo(std::move(next), oldToNew, keptTx, touched))
        return false;
    m_info = std::move(info);
    m_order = std::move(order);
    m_inStoredOrder = isEveryPosition(m_order);
    return true;
}

int LedgerModel::groupOfDay(qint64 day) const
{
    // Groups run newest day first.
    const auto group = std::lower_bound(m_groups.cbegin(), m_groups.cend(), day,
                                        [](const DayGroup& g, qint64 d) { return g.day.toJulianDay() > d; });
    return int(group - m_groups.cbegin());
}

void LedgerModel::shiftRows(int from, int positions, int groups)
{
    // Once per arrival or departure over every row below it: one pointer, no checks per row.
    Row* row = m_rows.data() + from;
    Row* const end = m_rows.data() + m_rows.size();
    for (; row < end; ++row) {
        if (row->tx >= 0)
            row->tx += positions;
        row->group += groups;
    }
}

int LedgerModel::firstRowFrom(qsizetype position) const
{
    // Transactions' rows run in stored order; a header counts as just before the first of its day.
    int lo = 0;
    int hi = int(m_rows.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const Row& row = m_rows.at(mid);
        const bool before = row.tx >= 0 ? row.tx < position : m_rows.at(mid + 1).tx <= position;
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void LedgerModel::insertAt(qsizetype position, const TxInfo& info)
{
    const int from = firstRowFrom(position);
    topedits::insert(m_info, position, 1, info);
    m_order.append(m_order.size());
    if (!info.passes) {
        shiftRows(from, 1, 0);
        return;
    }
    const int g = groupOfDay(info.day);
    const bool newDay = g >= m_groups.size() || m_groups.at(g).day.toJulianDay() != info.day;
    int row = 0;
    int added = 1;
    if (newDay) {
        const int header = g < m_groups.size() ? m_groups.at(g).firstRow : int(m_rows.size());
        row = header + 1;
        added = 2;
        beginInsertRows({}, header, row);
        topedits::insert(m_rows, header, 2, Row{g, -1});
        m_rows[row].tx = position;
        DayGroup group = newGroup(info.day, header);
        group.count = 1;
        group.net = info.net;
        m_groups.insert(g, group);
    } else {
        DayGroup& group = m_groups[g];
        row = std::clamp(from, group.firstRow + 1, group.firstRow + group.count + 1);
        beginInsertRows({}, row, row);
        topedits::insert(m_rows, row, 1, Row{g, position});
        group.count += 1;
    }
    // Every row below shows a stored position one further on, and a new day shifts the days below.
    shiftRows(row + 1, 1, newDay ? 1 : 0);
    for (qsizetype k = g + 1; k < m_groups.size(); ++k)
        m_groups[k].firstRow += added;
    m_filteredCount += 1;
    endInsertRows();
}

void LedgerModel::removeAt(qsizetype position)
{
    const int from = firstRowFrom(position);
    const bool shown = m_info.at(position).passes;
    topedits::remove(m_info, position, 1);
    m_order.removeLast();
    if (!shown) {
        shiftRows(from, -1, 0);
        return;
    }
    const int g = m_rows.at(from).group;
    const bool lastOfDay = m_groups.at(g).count == 1;
    const int first = lastOfDay ? m_groups.at(g).firstRow : from;
    const int removed = lastOfDay ? 2 : 1;
    beginRemoveRows({}, first, first + removed - 1);
    topedits::remove(m_rows, first, removed);
    if (lastOfDay)
        m_groups.remove(g);
    else
        m_groups[g].count -= 1;
    shiftRows(first, -1, lastOfDay ? -1 : 0);
    for (qsizetype k = lastOfDay ? g : g + 1; k < m_groups.size(); ++k)
        m_groups[k].firstRow -= removed;
    m_filteredCount -= 1;
    endRemoveRows();
}

bool LedgerModel::applyAtPlaces(const QList<ChangeWalk::Step>& steps)
{
    const AppData& data = m_store.data();
    const QList<Transaction>& txs = data.transactions;
    if (!m_inStoredOrder || steps.size() > kMaxAtPlaces || m_order.size() != m_info.size())
        return false;
    NetRates rates(data);
    const ledger::FilterCheck check(m_filter);
    LedgerDays& days = sharedDays();
    const auto dayAt = [&](qsizetype j) { return days.dayOf(txs.at(j).id, txs.at(j).date.toMSecsSinceEpoch()); };

    // Everything worked out before anything changes, so a refusal leaves the model as it was.
    QList<TxInfo> fresh(steps.size());
    QHash<qint64, std::pair<double, int>> daysBefore; // day -> its net and count before
    const auto noteDay = [&](qint64 day) {
        if (daysBefore.contains(day))
            return;
        const int g = groupOfDay(day);
        const bool shown = g < m_groups.size() && m_groups.at(g).day.toJulianDay() == day;
        daysBefore.insert(day, shown ? std::pair{m_groups.at(g).net, m_groups.at(g).count} : std::pair{0.0, 0});
    };
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const ChangeWalk::Step& step = steps.at(k);
        if (step.from >= 0 && (m_info.at(step.from).passes))
            noteDay(m_info.at(step.from).day);
        if (step.to < 0)
            continue;
        const Transaction& tx = txs.at(step.to);
        fresh[k] = TxInfo{tx.id, dayAt(step.to), rates.netOf(tx), check.passes(tx)};
        if (step.from >= 0) {
            const TxInfo& was = m_info.at(step.from);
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

    emit aboutToUpdate();
    // In walk order every stored position before the step's place in the new list is final.
    QList<qsizetype> editedInPlace;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const ChangeWalk::Step& step = steps.at(k);
        if (step.from >= 0 && step.to >= 0) {
            m_info[step.newAt] = fresh.at(k);
            if (fresh.at(k).passes)
                editedInPlace.append(step.newAt);
        } else if (step.to >= 0) {
            insertAt(step.newAt, fresh.at(k));
        } else {
            removeAt(step.newAt);
        }
    }

    // Sums in row order, as a layout makes them, so the figures equal a rebuild's to the last bit.
    QList<int> changedRows;
    for (auto it = daysBefore.cbegin(); it != daysBefore.cend(); ++it) {
        const int g = groupOfDay(it.key());
        if (g >= m_groups.size() || m_groups.at(g).day.toJulianDay() != it.key())
            continue;
        DayGroup& group = m_groups[g];
        group.net = 0;
        for (int row = group.firstRow + 1; row <= group.firstRow + group.count; ++row)
            group.net += m_info.at(m_rows.at(row).tx).net;
        if (group.net != it.value().first || group.count != it.value().second)
            changedRows.append(group.firstRow);
    }
    for (qsizetype position : std::as_const(editedInPlace)) {
        const int row = firstRowFrom(position);
        if (row < m_rows.size() && m_rows.at(row).tx == position)
            changedRows.append(row);
    }
    m_net = 0;
    const TxInfo* const info = m_info.constData();
    for (const Row& row : std::as_const(m_rows)) {
        if (row.tx >= 0)
            m_net += info[row.tx].net;
    }
    std::sort(changedRows.begin(), changedRows.end());
    for (int row : std::as_const(changedRows))
        emit dataChanged(index(row), index(row));
    return true;
}

bool LedgerModel::moveTo(Layout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx,
                         const QList<bool>& touched)
{
    // Day headers stay where their day has rows before and after; both lists run newest first.
    QList<int> pairedGroup(next.groups.size(), -1); // new group -> old group of the same day
    QList<bool> oldGroupKept(m_groups.size(), false);
    for (qsizetype a = 0, b = 0; a < m_groups.size() && b < next.groups.size();) {
        if (m_groups.at(a).day == next.groups.at(b).day) {
            pairedGroup[b] = int(a);
            oldGroupKept[a] = true;
            ++a;
            ++b;
        } else if (m_groups.at(a).day > next.groups.at(b).day) {
            ++a;
        } else {
            ++b;
        }
    }
    const auto keptOld = [&](const Row& row) {
        if (row.tx < 0)
            return oldGroupKept.value(row.group, false);
        const qsizetype now = oldToNew.value(row.tx, -1);
        return now >= 0 && keptTx.at(now);
    };
    const auto keptNew = [&](const Row& row) {
        return row.tx < 0 ? pairedGroup.at(row.group) >= 0 : keptTx.at(row.tx);
    };

    // The kept rows must be the same rows in the same order on both sides.
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = next.rows.size();
    QList<int> oldToNewRow(oldCount, -1);
    int runs = 0;
    {
        qsizetype a = 0;
        qsizetype b = 0;
        bool inRun = false;
        while (a < oldCount || b < newCount) {
            if (a < oldCount && !keptOld(m_rows.at(a))) {
                runs += inRun ? 0 : 1;
                inRun = true;
                ++a;
            } else if (b < newCount && !keptNew(next.rows.at(b))) {
                runs += inRun ? 0 : 1;
                inRun = true;
                ++b;
            } else if (a < oldCount && b < newCount) {
                const Row& was = m_rows.at(a);
                const Row& now = next.rows.at(b);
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

    emit aboutToUpdate();
    const QList<DayGroup> oldGroups = m_groups;
    if (runs <= kMaxRuns) {
        // Rows inserted below point at the new groups; kept rows get theirs as the walk passes.
        m_groups = next.groups;
        qsizetype a = 0;
        qsizetype b = 0;
        int pos = 0;
        while (a < oldCount || b < newCount) {
            if (a < oldCount && oldToNewRow.at(a) < 0) {
                qsizetype end = a;
                while (end < oldCount && oldToNewRow.at(end) < 0)
                    ++end;
                const int n = int(end - a);
                beginRemoveRows({}, pos, pos + n - 1);
                m_rows.remove(pos, n);
                endRemoveRows();
                a = end;
            } else if (b < newCount && !keptNew(next.rows.at(b))) {
                qsizetype end = b;
                while (end < newCount && !keptNew(next.rows.at(end)))
                    ++end;
                const int n = int(end - b);
                beginInsertRows({}, pos, pos + n - 1);
                m_rows.insert(pos, n, Row{});
                std::copy(next.rows.cbegin() + b, next.rows.cbegin() + end, m_rows.begin() + pos);
                endInsertRows();
                pos += n;
                b = end;
            } else {
                m_rows[pos] = next.rows.at(b);
                ++a;
                ++b;
                ++pos;
            }
        }
        install(std::move(next));
    } else {
        emit layoutAboutToBeChanged();
        const QModelIndexList from = persistentIndexList();
        install(std::move(next));
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from) {
            const int row = oldToNewRow.value(index.row(), -1);
            to.append(row < 0 ? QModelIndex() : this->index(row));
        }
        changePersistentIndexList(from, to);
        emit layoutChanged();
    }

    // What changed in place: named transactions and the headers above days whose figures moved.
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row& r = m_rows.at(row);
        bool changed = false;
        if (r.tx >= 0) {
            changed = touched.at(r.tx) && keptTx.at(r.tx);
        } else if (const int was = pairedGroup.at(r.group); was >= 0) {
            const DayGroup& before = oldGroups.at(was);
            const DayGroup& now = m_groups.at(r.group);
            changed = before.net != now.net || before.count != now.count;
        }
        if (changed)
            emit dataChanged(index(row), index(row));
    }
    return true;
}

QModelIndex LedgerModel::index(int row, int column, const QModelIndex& parent) const
{
    // The list asks for every row each time it lays itself out: the bounds without virtual calls.
    return row >= 0 && row < m_rows.size() && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
}

int LedgerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool LedgerModel::isHeader(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).tx < 0;
}

const Transaction* LedgerModel::transactionAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).tx < 0)
        return nullptr;
    // Rows follow every change of the document; the bound only guards a missed one.
    const QList<Transaction>& txs = m_store.data().transactions;
    const qsizetype index = m_rows.at(row).tx;
    return index < txs.size() ? &txs.at(index) : nullptr;
}

const LedgerModel::DayGroup* LedgerModel::groupAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const int group = m_rows.at(row).group;
    return group >= 0 && group < m_groups.size() ? &m_groups.at(group) : nullptr;
}

int LedgerModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const qsizetype tx = m_rows.at(row).tx;
        if (tx >= 0 && tx < m_info.size() && m_info.at(tx).id == id)
            return row;
    }
    return -1;
}

QList<QUuid> LedgerModel::filteredIds() const
{
    QList<QUuid> ids;
    ids.reserve(m_filteredCount);
    for (const TxInfo& t : m_info) {
        if (t.passes)
            ids.append(t.id);
    }
    return ids;
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int row = index.row();
    const DayGroup* group = groupAt(row);
    if (!group)
        return {};
    const Transaction* tx = transactionAt(row);
    switch (role) {
    case IsHeaderRole:
        return tx == nullptr;
    case TransactionIdRole:
        return tx ? QVariant::fromValue(tx->id) : QVariant();
    case DayRole:
        return group->day;
    case DayLabelRole:
        return ledger::relativeDay(group->day, Clock::today());
    case DayNetRole:
        return group->net;
    case DayNetTextRole:
        return ledger::signedMoney(group->net, money::baseSymbol(m_store.data()));
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole:
    case a11y::RowRole:
        return ledgerRowAccessibleData(m_store, tx, group->day, group->net, role);
    case Qt::DisplayRole:
        if (!tx)
            return ledger::relativeDay(group->day, Clock::today());
        return tx->payee.isEmpty() ? tx->category : tx->payee;
    default:
        return {};
    }
}

Qt::ItemFlags LedgerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isHeader(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace kv

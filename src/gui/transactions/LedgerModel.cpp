#include "transactions/LedgerModel.h"

#include "finance/Money.h"
#include "model/Clock.h"
#include "store/AppStore.h"
#include "transactions/TransactionRow.h"
#include "widgets/Accessibility.h"

#include <algorithm>

namespace kv {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// Offsets from UTC only change at instants that fall on a half hour of UTC (daylight-saving rules
// of every zone with a non-whole-hour offset included), so one lookup per half hour is exact.
constexpr qint64 kOffsetBucketMs = 1800000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

class LocalDayFinder
{
public:
    qint64 julianDay(const QDateTime& instant)
    {
        const qint64 ms = instant.toMSecsSinceEpoch();
        const qint64 bucket = floorDiv(ms, kOffsetBucketMs);
        auto it = m_offsets.constFind(bucket);
        if (it == m_offsets.constEnd()) {
            const int offset = QDateTime::fromMSecsSinceEpoch(bucket * kOffsetBucketMs).offsetFromUtc();
            it = m_offsets.insert(bucket, offset);
        }
        return floorDiv(ms + qint64(*it) * 1000, kMsPerDay) + kJulianDayOfEpoch;
    }

private:
    QHash<qint64, int> m_offsets;
};

} // namespace

LedgerModel::LedgerModel(AppStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    refreshDays();
    rebuildRows();
}

void LedgerModel::setFilter(const LedgerFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuildRows();
}

void LedgerModel::refresh()
{
    refreshDays();
    rebuildRows();
}

void LedgerModel::refreshDays()
{
    const QList<Transaction>& txs = m_store.data().transactions;
    LocalDayFinder finder;
    m_daysRevision = m_store.revision();
    m_dayOfTx.resize(txs.size());
    for (qsizetype i = 0; i < txs.size(); ++i)
        m_dayOfTx[i] = finder.julianDay(txs.at(i).date);
}

void LedgerModel::rebuildRows()
{
    beginResetModel();
    const AppData& data = m_store.data();
    // A filter set from another slot of the same change can run before refresh(): the days must
    // describe this list, never index past an older one.
    if (m_daysRevision != m_store.revision() || m_dayOfTx.size() != data.transactions.size())
        refreshDays();
    m_filtered = ledger::filterIndices(data.transactions, m_filter);

    // Newest day first; a stable sort keeps the stored order inside a day.
    QList<qsizetype> ordered = m_filtered;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [this](qsizetype a, qsizetype b) { return m_dayOfTx.at(a) > m_dayOfTx.at(b); });

    // Rates looked up once per currency code; most neighbours share the previous one's.
    QHash<QString, double> rates;
    QString lastCode;
    double lastRate = 1;
    bool haveLast = false;
    auto netOf = [&](const Transaction& tx) {
        if (tx.type == TxType::Transfer)
            return 0.0;
        if (!haveLast || tx.currency != lastCode) {
            auto it = rates.constFind(tx.currency);
            if (it == rates.constEnd())
                it = rates.insert(tx.currency, money::rate(data, tx.currency));
            lastCode = tx.currency;
            lastRate = *it;
            haveLast = true;
        }
        return tx.type == TxType::Expense ? -tx.amount * lastRate : tx.amount * lastRate;
    };

    m_groups.clear();
    m_rows.clear();
    m_rows.reserve(ordered.size() + 64);
    m_net = 0;
    qint64 currentDay = std::numeric_limits<qint64>::min();
    for (qsizetype index : ordered) {
        const qint64 day = m_dayOfTx.at(index);
        if (m_groups.isEmpty() || day != currentDay) {
            currentDay = day;
            DayGroup group;
            group.day = QDate::fromJulianDay(day);
            group.firstRow = int(m_rows.size());
            m_groups.append(group);
            m_rows.append(Row{int(m_groups.size() - 1), -1});
        }
        const double net = netOf(data.transactions.at(index));
        DayGroup& group = m_groups.last();
        group.count += 1;
        group.net += net;
        m_net += net;
        m_rows.append(Row{int(m_groups.size() - 1), index});
    }
    endResetModel();
    emit rebuilt();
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
    // Rows are rebuilt on every change of the document; the bound only guards a missed one.
    const QList<Transaction>& txs = m_store.data().transactions;
    const qsizetype index = m_rows.at(row).tx;
    return index < txs.size() ? &txs.at(index) : nullptr;
}

const LedgerModel::DayGroup* LedgerModel::groupAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_groups.at(m_rows.at(row).group);
}

int LedgerModel::rowOf(const QUuid& id) const
{
    const QList<Transaction>& txs = m_store.data().transactions;
    for (int row = 0; row < m_rows.size(); ++row) {
        const qsizetype tx = m_rows.at(row).tx;
        if (tx >= 0 && tx < txs.size() && txs.at(tx).id == id)
            return row;
    }
    return -1;
}

QList<QUuid> LedgerModel::filteredIds() const
{
    QList<QUuid> ids;
    ids.reserve(m_filtered.size());
    const QList<Transaction>& txs = m_store.data().transactions;
    for (qsizetype index : m_filtered) {
        if (index < txs.size())
            ids.append(txs.at(index).id);
    }
    return ids;
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int row = index.row();
    const DayGroup& group = m_groups.at(m_rows.at(row).group);
    const Transaction* tx = transactionAt(row);
    switch (role) {
    case IsHeaderRole:
        return tx == nullptr;
    case TransactionIdRole:
        return tx ? QVariant::fromValue(tx->id) : QVariant();
    case DayRole:
        return group.day;
    case DayLabelRole:
        return ledger::relativeDay(group.day, Clock::today());
    case DayNetRole:
        return group.net;
    case DayNetTextRole:
        return ledger::signedMoney(group.net, money::baseSymbol(m_store.data()));
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole:
    case a11y::RowRole:
        return ledgerRowAccessibleData(m_store, tx, group.day, group.net, role);
    case Qt::DisplayRole:
        if (!tx)
            return ledger::relativeDay(group.day, Clock::today());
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

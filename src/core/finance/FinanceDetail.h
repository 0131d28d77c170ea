#pragma once

// Building blocks shared by the figure classes; not part of the store's interface.

#include "core/finance/Balances.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/AppData.h"
#include "core/model/TextTrim.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringMatcher>
#include <QVarLengthArray>

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kv::finance_detail {

// rate(for:) of one document, looked up per record many times in a pass. Codes of up to three
// UTF-16 units (every ISO code) are packed into one integer and found by a linear scan; Qt's seeded
// string hashing would cost more than the whole rest of a pass.
class RateTable
{
public:
    explicit RateTable(const AppData& data);
    double operator()(const QString& code) const;
    const QString& baseCode() const { return m_base; }

    // A code of at most three UTF-16 units as one integer (equal codes, equal integers), else
    // kUnpackable.
    static constexpr quint64 kUnpackable = ~quint64(0);
    static quint64 pack(const QString& code);

private:
    QString m_base;
    quint64 m_basePacked = kUnpackable;
    std::vector<std::pair<quint64, double>> m_packed;
    const QMap<QString, double>* m_all = nullptr;
};

// Index of distinct strings (categories, payees) with a cheap unseeded hash, for per-record lookups
// in a pass. Ids are dense, in order of first insertion.
class StringIndex
{
public:
    StringIndex();
    // -1 when absent.
    int find(const QString& text) const;
    int intern(const QString& text);
    const QString& key(int id) const { return m_keys[size_t(id)]; }
    int size() const { return int(m_keys.size()); }

private:
    static quint64 hashOf(const QString& text);
    int slotOf(const QString& text, quint64 hash) const;
    void grow();

    std::vector<QString> m_keys;
    std::vector<quint64> m_hashes;
    std::vector<int> m_slots; // power-of-two size, -1 empty
};

struct UuidHash
{
    size_t operator()(const QUuid& id) const
    {
        const quint64 a = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | id.data3;
        quint64 b = 0;
        for (int i = 0; i < 8; ++i)
            b = (b << 8) | id.data4[i];
        return size_t(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

inline qint64 ms(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

// Whether a wallet counts toward net worth (its balance and its history).
inline bool includedInNetWorth(const Account& a)
{
    return !a.archived && a.includeInNetWorth;
}

// Maps wallet ids to their indices in data.accounts (several wallets may share an id) and converts a
// transaction's amount into each wallet's currency.
class WalletIndex
{
public:
    WalletIndex(const AppData& data, const RateTable& rates)
        : m_accounts(data.accounts)
        , m_rates(rates)
    {
        for (qsizetype i = 0; i < m_accounts.size(); ++i) {
            const Account& a = m_accounts.at(i);
            m_walletRate.push_back(rates(a.currency));
            m_walletCode.push_back(RateTable::pack(a.currency));
            m_byId[a.id].append(int(i));
        }
        // A handful of wallets is faster to scan than to hash.
        if (m_byId.size() <= kLinearLimit) {
            for (const auto& [id, wallets] : m_byId)
                m_linear.emplace_back(id, wallets);
        }
    }

    const QVarLengthArray<int, 1>* find(const std::optional<QUuid>& id) const
    {
        if (!id)
            return nullptr;
        if (m_byId.size() <= kLinearLimit) {
            for (const auto& [key, wallets] : m_linear) {
                if (key == *id)
                    return &wallets;
            }
            return nullptr;
        }
        const auto it = m_byId.find(*id);
        return it == m_byId.end() ? nullptr : &it->second;
    }

    double converted(const Transaction& tx, int wallet) const
    {
        const quint64 code = m_walletCode[size_t(wallet)];
        const bool same = code != RateTable::kUnpackable ? RateTable::pack(tx.currency) == code
                                                         : tx.currency == m_accounts.at(wallet).currency;
        if (same)
            return tx.amount;
        const double ra = m_walletRate[size_t(wallet)];
        if (ra == 0)
            return tx.amount;
        return tx.amount * m_rates(tx.currency) / ra;
    }

private:
    static constexpr size_t kLinearLimit = 16;

    const QList<Account>& m_accounts;
    const RateTable& m_rates;
    std::unordered_map<QUuid, QVarLengthArray<int, 1>, UuidHash> m_byId;
    std::vector<std::pair<QUuid, QVarLengthArray<int, 1>>> m_linear;
    std::vector<double> m_walletRate;
    std::vector<quint64> m_walletCode;
};

// Calls f(walletIndex, signedDelta) for every wallet a transaction moves.
template <typename F>
void forEachMove(const WalletIndex& index, const Transaction& tx, F&& f)
{
    switch (tx.type) {
    case TxType::Expense:
    case TxType::Income:
        if (const auto* ws = index.find(tx.accountID)) {
            const double sign = tx.type == TxType::Income ? 1.0 : -1.0;
            for (int w : *ws)
                f(w, sign * index.converted(tx, w));
        }
        break;
    case TxType::Transfer:
        if (const auto* ws = index.find(tx.accountID)) {
            for (int w : *ws)
                f(w, -index.converted(tx, w));
        }
        if (const auto* ws = index.find(tx.transferAccountID)) {
            for (int w : *ws)
                f(w, index.converted(tx, w));
        }
        break;
    }
}

// A half-open instant window [start, end) in milliseconds since the epoch.
struct MsWindow
{
    qint64 start = 0;
    qint64 end = 0;
    bool contains(qint64 t) const { return t >= start && t < end; }
};

// Window of the local calendar month that holds `instant`.
MsWindow monthWindowMs(const QDateTime& instant);
// First instant of the local month `offset` months after the one holding `instant` (negative: before).
QDateTime monthStart(const QDateTime& instant, int offset);

// A net-worth history being summed: one point per local month, oldest first, the month of `now`
// last. Point j counts every movement dated before the first instant of the month after its own;
// the caller hands in the wallets' movements, in any grouping it likes.
class NetWorthHistory
{
public:
    // A count of 0 or less gives no points.
    NetWorthHistory(const AppData& data, int months, const QDateTime& now);

    // Whether any wallet counts toward net worth; where none does, every point stays 0.
    bool anyIncluded() const { return m_any; }
    // The first point that counts a movement dated `t`; the count of points or more where none does.
    size_t pointOf(qint64 t) const
    {
        return size_t(std::upper_bound(m_boundaries.begin(), m_boundaries.end(), t) - m_boundaries.begin());
    }
    // A movement of wallet `wallet` (index in the document) first counted in `point`; movements of
    // wallets outside net worth and of no point are passed over.
    void add(int wallet, size_t point, double delta)
    {
        if (point < m_months && m_included[size_t(wallet)])
            m_deltas[size_t(wallet) * m_stride + point] += delta;
    }
    // Each included wallet's opening balance plus its movements up to each point, in the base
    // currency at today's rates, liabilities counted as minus their magnitude. Wallets are added in
    // order, so every caller gets the same sums to the last bit.
    QList<NetWorthPoint> points(const RateTable& rates) const;

private:
    const AppData& m_data;
    size_t m_months = 0;
    size_t m_stride = 1;
    QList<NetWorthPoint> m_points;
    std::vector<qint64> m_boundaries;
    std::vector<bool> m_included;
    bool m_any = false;
    std::vector<double> m_deltas; // m_deltas[w * m_stride + j]: wallet w's movements first counted in point j
};

// Bucket boundaries of consecutive half-open windows: the starts, then the end of the last.
std::vector<qint64> boundariesOf(const QList<QDateTime>& starts, const QDateTime& lastEnd);

// One history entry per bucket start from the buckets' income and expenses.
QList<HistoryEntry> historyEntries(const QList<QDateTime>& starts, const std::vector<Totals>& totals);

// Running category totals, in order of first appearance.
struct CategorySums
{
    StringIndex names;
    std::vector<double> totals;

    void add(const QString& category, double v)
    {
        const int id = names.intern(category);
        if (size_t(id) >= totals.size())
            totals.resize(size_t(id) + 1, 0.0);
        totals[size_t(id)] += v;
    }

    // The category shares of an expense, converted at `rate`.
    inline void add(const Transaction& tx, double rate);

    // Largest total first; equal totals by category name.
    QList<CategoryTotal> sorted() const;
};

// The series of the largest categories over consecutive buckets, summed by the caller: the first
// `keys` categories of `ranked`, each with one point per bucket start.
class CategorySeriesSums
{
public:
    CategorySeriesSums(const QList<CategoryTotal>& ranked, qsizetype keys, const QList<QDateTime>& starts);

    // -1 for a category outside the series.
    int keyOf(const QString& category) const { return m_keys.find(category); }
    double& at(int key, size_t bucket) { return m_sums[size_t(key) * m_starts.size() + bucket]; }
    void add(const QString& category, size_t bucket, double v)
    {
        const int key = keyOf(category);
        if (key >= 0)
            at(key, bucket) += v;
    }
    QList<CategorySeries> series() const;

private:
    StringIndex m_keys;
    QList<QDateTime> m_starts;
    std::vector<double> m_sums; // key * buckets + bucket
};

// Counts how often a transaction names each wallet id (as account or transfer target) in `named`,
// and in `unlinked` an income or expense line that names none.
template <typename Counts>
void countWalletMentions(const Transaction& tx, Counts& named, int& unlinked)
{
    if (tx.accountID)
        ++named[*tx.accountID];
    else if (tx.type != TxType::Transfer)
        ++unlinked;
    if (tx.transferAccountID)
        ++named[*tx.transferAccountID];
}

// The average of the months with a figure above 0 (income or expenses); 0 when there is none.
double meanOfPositive(const QList<MonthlyHistoryEntry>& history, bool income);

// Clamped double -> integer conversion: NaN gives 0, out-of-range values the nearest bound.
inline qint64 clampToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = -9223372036854775808.0; // -2^63, exact
    constexpr double hi = 9223372036854775808.0;  // 2^63, exact and out of range
    if (value <= lo)
        return std::numeric_limits<qint64>::min();
    if (value >= hi)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(value);
}

// Case-insensitive containment with the same result as QString::contains(needle, Qt::CaseInsensitive)
// (simple Unicode case folding per code unit), built once per query: an ASCII needle is matched by a
// hand loop, anything else by a prepared QStringMatcher.
class CiMatcher
{
public:
    explicit CiMatcher(const QString& needle);
    bool in(const QString& haystack) const;
    bool inAny(const QList<QString>& haystacks) const;

private:
    QString m_needle;
    QString m_folded;
    bool m_ascii = true;
    QStringMatcher m_matcher;
};

// Spending of a list of budgets over a run of consecutive local months, from one pass over the
// transactions: budget b's figure for month m equals spent(category:subcategory:inMonthOf:) exactly
// (the same amounts added in the same order).
class BudgetSpend
{
public:
    // Months [first, first + count) where `first` is the local month holding `anchor` moved by
    // `firstOffset` months.
    BudgetSpend(const AppData& data, const QList<Budget>& budgets, const RateTable& rates, const QDateTime& anchor,
                int firstOffset, int count);

    // `month` counts from the first month of the run.
    double spent(int budget, int month) const;

private:
    int m_months = 0;
    std::vector<double> m_sums; // budget * months + month
};

// Spending by category counts each split under its own category in place of the transaction's:
// calls visit(category, subcategory, amount) for each share, amounts in the transaction's currency.
template <typename Visit>
inline void forEachCategoryShare(const Transaction& tx, Visit&& visit)
{
    if (tx.splits.isEmpty()) {
        visit(tx.category, tx.subcategory, tx.amount);
        return;
    }
    for (const Split& s : tx.splits)
        visit(s.category, s.subcategory, s.amount);
}

void CategorySums::add(const Transaction& tx, double rate)
{
    forEachCategoryShare(tx,
                         [&](const QString& category, const QString&, double amount) { add(category, amount * rate); });
}

// Adds a transaction to running income and spending in the base currency, and its spending to
// `categories` when given; transfers count in neither.
inline void addToTotals(const Transaction& tx, const RateTable& rates, Totals& totals,
                        CategorySums* categories = nullptr)
{
    if (tx.type == TxType::Transfer)
        return;
    const double rate = rates(tx.currency);
    const double v = tx.amount * rate;
    if (tx.type == TxType::Income) {
        totals.income += v;
        return;
    }
    totals.expenses += v;
    if (categories)
        categories->add(tx, rate);
}

// Index of the half-open bucket of `t` among ascending boundaries b0 < b1 < ... < bn, or -1.
inline int bucketOf(const std::vector<qint64>& boundaries, qint64 t)
{
    if (boundaries.size() < 2 || t < boundaries.front() || t >= boundaries.back())
        return -1;
    const auto it = std::upper_bound(boundaries.begin(), boundaries.end(), t);
    return int(it - boundaries.begin()) - 1;
}

// Declares, for one scope on this thread, that a list of transactions is newest first (the
// store's order, checked by whoever opens the scope). A pass over a window of time then reads only
// the window's stretch of that list: the same transactions in the same order, so the same sums.
class NewestFirstScope
{
public:
    explicit NewestFirstScope(const TransactionList& list);
    ~NewestFirstScope();
    NewestFirstScope(const NewestFirstScope&) = delete;
    NewestFirstScope& operator=(const NewestFirstScope&) = delete;

    // Index range [first, last) of the transactions dated in [from, to) when `list` is declared
    // newest first; else the whole list.
    static std::pair<qsizetype, qsizetype> window(const TransactionList& list, qint64 from, qint64 to);
    // Index range [first, last) of the transactions dated in [from, to) of a list known to be newest
    // first.
    static std::pair<qsizetype, qsizetype> rangeIn(const TransactionList& list, qint64 from, qint64 to);

private:
    const TransactionList* m_previous;
};

// Calls visit(bucket, category, subcategory, amount in the base currency) for each category share
// of every expense dated inside the buckets.
template <typename Visit>
inline void forEachExpenseShareInBuckets(const AppData& data, const std::vector<qint64>& boundaries,
                                         const RateTable& rates, Visit&& visit)
{
    if (boundaries.size() < 2)
        return;
    const auto [first, last] = NewestFirstScope::window(data.transactions, boundaries.front(), boundaries.back());
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        if (tx.type != TxType::Expense)
            continue;
        const int bucket = bucketOf(boundaries, ms(tx.date));
        if (bucket < 0)
            continue;
        const double rate = rates(tx.currency);
        forEachCategoryShare(tx, [&](const QString& category, const QString& subcategory, double amount) {
            visit(bucket, category, subcategory, amount * rate);
        });
    }
}

} // namespace kv::finance_detail

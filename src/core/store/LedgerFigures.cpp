/*
 * Caches each month's income, spending, category sums and per-wallet moves for the store's
 * transaction list, and answers period, history, balance and report queries from those months.
 * Only the partial edges of a window are summed directly. One instance hangs off each AppStore as
 * its child, found through of. Each query first calls usable, which catches up with the store's
 * announced changes and drops sums when the base currency, rates or wallet list differ. When the
 * store cannot be followed or its transactions are out of order, the query falls back to the
 * PeriodFigures, Balances and report functions over the whole document. Changes mark dirty only
 * the months whose transactions left or arrived, found through an id-to-month index, and dirty
 * months are summed again on their next read.
 */
#include "core/store/LedgerFigures.h"

#include "core/finance/FinanceDetail.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "core/store/TransactionOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kv {

using namespace finance_detail;

namespace {

// Below this many ids a change's transactions are looked up one by one; above, in one pass.
constexpr qsizetype kLookUpOneByOne = 16;

QDateTime instantOf(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
}

// Category sums in order of first appearance.
struct CategoryColumn
{
    std::vector<QString> names;
    std::vector<double> sums;
    // Maps a category to its slot in names and sums, so add needs one hash lookup.
    QHash<QString, int> index;

    // A new category gets the next index and a zero sum before v is added. For example, adding
    // Food 5, Rent 10, Food 3 leaves names [Food, Rent] and sums [8, 10].
    void add(const QString& category, double v)
    {
        auto it = index.constFind(category);
        if (it == index.constEnd()) {
            it = index.insert(category, int(names.size()));
            names.push_back(category);
            sums.push_back(0.0);
        }
        sums[size_t(*it)] += v;
    }

    // Largest total first; equal totals by category name (as PeriodFigures ranks them).
    QList<CategoryTotal> sorted() const
    {
        QList<CategoryTotal> out;
        out.reserve(qsizetype(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            out.append({names[i], sums[i]});
        // Breaking ties by name makes the order independent of the order in which categories
        // appeared.
        std::sort(out.begin(), out.end(), [](const CategoryTotal& a, const CategoryTotal& b) {
            if (a.total != b.total)
                return a.total > b.total;
            return a.category < b.category;
        });
        return out;
    }
};

// Adds one transaction to running income, spending and category sums, as PeriodFigures does.
void addTo(const Transaction& tx, const RateTable& rates, Totals& totals, CategoryColumn* categories)
{
    // Transfers count toward neither income nor spending; their wallet effect is summed separately
    // by Month::addWallets.
    if (tx.type == TxType::Transfer)
        return;
    // v is in the base currency; for example, amount 20 at rate 1.1 adds 22.
    const double rate = rates(tx.currency);
    const double v = tx.amount * rate;
    if (tx.type == TxType::Income) {
        totals.income += v;
        return;
    }
    totals.expenses += v;
    if (categories)
        forEachCategoryShare(tx, [&](const QString& category, const QString&, double amount) {
            categories->add(category, amount * rate);
        });
}

} // namespace

// One calendar month's cached sums. end is its exclusive end in ms since epoch, and its start is
// the key it is stored under in m_months.
struct LedgerFigures::Month
{
    qint64 end = 0;
    bool dirty = true; // to be summed again from its transactions
    Totals totals;
    CategoryColumn categories;
    std::vector<double> moves;                      // per wallet (index in the document), in the wallet's currency
    std::unordered_map<QUuid, int, UuidHash> named; // how often each wallet id is named
    int unlinked = 0;                               // income and expenses naming no wallet

    // Resets the sums but not end or dirty; callers set dirty and size moves themselves.
    void clear()
    {
        totals = {};
        categories = {};
        moves.clear();
        named.clear();
        unlinked = 0;
    }
    // As Balances and WalletSummary meet the transaction.
    void addWallets(const Transaction& tx, const WalletIndex& wallets)
    {
        // forEachMove adds deltas by wallet index in the document, so moves must already hold one
        // slot per account.
        forEachMove(wallets, tx, [&](int w, double delta) { moves[size_t(w)] += delta; });
        // Both wallets of a transfer are counted in named. A transaction naming no wallet counts
        // as unlinked only if it is not a transfer.
        if (tx.accountID)
            ++named[*tx.accountID];
        else if (tx.type != TxType::Transfer)
            ++unlinked;
        if (tx.transferAccountID)
            ++named[*tx.transferAccountID];
    }
};

// A part of a window: a whole month (read from the cache) or a stretch summed from its transactions.
struct LedgerFigures::Piece
{
    bool wholeMonth = false;
    qint64 start = 0;
    qint64 end = 0;
};

// Returns the store's direct child of this type, or creates one parented to the store, which then
// owns it. Repeated calls therefore return the same object.
LedgerFigures& LedgerFigures::of(AppStore& store)
{
    if (auto* existing = store.findChild<LedgerFigures*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new LedgerFigures(store);
}

LedgerFigures::LedgerFigures(AppStore& store)
    : QObject(&store)
    , m_store(store)
    , m_revision(store.revision())
{
    setObjectName(QStringLiteral("ledgerFigures"));
    // Every announced change is followed as it comes, so catchUp normally has at most one change
    // to apply.
    connect(&store, &AppStore::documentChanged, this, &LedgerFigures::onDocumentChanged);
}

LedgerFigures::~LedgerFigures() = default;

const QList<Transaction>& LedgerFigures::transactions() const
{
    return m_store.data().transactions;
}

void LedgerFigures::onDocumentChanged(const DocumentChange&)
{
    catchUp();
}

// Returns false only while the store's revision is ahead of its last announced change. A last
// change starting at the cached revision is applied incrementally; any other gap drops all caches.
// For example, cached 4 with last change 4→5 is applied, while cached 3 with last change 4→5 calls
// forgetEverything.
bool LedgerFigures::catchUp()
{
    if (m_store.revision() == m_revision)
        return true;
    const DocumentChange& last = m_store.lastChange();
    // Changes written but not announced yet (inside a batch) are not described: answer from the
    // document itself until they are.
    if (last.toRevision() != m_store.revision())
        return false;
    if (last.fromRevision() == m_revision)
        apply(last);
    else
        forgetEverything();
    m_revision = last.toRevision();
    return true;
}

// Returns false when the store cannot be followed yet, or when its transactions are not in the
// order rangeOf needs. Otherwise it brings the caches in line with the current currency, rates and
// wallets.
bool LedgerFigures::usable()
{
    if (!catchUp() || !m_store.transactionsInOrder())
        return false;
    const AppData& data = m_store.data();
    // Month sums are stored already converted to the base currency, so a new base or rate table
    // invalidates all of them and the subscription cache.
    if (data.settings.baseCurrency != m_base || data.fxRates != m_rates) {
        forgetMonths();
        m_subscriptions.clear();
        m_base = data.settings.baseCurrency;
        m_rates = data.fxRates;
    }
    // The months' wallet sums are by index and in each wallet's currency.
    bool sameWallets = size_t(data.accounts.size()) == m_wallets.size();
    for (qsizetype i = 0; sameWallets && i < data.accounts.size(); ++i) {
        sameWallets = data.accounts.at(i).id == m_wallets[size_t(i)].first &&
                      data.accounts.at(i).currency == m_wallets[size_t(i)].second;
    }
    if (!sameWallets) {
        forgetMonths();
        m_wallets.clear();
        for (const Account& a : data.accounts)
            m_wallets.emplace_back(a.id, a.currency);
    }
    return true;
}

void LedgerFigures::forgetMonths()
{
    // The months stay known (the set of months with transactions is unchanged); their sums go.
    for (auto& [start, month] : m_months)
        month->dirty = true;
}

// Drops the months themselves and the id index; the next read that needs them rebuilds both
// through indexAll.
void LedgerFigures::forgetEverything()
{
    m_months.clear();
    m_monthOfId.clear();
    m_indexed = false;
    m_subscriptions.clear();
}

void LedgerFigures::apply(const DocumentChange& change)
{
    if (!change.touches(DocumentChange::Transactions))
        return; // rates and base currency are compared when next read
    // A change that cannot list its transactions exactly gives no way to tell which months it
    // touched.
    if (!change.transactionsExact()) {
        forgetEverything();
        return;
    }
    // Without an id index the touched months are unknown, so every month is marked dirty. If
    // subscriptions are not built either, nothing is left to update.
    if (!m_indexed)
        forgetMonths();
    if (!m_indexed && !m_subscriptions.isBuilt())
        return;

    // A changed transaction counts both as gone from its old month and as arrived in its new one,
    // so moving its date dirties both months.
    QSet<QUuid> gone = change.removedTransactions();
    gone.unite(change.changedTransactions());
    QSet<QUuid> wanted = change.addedTransactions();
    wanted.unite(change.changedTransactions());
    QList<const Transaction*> arrived;
    const QList<Transaction>& txs = m_store.data().transactions;
    // For few ids, each is found with txorder::indexOf; for many, one scan of the list is used.
    // Ids not found in the list are skipped.
    if (wanted.size() <= kLookUpOneByOne) {
        for (const QUuid& id : std::as_const(wanted)) {
            const qsizetype i = txorder::indexOf(txs, id);
            if (i >= 0)
                arrived.append(&txs.at(i));
        }
    } else {
        for (const Transaction& tx : txs) {
            if (wanted.contains(tx.id))
                arrived.append(&tx);
        }
    }
    // If placing finds a duplicate id, the index is dropped and every month becomes dirty.
    if (m_indexed && !placeInMonths(gone, arrived))
        forgetMonths();
    if (m_subscriptions.isBuilt())
        m_subscriptions.apply(gone, arrived);
}

// Removed ids dirty the month they were indexed under, and arrived transactions dirty the month of
// their date, creating it if new. Returns false, with the index cleared, when an arrived id is
// already indexed.
bool LedgerFigures::placeInMonths(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived)
{
    for (const QUuid& id : gone) {
        const auto it = m_monthOfId.find(id);
        if (it != m_monthOfId.end()) {
            markDirty(it->second);
            m_monthOfId.erase(it);
        }
    }
    for (const Transaction* tx : arrived) {
        const qint64 start = monthOf(ms(tx->date));
        // A second transaction under one id: the index can no longer say where each one was.
        if (!m_monthOfId.emplace(tx->id, start).second) {
            m_monthOfId.clear();
            m_indexed = false;
            return false;
        }
        markDirty(start);
    }
    return true;
}

// A month not seen before is created with its end, so a month gaining its first transaction is
// visited by allMonths.
void LedgerFigures::markDirty(qint64 start)
{
    auto& slot = m_months[start];
    if (!slot) {
        slot = std::make_unique<Month>();
        slot->end = monthEnd(start);
    }
    slot->dirty = true;
}

// m_monthBounds records month windows already computed. A linear search returns the start of a
// window containing t; otherwise monthWindowMs computes the window and it is recorded.
qint64 LedgerFigures::monthOf(qint64 t)
{
    for (const auto& [start, end] : m_monthBounds) {
        if (t >= start && t < end)
            return start;
    }
    const MsWindow w = monthWindowMs(instantOf(t));
    m_monthBounds.emplace_back(w.start, w.end);
    return w.start;
}

// Looks up the recorded end for a known start; otherwise it computes the next month's start from
// startMs and records the pair. startMs is expected to be a month start, and the end is exclusive.
qint64 LedgerFigures::monthEnd(qint64 startMs)
{
    for (const auto& [start, end] : m_monthBounds) {
        if (start == startMs)
            return end;
    }
    const qint64 end = ms(monthStart(instantOf(startMs), 1));
    m_monthBounds.emplace_back(startMs, end);
    return end;
}

// Rebuilds everything in one pass over the list. Consecutive transactions of one month share the
// current pointer, and a slot is looked up only when a date leaves the current window. m_indexed
// ends true only if every id was unique.
void LedgerFigures::indexAll()
{
    forgetEverything();
    const AppData& data = m_store.data();
    const RateTable rates(data);
    const WalletIndex wallets(data, rates);
    m_monthOfId.reserve(size_t(data.transactions.size()));
    bool unique = true;
    Month* current = nullptr;
    qint64 currentStart = 0;
    for (const Transaction& tx : data.transactions) {
        const qint64 t = ms(tx.date);
        if (!current || t < currentStart || t >= current->end) {
            currentStart = monthOf(t);
            auto& slot = m_months[currentStart];
            if (!slot) {
                slot = std::make_unique<Month>();
                slot->end = monthEnd(currentStart);
            }
            current = slot.get();
            // After forgetEverything every month is new and dirty, so each is cleared, sized to
            // the account count and summed once here; m_monthsComputed counts these sums.
            if (current->dirty) {
                current->clear();
                current->moves.assign(size_t(data.accounts.size()), 0.0);
                current->dirty = false;
                ++m_monthsComputed;
            }
        }
        addTo(tx, rates, current->totals, &current->categories);
        current->addWallets(tx, wallets);
        // After the first repeat the id map stops growing, and it is cleared at the end.
        if (unique)
            unique = m_monthOfId.emplace(tx.id, currentStart).second;
    }
    m_indexed = unique;
    if (!unique)
        m_monthOfId.clear();
}

// Binary searches on a list dated newest first. first is the first transaction dated before b, and
// last is the first dated before a, so indices [first, last) hold dates in [a, b). For example,
// dates 30, 20, 10 with a=15 and b=25 give [1, 2), the one at 20.
std::pair<qsizetype, qsizetype> LedgerFigures::rangeOf(qint64 a, qint64 b) const
{
    const QList<Transaction>& txs = m_store.data().transactions;
    const auto first =
        std::partition_point(txs.cbegin(), txs.cend(), [b](const Transaction& tx) { return ms(tx.date) >= b; });
    const auto last = std::partition_point(first, txs.cend(), [a](const Transaction& tx) { return ms(tx.date) >= a; });
    return {first - txs.cbegin(), last - txs.cbegin()};
}

// Returns the cached month starting at startMs, summing it from its transactions if dirty. With no
// index and no months yet, indexAll runs first, so one read fills every month.
const LedgerFigures::Month& LedgerFigures::month(qint64 startMs)
{
    if (!m_indexed && m_months.empty())
        indexAll();
    // A start with no transactions gets an empty month, which stays cached.
    auto& slot = m_months[startMs];
    if (!slot) {
        slot = std::make_unique<Month>();
        slot->end = monthEnd(startMs);
    }
    if (!slot->dirty)
        return *slot;
    slot->clear();
    slot->dirty = false;
    ++m_monthsComputed;
    const AppData& data = m_store.data();
    const RateTable rates(data);
    const WalletIndex wallets(data, rates);
    slot->moves.assign(size_t(data.accounts.size()), 0.0);
    const auto [first, last] = rangeOf(startMs, slot->end);
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = data.transactions.at(i);
        addTo(tx, rates, slot->totals, &slot->categories);
        slot->addWallets(tx, wallets);
    }
    return *slot;
}

// Balance queries add every month's moves, so all months must be clean first. Returns false when
// duplicate ids keep the index from being built.
bool LedgerFigures::allMonths()
{
    if (!m_indexed)
        indexAll();
    if (!m_indexed)
        return false; // ids repeat: the months cannot be followed
    for (auto& [start, slot] : m_months) {
        if (slot->dirty)
            month(start);
    }
    return true;
}

// Splits [a, b) at month boundaries: spans covering a whole month are read from the cache, and the
// rest are summed directly. For example, 15 March to 10 May gives a partial March, a whole April
// and a partial May.
std::vector<LedgerFigures::Piece> LedgerFigures::piecesOf(qint64 a, qint64 b)
{
    std::vector<Piece> out;
    qint64 cursor = a;
    while (cursor < b) {
        const qint64 start = monthOf(cursor);
        const qint64 end = monthEnd(start);
        if (start == cursor && end <= b)
            out.push_back({true, start, end});
        else
            out.push_back({false, cursor, std::min(end, b)});
        cursor = std::min(end, b);
    }
    return out;
}

Totals LedgerFigures::totals(const QDateTime& from, const QDateTime& to)
{
    if (!usable())
        return PeriodFigures::totals(m_store.data(), from, to);
    Totals out;
    const RateTable rates(m_store.data());
    for (const Piece& p : piecesOf(ms(from), ms(to))) {
        if (p.wholeMonth) {
            const Totals& m = month(p.start).totals;
            out.income += m.income;
            out.expenses += m.expenses;
            continue;
        }
        Totals part;
        const auto [first, last] = rangeOf(p.start, p.end);
        // Partial pieces pass no category column, so only income and spending are summed.
        for (qsizetype i = first; i < last; ++i)
            addTo(m_store.data().transactions.at(i), rates, part, nullptr);
        out.income += part.income;
        out.expenses += part.expenses;
    }
    return out;
}

Totals LedgerFigures::totalsInMonthOf(const QDateTime& date)
{
    if (!usable())
        return PeriodFigures::totalsInMonthOf(m_store.data(), date);
    // The month containing date, read from the cache.
    return month(monthOf(ms(date))).totals;
}

QList<CategoryTotal> LedgerFigures::spendByCategory(const QDateTime& from, const QDateTime& to)
{
    if (!usable())
        return PeriodFigures::spendByCategory(m_store.data(), from, to);
    const std::vector<Piece> pieces = piecesOf(ms(from), ms(to));
    // A window of one whole month is that month's sums as they stand.
    if (pieces.size() == 1 && pieces.front().wholeMonth)
        return month(pieces.front().start).categories.sorted();
    CategoryColumn out;
    const RateTable rates(m_store.data());
    for (const Piece& p : pieces) {
        if (p.wholeMonth) {
            const CategoryColumn& m = month(p.start).categories;
            // Whole months are merged in their own first-appearance order; sorted ranks the
            // combined result.
            for (size_t i = 0; i < m.names.size(); ++i)
                out.add(m.names[i], m.sums[i]);
            continue;
        }
        CategoryColumn part;
        Totals ignored;
        const auto [first, last] = rangeOf(p.start, p.end);
        for (qsizetype i = first; i < last; ++i)
            addTo(m_store.data().transactions.at(i), rates, ignored, &part);
        for (size_t i = 0; i < part.names.size(); ++i)
            out.add(part.names[i], part.sums[i]);
    }
    return out.sorted();
}

QList<CategoryTotal> LedgerFigures::spendByCategoryInMonthOf(const QDateTime& date)
{
    // A month's own window is always a single whole piece, so this takes the one-month shortcut in
    // spendByCategory.
    return spendByCategory(monthStart(date, 0), monthStart(date, 1));
}

QList<MonthlyHistoryEntry> LedgerFigures::monthlyHistory(int months, const QDateTime& now)
{
    if (!usable())
        return PeriodFigures::monthlyHistory(m_store.data(), months, now);
    QList<MonthlyHistoryEntry> out;
    out.reserve(std::max(months, 0));
    // k counts down, so the list runs oldest first and its last entry is the month of now. A count
    // of zero or less gives an empty list.
    for (int k = months - 1; k >= 0; --k) {
        const QDateTime start = monthStart(now, -k);
        const Totals& t = month(ms(start)).totals;
        out.append({start, t.income, t.expenses});
    }
    return out;
}

double LedgerFigures::avgMonthlyIncome(const QDateTime& now)
{
    // A six-month history; the flag selects income here and expenses in avgMonthlyExpenses.
    return meanOfPositive(monthlyHistory(6, now), true);
}

double LedgerFigures::avgMonthlyExpenses(const QDateTime& now)
{
    return meanOfPositive(monthlyHistory(6, now), false);
}

QList<HistoryEntry> LedgerFigures::history(const QDateTime& from, CalendarUnit unit, const QDateTime& now)
{
    if (!usable())
        return PeriodFigures::history(m_store.data(), from, unit, now);
    const QList<QDateTime> starts = PeriodFigures::bucketStarts(from, unit, now);
    QList<HistoryEntry> out;
    if (starts.isEmpty())
        return out;
    out.reserve(starts.size());
    std::vector<qint64> boundaries;
    boundaries.reserve(size_t(starts.size()) + 1);
    for (const QDateTime& s : starts)
        boundaries.push_back(ms(s));
    // One extra boundary closes the last bucket, so n starts give n+1 boundaries.
    boundaries.push_back(ms(PeriodFigures::addUnits(starts.last(), unit, 1)));

    // Month buckets come from the cache only if every one starts and ends exactly on a recorded
    // month window.
    bool wholeMonths = unit == CalendarUnit::Month;
    for (size_t i = 0; wholeMonths && i + 1 < boundaries.size(); ++i)
        wholeMonths = monthOf(boundaries[i]) == boundaries[i] && monthEnd(boundaries[i]) == boundaries[i + 1];
    if (wholeMonths) {
        for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
            const Totals& t = month(boundaries[i]).totals;
            out.append({starts.at(qsizetype(i)), t.income, t.expenses});
        }
        return out;
    }
    // Days or weeks: only the window's own transactions are read, in list order.
    std::vector<Totals> sums(starts.size());
    const RateTable rates(m_store.data());
    // One range covers all buckets. bucketOf places each transaction, and a negative result is
    // skipped.
    const auto [first, last] = rangeOf(boundaries.front(), boundaries.back());
    for (qsizetype i = first; i < last; ++i) {
        const Transaction& tx = m_store.data().transactions.at(i);
        const int b = bucketOf(boundaries, ms(tx.date));
        if (b >= 0)
            addTo(tx, rates, sums[size_t(b)], nullptr);
    }
    for (qsizetype i = 0; i < starts.size(); ++i)
        out.append({starts.at(i), sums[size_t(i)].income, sums[size_t(i)].expenses});
    return out;
}

QList<CategorySeries> LedgerFigures::categorySeries(const QDateTime& from, CalendarUnit unit, int topN,
                                                    const QDateTime& now)
{
    if (!usable())
        return PeriodFigures::categorySeries(m_store.data(), from, unit, topN, now);
    QList<CategorySeries> out;
    if (topN <= 0)
        return out;
    // The keys are the topN categories by spending from `from` through the day after now.
    const QList<CategoryTotal> ranked = spendByCategory(from, dates::addDays(now, 1));
    const qsizetype keyCount = std::min<qsizetype>(topN, ranked.size());
    if (keyCount == 0)
        return out;
    for (qsizetype k = 0; k < keyCount; ++k)
        out.append({ranked.at(k).category, {}});
    const QList<QDateTime> starts = PeriodFigures::bucketStarts(from, unit, now);
    if (starts.isEmpty())
        return out;

    std::vector<qint64> boundaries;
    boundaries.reserve(size_t(starts.size()) + 1);
    for (const QDateTime& s : starts)
        boundaries.push_back(ms(s));
    boundaries.push_back(ms(PeriodFigures::addUnits(starts.last(), unit, 1)));
    const size_t buckets = size_t(starts.size());
    // sums is a flat keyCount-by-buckets grid, with key k and bucket b at k*buckets+b. For
    // example, 5 keys and 6 buckets give 30 cells, and key 2, bucket 4 is cell 16.
    std::vector<double> sums(size_t(keyCount) * buckets, 0.0);
    QHash<QString, int> keyOf;
    for (qsizetype k = 0; k < keyCount; ++k)
        keyOf.insert(ranked.at(k).category, int(k));

    bool wholeMonths = unit == CalendarUnit::Month;
    for (size_t i = 0; wholeMonths && i + 1 < boundaries.size(); ++i)
        wholeMonths = monthOf(boundaries[i]) == boundaries[i] && monthEnd(boundaries[i]) == boundaries[i + 1];
    if (wholeMonths) {
        for (size_t b = 0; b < buckets; ++b) {
            const CategoryColumn& m = month(boundaries[b]).categories;
            for (size_t i = 0; i < m.names.size(); ++i) {
                const auto it = keyOf.constFind(m.names[i]);
                if (it != keyOf.constEnd())
                    sums[size_t(*it) * buckets + b] = m.sums[i];
            }
        }
    } else {
        const RateTable rates(m_store.data());
        const auto [first, last] = rangeOf(boundaries.front(), boundaries.back());
        for (qsizetype i = first; i < last; ++i) {
            const Transaction& tx = m_store.data().transactions.at(i);
            // Only expenses carry category spending, as in addTo.
            if (tx.type != TxType::Expense)
                continue;
            const int b = bucketOf(boundaries, ms(tx.date));
            if (b < 0)
                continue;
            const double rate = rates(tx.currency);
            forEachCategoryShare(tx, [&](const QString& category, const QString&, double amount) {
                const auto it = keyOf.constFind(category);
                if (it != keyOf.constEnd())
                    sums[size_t(*it) * buckets + size_t(b)] += amount * rate;
            });
        }
    }
    for (qsizetype k = 0; k < keyCount; ++k) {
        QList<SeriesPoint>& points = out[k].value;
        points.reserve(starts.size());
        for (size_t i = 0; i < buckets; ++i)
            points.append({starts.at(qsizetype(i)), sums[size_t(k) * buckets + i]});
    }
    return out;
}

reports::YearOverYear LedgerFigures::yearOverYear(const QDateTime& now)
{
    if (!usable())
        return reports::yearOverYear(m_store.data(), now);
    // Two 12-month windows back from now. change is the relative difference, or 0 when the prior
    // year had no spending; for example, 1200 against 1000 gives 0.2.
    const QDateTime yearAgo = dates::addMonths(now, -12);
    reports::YearOverYear out;
    out.lastYear = totals(yearAgo, now).expenses;
    out.priorYear = totals(dates::addMonths(now, -24), yearAgo).expenses;
    out.change = out.priorYear > 0 ? (out.lastYear - out.priorYear) / out.priorYear : 0;
    return out;
}

reports::ReportContentFigures LedgerFigures::reportContentFigures(reports::ReportRange range, const QDateTime& now)
{
    if (!usable())
        return reports::reportContentFigures(m_store.data(), range, now);
    reports::ReportContentFigures out;
    out.range = range;
    out.unit = reports::bucketUnit(range);
    const QList<MonthlyHistoryEntry> months = monthlyHistory(6, now);
    // monthlyHistory(6) has six entries, the last being the month of now.
    const MonthlyHistoryEntry& current = months.constLast();
    out.thisMonth = Totals{current.income, current.expenses};
    out.avgSpend = meanOfPositive(months, false);
    // avgSave is mean income less mean spending over the same six months.
    out.avgSave = meanOfPositive(months, true) - out.avgSpend;
    out.month = reports::monthWindow(now);
    const QDateTime start = reports::rangeStart(range, now);
    out.history = history(start, out.unit, now);
    out.categories = categorySeries(start, out.unit, 5, now);
    out.yoy = yearOverYear(now);
    return out;
}

QList<reports::DetectedSub> LedgerFigures::detectSubscriptions()
{
    if (!usable())
        return reports::detectSubscriptions(m_store.data());
    // Built on first use and then kept up to date by apply. If rebuilding leaves it unbuilt,
    // detection runs over the whole document.
    if (!m_subscriptions.isBuilt())
        m_subscriptions.rebuild(m_store.data());
    if (!m_subscriptions.isBuilt())
        return reports::detectSubscriptions(m_store.data());
    return m_subscriptions.detected(m_store.data());
}

QList<double> LedgerFigures::currentBalances()
{
    const AppData& data = m_store.data();
    if (!usable() || !allMonths())
        return Balances::currentBalances(data);
    // Each wallet's opening balance plus its moves in every cached month; usable has made sure
    // move indices match the account list.
    QList<double> out;
    out.reserve(data.accounts.size());
    for (const Account& a : data.accounts)
        out.append(a.openingBalance);
    // Newest month first, as the list runs.
    for (auto it = m_months.crbegin(); it != m_months.crend(); ++it) {
        const std::vector<double>& moves = it->second->moves;
        for (size_t w = 0; w < moves.size() && w < size_t(out.size()); ++w)
            out[qsizetype(w)] += moves[w];
    }
    return out;
}

QList<NetWorthPoint> LedgerFigures::netWorthHistory(int months, const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !allMonths())
        return Balances::netWorthHistory(data, months, now);
    QList<NetWorthPoint> out;
    if (months <= 0)
        return out;
    std::vector<qint64> boundaries;
    for (int k = months - 1; k >= 0; --k) {
        out.append({monthStart(now, -k), 0.0});
        // boundaries[k] is the exclusive end of the k-th month shown, oldest first.
        boundaries.push_back(ms(monthStart(now, -k + 1)));
    }
    const size_t wallets = size_t(data.accounts.size());
    std::vector<bool> included(wallets, false);
    bool any = false;
    for (size_t w = 0; w < wallets; ++w) {
        included[w] = includedInNetWorth(data.accounts.at(qsizetype(w)));
        any = any || included[w];
    }
    // With no wallet counted, every point stays at 0.
    if (!any)
        return out;
    const size_t stride = size_t(months) + 1;
    std::vector<double> deltas(wallets * stride, 0.0);
    for (auto it = m_months.crbegin(); it != m_months.crend(); ++it) {
        // A month lies wholly before one boundary: its transactions all count from the same point.
        const size_t j = size_t(std::upper_bound(boundaries.begin(), boundaries.end(), it->first) - boundaries.begin());
        if (j >= size_t(months))
            continue;
        const std::vector<double>& moves = it->second->moves;
        for (size_t w = 0; w < moves.size() && w < wallets; ++w) {
            if (included[w])
                deltas[w * stride + j] += moves[w];
        }
    }
    const RateTable rates(data);
    const std::vector<double> netWorth = netWorthByMonth(data, included, deltas, stride, months, rates);
    for (int j = 0; j < months; ++j)
        out[j].value = netWorth[size_t(j)];
    return out;
}

WalletsOverview LedgerFigures::walletsOverview(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !allMonths())
        return WalletFigures::overview(data, now);
    // Wallet name counts and unlinked counts are summed over all months, which allMonths has made
    // clean.
    QHash<QUuid, int> named;
    int unlinked = 0;
    for (const auto& [start, month] : m_months) {
        for (const auto& [id, count] : month->named)
            named[id] += count;
        unlinked += month->unlinked;
    }
    const QList<double> balances = currentBalances();
    return WalletFigures::overview(data, balances, WalletSummary::accountSummary(data, balances, named, unlinked),
                                   netWorthHistory(WalletFigures::kHistoryMonths, now));
}

DashboardOverview LedgerFigures::dashboardOverview(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !allMonths())
        return DashboardFigures::overview(data, now);
    // The budgets' passes over their months read only those months.
    const NewestFirstScope newestFirst(data.transactions);
    return DashboardFigures::overview(data, now, monthlyHistory(DashboardFigures::kHistoryMonths, now),
                                      currentBalances(), netWorthHistory(DashboardFigures::kHistoryMonths, now));
}

QList<Anomaly> LedgerFigures::anomalies(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable())
        return Anomalies::anomalies(data, now);
    const NewestFirstScope newestFirst(data.transactions);
    return Anomalies::anomalies(data, now);
}

} // namespace kv

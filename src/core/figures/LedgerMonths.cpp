/*
 * Keeps Month sums keyed by month start, plus an index of which month each transaction id is in,
 * so a change marks stale only the months its transactions left or entered. indexAll walks the
 * newest-first list once, creating a slot per month and summing it; after that, month() sums one
 * stale month again from its stretch of the list, found by NewestFirstScope::rangeIn. Month bounds
 * met are cached in m_monthBounds, so monthOf and monthEnd reuse them. A repeated id turns
 * indexing off, after which a change can only mark every month stale.
 */
#include "core/figures/LedgerMonths.h"

#include <algorithm>

namespace kv {

using namespace finance_detail;

void LedgerMonths::Month::clear()
{
    totals = {};
    categories = {};
    subcategories.clear();
    moves.clear();
    named.clear();
    unlinked = 0;
}

void LedgerMonths::Month::add(const Transaction& tx, const RateTable& rates, const WalletIndex& wallets)
{
    addToTotals(tx, rates, totals, &categories);
    if (tx.type == TxType::Expense) {
        // The same products, in the same order, as the category sums and the budgets' own pass.
        double rate = 0;
        // The rate is looked up lazily, once per transaction, and only if some share has a
        // subcategory.
        bool rateKnown = false;
        forEachCategoryShare(tx, [&](const QString& category, const QString& subcategory, double amount) {
            if (subcategory.isEmpty())
                return;
            if (!rateKnown) {
                rate = rates(tx.currency);
                rateKnown = true;
            }
            // subcategories mirrors the category indices and grows to reach this one: c = 3 with
            // size 2 resizes to 4.
            const size_t c = size_t(categories.names.find(category));
            if (c >= subcategories.size())
                subcategories.resize(c + 1);
            subcategories[c].add(subcategory, amount * rate);
        });
    }
    // moves was sized to the account count by startSumming, so each wallet index w has a slot.
    forEachMove(wallets, tx, [&](int w, double delta) { moves[size_t(w)] += delta; });
    countWalletMentions(tx, named, unlinked);
}

// An empty subcategory means the whole category total. An unknown category or subcategory, or an
// index past the vectors, gives 0.
double LedgerMonths::Month::spent(const QString& category, const QString& subcategory) const
{
    const int c = categories.names.find(category);
    if (c < 0)
        return 0;
    if (subcategory.isEmpty())
        return size_t(c) < categories.totals.size() ? categories.totals[size_t(c)] : 0.0;
    if (size_t(c) >= subcategories.size())
        return 0;
    const CategorySums& subs = subcategories[size_t(c)];
    const int s = subs.names.find(subcategory);
    return s < 0 || size_t(s) >= subs.totals.size() ? 0.0 : subs.totals[size_t(s)];
}

void LedgerMonths::forgetSums()
{
    // Every slot stays; only its sums are marked stale.
    for (auto& [start, month] : m_months)
        month->dirty = true;
}

void LedgerMonths::forgetEverything()
{
    m_months.clear();
    m_monthOfId.clear();
    m_indexed = false;
}

void LedgerMonths::apply(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived)
{
    // Without the index there is no telling which months the ids were in, so every month is marked
    // stale. Months that arrivals enter fresh get a slot when read.
    if (!m_indexed) {
        forgetSums();
        return;
    }
    for (const QUuid& id : gone) {
        // take removes the id, so a changed id's old month is marked stale and the id is free to
        // be entered again below.
        if (const std::optional<qint64> was = m_monthOfId.take(id))
            markDirty(*was);
    }
    for (const Transaction* tx : arrived) {
        const qint64 start = monthOf(ms(tx->date));
        // A second transaction under one id: the index can no longer say where each one was.
        if (!m_monthOfId.emplace(tx->id, start)) {
            m_monthOfId.clear();
            m_indexed = false;
            forgetSums();
            return;
        }
        markDirty(start);
    }
}

LedgerMonths::Month& LedgerMonths::slot(qint64 startMs)
{
    // A new slot starts stale (Month::dirty defaults to true), and its end is worked out once
    // here.
    auto& slot = m_months[startMs];
    if (!slot) {
        slot = std::make_unique<Month>();
        slot->end = monthEnd(startMs);
    }
    return *slot;
}

void LedgerMonths::startSumming(Month& month, const AppData& data)
{
    month.clear();
    // Moves start at zero for each wallet, and m_computed counts each month summed.
    month.moves.assign(size_t(data.accounts.size()), 0.0);
    month.dirty = false;
    ++m_computed;
}

void LedgerMonths::markDirty(qint64 startMs)
{
    slot(startMs).dirty = true;
}

qint64 LedgerMonths::monthOf(qint64 t)
{
    // A linear scan over the months met; a month not met yet is worked out once and remembered.
    for (const auto& [start, end] : m_monthBounds) {
        if (t >= start && t < end)
            return start;
    }
    const MsWindow w = monthWindowMs(QDateTime::fromMSecsSinceEpoch(t));
    m_monthBounds.emplace_back(w.start, w.end);
    return w.start;
}

qint64 LedgerMonths::monthEnd(qint64 startMs)
{
    for (const auto& [start, end] : m_monthBounds) {
        if (start == startMs)
            return end;
    }
    const qint64 end = ms(monthStart(QDateTime::fromMSecsSinceEpoch(startMs), 1));
    m_monthBounds.emplace_back(startMs, end);
    return end;
}

void LedgerMonths::indexAll(const AppData& data)
{
    forgetEverything();
    const RateTable rates(data);
    const WalletIndex wallets(data, rates);
    m_monthOfId.reserve(size_t(data.transactions.size()));
    bool unique = true;
    Month* current = nullptr;
    qint64 currentStart = 0;
    for (const Transaction& tx : data.transactions) {
        const qint64 t = ms(tx.date);
        // In a newest-first list consecutive transactions share a month, so the slot is looked up
        // again only on leaving it. A month is cleared only on first entry, because a fresh slot
        // is stale; coming back to it keeps adding.
        if (!current || t < currentStart || t >= current->end) {
            currentStart = monthOf(t);
            current = &slot(currentStart);
            if (current->dirty)
                startSumming(*current, data);
        }
        current->add(tx, rates, wallets);
        // After the first repeated id the index stops growing and is cleared below, but the month
        // sums made in this pass are kept.
        if (unique)
            unique = m_monthOfId.emplace(tx.id, currentStart);
    }
    m_indexed = unique;
    if (!unique)
        m_monthOfId.clear();
}

const LedgerMonths::Month& LedgerMonths::month(const AppData& data, qint64 startMs)
{
    // The first read with nothing known sums every month in one pass. With months kept but no
    // index, after a repeated id, only this month is summed.
    if (!m_indexed && m_months.empty())
        indexAll(data);
    Month& month = slot(startMs);
    if (!month.dirty)
        return month;
    startSumming(month, data);
    const RateTable rates(data);
    const WalletIndex wallets(data, rates);
    const auto [first, last] = NewestFirstScope::rangeIn(data.transactions, startMs, month.end);
    for (qsizetype i = first; i < last; ++i)
        month.add(data.transactions.at(i), rates, wallets);
    return month;
}

qsizetype LedgerMonths::dirtyCount() const
{
    return std::count_if(m_months.cbegin(), m_months.cend(), [](const auto& month) { return month.second->dirty; });
}

bool LedgerMonths::allMonths(const AppData& data)
{
    // Indexing fails when ids repeat; otherwise each stale month is summed from its own stretch of
    // the list.
    if (!m_indexed)
        indexAll(data);
    if (!m_indexed)
        return false;
    for (auto& [start, month] : m_months) {
        if (month->dirty)
            this->month(data, start);
    }
    return true;
}

// Example: [Jan 15, Mar 10) gives {partial, Jan 15, Feb 1}, {whole, Feb 1, Mar 1}, {partial, Mar
// 1, Mar 10}. When a ≥ b the list is empty.
std::vector<LedgerMonths::Piece> LedgerMonths::piecesOf(qint64 a, qint64 b)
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

// Each boundary must be a month start and the next boundary its month's end. Fewer than two
// boundaries gives true.
bool LedgerMonths::wholeMonths(const std::vector<qint64>& boundaries)
{
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        if (monthOf(boundaries[i]) != boundaries[i] || monthEnd(boundaries[i]) != boundaries[i + 1])
            return false;
    }
    return true;
}

} // namespace kv

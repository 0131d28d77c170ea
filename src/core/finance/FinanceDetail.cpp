/*
 * Provides the shared machinery the finance figures run on. A thread-local marker lets scans over
 * a newest-first transaction list cut it down to a time window. A rate lookup is keyed by packed
 * currency codes, and a small index maps strings to dense ids. Several accumulators (net-worth
 * history, category sums and series, budget spending) size flat arrays up front and are then
 * filled and read row by row. Instants are compared as milliseconds, and months are bounded by the
 * local month starts from monthStart.
 */
#include "core/finance/FinanceDetail.h"

#include "core/model/DateHelpers.h"

namespace kv::finance_detail {

namespace {

// Only NewestFirstScope sets this. Because it is per thread, a scope on one thread cannot make
// another thread's scans skip transactions.
thread_local const TransactionList* newestFirstList = nullptr;

} // namespace

NewestFirstScope::NewestFirstScope(const TransactionList& list)
    : m_previous(newestFirstList)
{
    // The outer list is kept in m_previous, so nested scopes unwind in reverse order.
    newestFirstList = &list;
}

NewestFirstScope::~NewestFirstScope()
{
    newestFirstList = m_previous;
}

std::pair<qsizetype, qsizetype> NewestFirstScope::window(const TransactionList& list, qint64 from, qint64 to)
{
    // Any list other than the one marked by the innermost scope is scanned whole, since its order
    // is not known.
    if (newestFirstList != &list)
        return {0, list.size()};
    return rangeIn(list, from, to);
}

std::pair<qsizetype, qsizetype> NewestFirstScope::rangeIn(const TransactionList& list, qint64 from, qint64 to)
{
    // This assumes the list is newest first. For example, dates 50, 40, 30, 20 with from 25 and to
    // 45 give first = 1 (40 is below 45) and last = 3 (20 is below 25). That selects 40 and 30,
    // that is, from ≤ date < to.
    const auto first =
        std::partition_point(list.cbegin(), list.cend(), [to](const Transaction& tx) { return ms(tx.date) >= to; });
    const auto last =
        std::partition_point(first, list.cend(), [from](const Transaction& tx) { return ms(tx.date) >= from; });
    return {first - list.cbegin(), last - list.cbegin()};
}

quint64 RateTable::pack(const QString& code)
{
    // Codes of up to three UTF-16 units fit in the low 48 bits beside a length tag in the top
    // bits. Codes of four or more units take the map path in operator().
    if (code.size() > 4)
        return kUnpackable;
    quint64 v = quint64(code.size()) << 60; // keeps "A" and "A\0" apart
    for (qsizetype i = 0; i < code.size(); ++i)
        v |= quint64(code.at(i).unicode()) << (16 * i);
    // Four units fill all 64 bits; such a code can collide with the length tag, so it is not packed.
    return code.size() == 4 ? kUnpackable : v;
}

RateTable::RateTable(const AppData& data)
    : m_base(data.settings.baseCurrency)
    , m_basePacked(pack(data.settings.baseCurrency))
    , m_all(&data.fxRates)
{
    // Only packable codes enter the vector; the rest are looked up through m_all. m_all points at
    // data.fxRates, so the table must not outlive data.
    for (auto it = data.fxRates.constBegin(); it != data.fxRates.constEnd(); ++it) {
        const quint64 k = pack(it.key());
        if (k != kUnpackable)
            m_packed.emplace_back(k, it.value());
    }
}

double RateTable::operator()(const QString& code) const
{
    const quint64 k = pack(code);
    // Both paths answer 1.0 for the base currency and for a code with no stored rate, so amounts
    // in such a currency are counted unconverted.
    if (k == kUnpackable) {
        if (code == m_base)
            return 1.0;
        const auto it = m_all->constFind(code);
        return it == m_all->constEnd() ? 1.0 : it.value();
    }
    if (k == m_basePacked)
        return 1.0;
    for (const auto& [key, value] : m_packed) {
        if (key == k)
            return value;
    }
    return 1.0;
}

// The slot count starts at 64 and only ever doubles, so it stays a power of two and size - 1 works
// as a mask.
StringIndex::StringIndex()
    : m_slots(64, -1)
{
}

quint64 StringIndex::hashOf(const QString& text)
{
    quint64 h = 1469598103934665603ull; // FNV-1a
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

int StringIndex::slotOf(const QString& text, quint64 hash) const
{
    const size_t mask = m_slots.size() - 1;
    // Folding in the high bits spreads hashes whose low bits agree. Probing is linear, and intern
    // keeps the table at most half full, so an empty slot always ends the loop.
    size_t slot = size_t(hash ^ (hash >> 29)) & mask;
    while (true) {
        const int id = m_slots[slot];
        if (id < 0 || (m_hashes[size_t(id)] == hash && m_keys[size_t(id)] == text))
            return int(slot);
        slot = (slot + 1) & mask;
    }
}

int StringIndex::find(const QString& text) const
{
    return m_slots[size_t(slotOf(text, hashOf(text)))];
}

int StringIndex::intern(const QString& text)
{
    const quint64 hash = hashOf(text);
    const int slot = slotOf(text, hash);
    if (m_slots[size_t(slot)] >= 0)
        return m_slots[size_t(slot)];
    const int id = int(m_keys.size());
    m_keys.push_back(text);
    m_hashes.push_back(hash);
    m_slots[size_t(slot)] = id;
    // The table grows once more than half the slots are used. With 64 slots, the 33rd key doubles
    // it to 128.
    if (m_keys.size() * 2 > m_slots.size())
        grow();
    return id;
}

void StringIndex::grow()
{
    std::vector<int> table(m_slots.size() * 2, -1);
    const size_t mask = table.size() - 1;
    for (size_t id = 0; id < m_keys.size(); ++id) {
        size_t slot = size_t(m_hashes[id] ^ (m_hashes[id] >> 29)) & mask;
        while (table[slot] >= 0)
            slot = (slot + 1) & mask;
        table[slot] = int(id);
    }
    m_slots.swap(table);
}

QDateTime monthStart(const QDateTime& instant, int offset)
{
    const QDate d = dates::localDate(instant);
    // The offset is added to the first of the local month, so -1 from any day in March gives 1
    // February at local midnight.
    return dates::startOfDay(QDate(d.year(), d.month(), 1).addMonths(offset));
}

NetWorthHistory::NetWorthHistory(const AppData& data, int months, const QDateTime& now)
    : m_data(data)
    , m_months(size_t(std::max(months, 0)))
    , m_stride(m_months + 1)
{
    m_points.reserve(qsizetype(m_months));
    m_boundaries.reserve(m_months);
    // Point j is the start of the month (months - 1 - j) before now's month, and boundary j is the
    // start of the month after it. For months = 6, the last point is this month and its boundary
    // is next month's start.
    for (int k = months - 1; k >= 0; --k) {
        m_points.append({monthStart(now, -k), 0.0});
        m_boundaries.push_back(ms(monthStart(now, -k + 1)));
    }
    m_included.assign(size_t(data.accounts.size()), false);
    for (qsizetype w = 0; w < data.accounts.size(); ++w) {
        m_included[size_t(w)] = includedInNetWorth(data.accounts.at(w));
        m_any = m_any || m_included[size_t(w)];
    }
    // When no account is included, the delta table stays empty and points() returns all zeros.
    if (m_any)
        m_deltas.assign(m_included.size() * m_stride, 0.0);
}

QList<NetWorthPoint> NetWorthHistory::points(const RateTable& rates) const
{
    QList<NetWorthPoint> out = m_points;
    if (!m_any)
        return out;
    for (qsizetype w = 0; w < m_data.accounts.size(); ++w) {
        if (!m_included[size_t(w)])
            continue;
        const Account& a = m_data.accounts.at(w);
        const double r = rates(a.currency);
        double balance = a.openingBalance;
        for (size_t j = 0; j < m_months; ++j) {
            // Deltas add up month by month. An opening balance of 100 with deltas 20 and -5 gives
            // 120, then 115. Each month's balance uses the same rate from the given table.
            balance += m_deltas[size_t(w) * m_stride + j];
            const double v = balance * r;
            // A liability subtracts its absolute value, whatever the sign of its balance.
            out[qsizetype(j)].value += isLiability(a.type) ? -std::abs(v) : v;
        }
    }
    return out;
}

std::vector<qint64> boundariesOf(const QList<QDateTime>& starts, const QDateTime& lastEnd)
{
    std::vector<qint64> b;
    b.reserve(size_t(starts.size()) + 1);
    for (const QDateTime& s : starts)
        b.push_back(ms(s));
    b.push_back(ms(lastEnd));
    return b;
}

QList<HistoryEntry> historyEntries(const QList<QDateTime>& starts, const std::vector<Totals>& totals)
{
    QList<HistoryEntry> out;
    out.reserve(starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i)
        out.append({starts.at(i), totals[size_t(i)].income, totals[size_t(i)].expenses});
    return out;
}

QList<CategoryTotal> CategorySums::sorted() const
{
    QList<CategoryTotal> out;
    out.reserve(names.size());
    for (int id = 0; id < names.size(); ++id)
        out.append({names.key(id), totals[size_t(id)]});
    // Highest total comes first, and equal totals are ordered by category name, so the result does
    // not depend on insertion order.
    std::sort(out.begin(), out.end(), [](const CategoryTotal& a, const CategoryTotal& b) {
        if (a.total != b.total)
            return a.total > b.total;
        return a.category < b.category;
    });
    return out;
}

CategorySeriesSums::CategorySeriesSums(const QList<CategoryTotal>& ranked, qsizetype keys,
                                       const QList<QDateTime>& starts)
    : m_starts(starts)
{
    // Only the first `keys` ranked categories get series. Their ids follow rank order, so series()
    // lists them ranked.
    for (qsizetype k = 0; k < keys && k < ranked.size(); ++k)
        m_keys.intern(ranked.at(k).category);
    // One row of bucket sums per category, laid out row-major: category k, bucket i sits at k ×
    // buckets + i.
    m_sums.assign(size_t(m_keys.size()) * size_t(starts.size()), 0.0);
}

QList<CategorySeries> CategorySeriesSums::series() const
{
    QList<CategorySeries> out;
    out.reserve(m_keys.size());
    const size_t buckets = size_t(m_starts.size());
    for (int k = 0; k < m_keys.size(); ++k) {
        QList<SeriesPoint> points;
        points.reserve(m_starts.size());
        for (size_t i = 0; i < buckets; ++i)
            points.append({m_starts.at(qsizetype(i)), m_sums[size_t(k) * buckets + i]});
        out.append({m_keys.key(k), points});
    }
    return out;
}

double meanOfPositive(const QList<MonthlyHistoryEntry>& history, bool income)
{
    double sum = 0;
    int n = 0;
    for (const MonthlyHistoryEntry& e : history) {
        const double v = income ? e.income : e.expenses;
        // Months with nothing are left out of the mean, so incomes 0, 300 and 500 average to 400,
        // not about 267.
        if (v > 0) {
            sum += v;
            ++n;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

MsWindow monthWindowMs(const QDateTime& instant)
{
    return {ms(monthStart(instant, 0)), ms(monthStart(instant, 1))};
}

namespace {

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The folded form of a UTF-16 unit as seen by an ASCII needle: non-ASCII units that fold into ASCII
// (KELVIN SIGN, LATIN SMALL LETTER LONG S) are folded, everything else outside ASCII never matches.
inline char16_t foldForAscii(char16_t c)
{
    if (c < 0x80)
        return asciiLower(c);
    // A surrogate half can never equal a unit of an ASCII needle, so it maps to 0xFFFF, which no
    // folded ASCII unit equals.
    if (QChar::isSurrogate(c))
        return 0xFFFF;
    const char16_t f = char16_t(QChar::toCaseFolded(char32_t(c)));
    return f < 0x80 ? f : char16_t(0xFFFF);
}

} // namespace

CiMatcher::CiMatcher(const QString& needle)
    : m_needle(needle)
    , m_matcher(needle, Qt::CaseInsensitive)
{
    m_folded.reserve(needle.size());
    // A single non-ASCII needle unit sends every search to QStringMatcher. m_folded is then left
    // partial and is not read.
    for (QChar c : needle) {
        if (c.unicode() >= 0x80) {
            m_ascii = false;
            break;
        }
        m_folded.append(QChar(asciiLower(c.unicode())));
    }
}

bool CiMatcher::in(const QString& haystack) const
{
    const qsizetype n = m_folded.size();
    if (!m_ascii)
        return m_matcher.indexIn(haystack) >= 0;
    if (n == 0)
        return true;
    const qsizetype len = haystack.size();
    if (len < n)
        return false;
    const char16_t* h = reinterpret_cast<const char16_t*>(haystack.constData());
    const char16_t* p = reinterpret_cast<const char16_t*>(m_folded.constData());
    const char16_t first = p[0];
    // The scan is anchored on the folded first unit. Each candidate is then compared unit by unit,
    // folding only the haystack side.
    for (qsizetype i = 0; i + n <= len; ++i) {
        if (foldForAscii(h[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < n && foldForAscii(h[i + j]) == p[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool CiMatcher::inAny(const QList<QString>& haystacks) const
{
    for (const QString& h : haystacks) {
        if (in(h))
            return true;
    }
    return false;
}

namespace {

} // namespace

BudgetSpend::BudgetSpend(const AppData& data, const QList<Budget>& budgets, const RateTable& rates,
                         const QDateTime& anchor, int firstOffset, int count)
    : m_months(std::max(count, 0))
    , m_sums(size_t(budgets.size()) * size_t(m_months), 0.0)
{
    // With no months or no budgets, the sums stay empty or zero and nothing is scanned.
    if (m_months == 0 || budgets.isEmpty())
        return;
    std::vector<qint64> boundaries;
    // This builds count + 1 boundaries from firstOffset. With the anchor in May, firstOffset -2
    // and count 3, they are the starts of March, April, May and June.
    for (int i = 0; i <= m_months; ++i)
        boundaries.push_back(ms(monthStart(anchor, firstOffset + i)));

    // Budgets by category, so each expense line costs one lookup.
    StringIndex categories;
    std::vector<std::vector<int>> budgetsOf;
    for (qsizetype b = 0; b < budgets.size(); ++b) {
        const int c = categories.intern(budgets.at(b).category);
        if (size_t(c) >= budgetsOf.size())
            budgetsOf.resize(size_t(c) + 1);
        budgetsOf[size_t(c)].push_back(int(b));
    }
    auto add = [&](const QString& category, const QString& subcategory, int month, double v) {
        const int c = categories.find(category);
        if (c < 0)
            return;
        for (int b : budgetsOf[size_t(c)]) {
            const QString& sub = budgets.at(b).subcategory;
            // A budget with an empty subcategory takes every expense share of its category.
            // Several budgets on one category each receive the same share.
            if (sub.isEmpty() || sub == subcategory)
                m_sums[size_t(b) * size_t(m_months) + size_t(month)] += v;
        }
    };
    forEachExpenseShareInBuckets(data, boundaries, rates,
                                 [&](int month, const QString& category, const QString& subcategory, double v) {
                                     add(category, subcategory, month, v);
                                 });
}

double BudgetSpend::spent(int budget, int month) const
{
    if (month < 0 || month >= m_months)
        return 0;
    const size_t i = size_t(budget) * size_t(m_months) + size_t(month);
    return i < m_sums.size() ? m_sums[i] : 0.0;
}

} // namespace kv::finance_detail

/*
 * Answers read-only queries over the stored records. duplicateFlags sorts the stored transactions
 * by instant once and, for each import candidate, binary-searches to its local day and compares
 * only that day's records, asking the caller's cancel callback as it goes. search runs one matcher
 * over every record kind and builds display hits; contactSuggestions and knownMerchants are
 * simpler scans over contacts and payees.
 */
#include "core/finance/Search.h"

#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"
#include "core/model/Graphemes.h"
#include "core/model/TextTrim.h"

#include <QSet>

#include <algorithm>

namespace kv {

using namespace finance_detail;

namespace {

// A blank payee on either side counts as overlap, so it matches on type, day and amount alone;
// otherwise containment either way ignoring case, so "Amazon" overlaps "AMAZON MKTP".
bool payeesOverlap(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return true;
    return a.contains(b, Qt::CaseInsensitive) || b.contains(a, Qt::CaseInsensitive);
}

QString dayText(const QDateTime& instant)
{
    return dates::localDate(instant).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QList<bool> Search::duplicateFlags(const AppData& data, const QList<Transaction>& candidates,
                                   const std::function<bool()>& cancelled)
{
    QList<bool> flags(candidates.size(), false);
    if (candidates.isEmpty() || data.transactions.isEmpty())
        return flags;

    // Stored transactions ordered by instant, so each candidate only looks at its own local day.
    std::vector<std::pair<qint64, qsizetype>> byTime;
    byTime.reserve(size_t(data.transactions.size()));
    // Each entry pairs the instant's key with its index in data.transactions; sorting the pairs
    // orders equal instants by index.
    for (qsizetype i = 0; i < data.transactions.size(); ++i)
        byTime.emplace_back(ms(data.transactions.at(i).date), i);
    std::sort(byTime.begin(), byTime.end());

    const RateTable rates(data);
    // Counted over candidates and the stored ones each meets, so a day holding thousands is looked
    // at as often as thousands of candidates are.
    constexpr qint64 kCheckEvery = 4096;
    qint64 steps = 0;
    // Every call counts, over candidates and inner comparisons alike, but only each 4096th asks
    // the callback; with no callback the work never stops early.
    const auto stop = [&] { return ++steps % kCheckEvery == 0 && cancelled && cancelled(); };
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        // flags.first(c) keeps the flags of candidates 0 to c-1, the ones finished before the
        // stop.
        if (stop())
            return flags.first(c);
        const Transaction& cand = candidates.at(c);
        const QDate day = dates::localDate(cand.date);
        // The candidate's local day as a half-open span [from, to).
        const qint64 from = ms(dates::startOfDay(day));
        const qint64 to = ms(dates::startOfDay(day.addDays(1)));
        const double amount = cand.amount * rates(cand.currency);
        // Index -1 sorts before every real index, so this lands on the first stored entry at or
        // after from.
        auto it = std::lower_bound(byTime.begin(), byTime.end(), std::make_pair(from, qsizetype(-1)));
        for (; it != byTime.end() && it->first < to; ++it) {
            if (stop())
                return flags.first(c);
            const Transaction& tx = data.transactions.at(it->second);
            if (tx.type != cand.type)
                continue;
            // Both sides are in the base currency; the negated test also rejects a NaN difference.
            if (!(std::abs(tx.amount * rates(tx.currency) - amount) < 0.01))
                continue;
            if (payeesOverlap(tx.payee, cand.payee)) {
                flags[c] = true;
                break;
            }
        }
    }
    return flags;
}

QList<SearchHit> Search::search(const AppData& data, const QString& query)
{
    QList<SearchHit> hits;
    // Two characters as the user sees them, once trimmed: the store's own rule (the search window
    // counts the text as typed, before it asks).
    const QString q = trimSpacesAndTabs(query);
    if (graphemeCount(q, 2) < 2)
        return hits;
    const CiMatcher m(q);
    const QString base = money::baseSymbol(data);
    // Each hit gets its own QUuid::createUuid id, so a hit's id says nothing about which record it
    // came from.
    auto hit = [&](const char* kind, QString title, QString subtitle, Section section) {
        hits.append({QUuid::createUuid(), QString::fromLatin1(kind), std::move(title), std::move(subtitle), section});
    };

    for (const Transaction& tx : data.transactions) {
        if (!(m.in(tx.payee) || m.in(tx.category) || m.in(tx.subcategory) || m.in(tx.note) || m.inAny(tx.tags) ||
              m.inAny(tx.companions)))
            continue;
        // The title falls back to the category when the payee is empty; the amount is shown in the
        // transaction's own currency, not converted.
        hit("Transaction",
            (tx.payee.isEmpty() ? tx.category : tx.payee) + QStringLiteral(" \u2014 ") +
                money::format(tx.amount, Currencies::symbol(tx.currency)),
            dayText(tx.date) + QStringLiteral(" \u00B7 ") + tx.category, Section::Transactions);
        // Checked after the append, so the scan stops with 41 transaction hits.
        if (hits.size() > kTransactionHitCap)
            break;
    }
    for (const Budget& b : data.budgets) {
        if (!(m.in(b.category) || m.in(b.subcategory) || m.in(b.note)))
            continue;
        hit("Budget", b.subcategory.isEmpty() ? b.category : b.category + QStringLiteral(" \u203A ") + b.subcategory,
            money::format(b.monthlyLimit, base) + QStringLiteral("/mo"), Section::Budgets);
    }
    // Debts are the only hits whose amount is converted: remaining is shown in the base currency,
    // while wishlist items, goals and accounts keep their own.
    const RateTable rates(data);
    for (const Debt& d : data.debts) {
        if (!(m.in(d.title) || m.in(d.counterparty)))
            continue;
        hit("Debt", d.title.isEmpty() ? d.counterparty : d.title,
            toString(d.kind) + QStringLiteral(" \u00B7 ") + money::format(d.remaining() * rates(d.currency), base),
            Section::Debts);
    }
    for (const WishlistItem& w : data.wishlist) {
        if (!(m.in(w.name) || m.in(w.note)))
            continue;
        hit("Wishlist", w.name, money::format(w.price, Currencies::symbol(w.currency)), Section::Wishlist);
    }
    for (const SavingsGoal& g : data.goals) {
        if (!m.in(g.name))
            continue;
        const QString symbol = Currencies::symbol(g.currency);
        hit("Goal", g.name, money::format(g.saved, symbol) + QStringLiteral(" / ") + money::format(g.target, symbol),
            Section::Goals);
    }
    for (const Account& a : data.accounts) {
        // Archived accounts never appear; the account type's text is searched alongside the name.
        if (a.archived || !(m.in(a.name) || m.in(toString(a.type))))
            continue;
        hit("Account", a.name, money::format(a.openingBalance, Currencies::symbol(a.currency)), Section::Accounts);
    }
    for (const Contact& c : data.contacts) {
        if (!m.in(c.name))
            continue;
        hit("Contact", c.name, c.email, Section::Contacts);
        // Only the contact loop reads the total cap; the sections before it add all their matches.
        if (hits.size() > kTotalHitCap)
            break;
    }
    return hits;
}

QList<Contact> Search::contactSuggestions(const AppData& data, const QString& query, int limit)
{
    QList<Contact> out;
    if (limit <= 0)
        return out;
    const QString q = trimSpacesAndTabs(query);
    // Stored order; a blank query matches every contact, and the list stops at limit.
    for (const Contact& c : data.contacts) {
        if (out.size() >= limit)
            break;
        if (q.isEmpty() || c.name.contains(q, Qt::CaseInsensitive))
            out.append(c);
    }
    return out;
}

QStringList Search::knownMerchants(const AppData& data)
{
    QStringList names;
    StringIndex spellings; // payees as stored: most repeat, and need no key then
    StringIndex keys;
    for (const Transaction& tx : data.transactions) {
        if (tx.payee.isEmpty())
            continue;
        // An exact spelling seen before is skipped without building its key.
        if (spellings.find(tx.payee) >= 0)
            continue;
        spellings.intern(tx.payee);
        const int before = keys.size();
        // An index below the count before the call means this trimmed, lower-cased key was already
        // interned, so a later spelling of a known merchant is dropped and the first one in stored
        // order stays.
        if (keys.intern(trimSpacesAndTabs(tx.payee).toLower()) < before)
            continue;
        names.append(tx.payee);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace kv

/*
 * Decides which transactions a ledger filter lets through and builds the category and tag picker
 * entries. FilterCheck turns a LedgerFilter into flags and millisecond bounds once, and
 * filterIndices runs it over the whole list, returning the positions that pass. netValue gives a
 * transaction's signed amount after the currency rate, and normaliseTag shapes typed tag text.
 */
#include "gui/transactions/LedgerLogic.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/Money.h"
#include "core/model/TextTrim.h"

#include <QSet>

#include <algorithm>

namespace kv::ledger {

namespace {

bool containsText(const QString& field, const QString& needle)
{
    return field.contains(needle, Qt::CaseInsensitive);
}

bool searchMatches(const Transaction& tx, const QString& needle)
{
    if (containsText(tx.payee, needle) || containsText(tx.note, needle) || containsText(tx.category, needle) ||
        containsText(tx.subcategory, needle))
        return true;
    return std::any_of(tx.tags.cbegin(), tx.tags.cend(), [&](const QString& tag) { return containsText(tag, needle); });
}

// Taking the set by value lets callers move theirs in; allText() goes first so the "all" entry
// tops each picker.
QStringList sortedWithAll(QSet<QString> names)
{
    QStringList list(names.cbegin(), names.cend());
    // Plain code-unit order: upper-case letters before lower-case ones, no locale.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    list.prepend(allText());
    return list;
}

} // namespace

// Instants as milliseconds, so a long list compares numbers rather than date-times.
FilterCheck::FilterCheck(const LedgerFilter& filter)
    : m_filter(filter)
    , m_anyCategory(filter.category == allText())
    , m_anyType(filter.type == allText())
    , m_anyTag(filter.tag == allText())
    , m_type(txTypeFromString(filter.type))
{
    if (filter.start)
        m_startMs = filter.start->toMSecsSinceEpoch();
    if (filter.end)
        m_endMs = filter.end->toMSecsSinceEpoch();
}

bool FilterCheck::passes(const Transaction& tx) const
{
    if (!m_anyCategory && tx.category != m_filter.category)
        return false;
    // A type that is neither allText() nor parsable leaves m_type empty, and then no transaction
    // passes.
    if (!m_anyType && (!m_type || tx.type != *m_type))
        return false;
    // An unset account means any wallet; a set one must equal the transaction's accountID.
    if (m_filter.account && tx.accountID != m_filter.account)
        return false;
    if (!m_anyTag && !tx.tags.contains(m_filter.tag))
        return false;
    // The range is half-open: with start 1000 and end 2000, a date at 1000 ms passes and one at
    // 2000 ms does not.
    if (m_startMs || m_endMs) {
        const qint64 ms = tx.date.toMSecsSinceEpoch();
        if (m_startMs && ms < *m_startMs)
            return false;
        if (m_endMs && ms >= *m_endMs)
            return false;
    }
    // An empty search passes everything; otherwise the text is matched case-insensitively against
    // payee, note, category, subcategory and each tag.
    return m_filter.search.isEmpty() || searchMatches(tx, m_filter.search);
}

// This prepares the filter on every call; for many rows filterIndices prepares it once.
bool passes(const Transaction& tx, const LedgerFilter& filter)
{
    return FilterCheck(filter).passes(tx);
}

QList<qsizetype> filterIndices(const TransactionList& transactions, const LedgerFilter& filter)
{
    const FilterCheck prepared(filter);
    QList<qsizetype> out;
    // Reserving the full size covers the case where every row passes, so appends never reallocate.
    out.reserve(transactions.size());
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        if (prepared.passes(transactions.at(i)))
            out.append(i);
    }
    return out;
}

double netValue(const AppData& data, const Transaction& tx)
{
    switch (tx.type) {
    case TxType::Expense:
        // An expense of 20 at rate 1.5 yields -30, and an income of 20 yields +30; transfers count
        // 0.
        return -tx.amount * money::rate(data, tx.currency);
    case TxType::Income:
        return tx.amount * money::rate(data, tx.currency);
    case TxType::Transfer:
        break;
    }
    return 0;
}

QStringList allCategories(const AppData& data)
{
    QSet<QString> names;
    for (const QString& name : CategoryLogic::expenseCategories(data))
        names.insert(name);
    for (const QString& name : CategoryLogic::incomeCategories(data))
        names.insert(name);
    // Categories used by transactions but absent from both lists still appear; the set keeps each
    // name once.
    for (const Transaction& tx : data.transactions)
        names.insert(tx.category);
    return sortedWithAll(std::move(names));
}

QStringList allTags(const AppData& data)
{
    QSet<QString> tags;
    for (const Transaction& tx : data.transactions) {
        for (const QString& tag : tx.tags)
            tags.insert(tag);
    }
    return sortedWithAll(std::move(tags));
}

QString normaliseTag(const QString& text)
{
    // Only the ends are trimmed, so "  road trip " becomes "road-trip", and two inner spaces
    // become two hyphens.
    QString tag = trimSpacesAndTabs(text);
    tag.replace(QLatin1Char(' '), QLatin1Char('-'));
    return tag;
}

} // namespace kv::ledger

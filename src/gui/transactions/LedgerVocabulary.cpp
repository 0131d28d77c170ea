#include "gui/transactions/LedgerVocabulary.h"

#include "core/finance/CategoryLogic.h"
#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/NamedTransactions.h"

#include <QSet>

#include <algorithm>

namespace kv {

namespace {

// Up to this many arrivals and departures shift the remembered entries in place; above it one
// pass builds the list anew.
constexpr qsizetype kMaxInPlaceMoves = 4;

QStringList sortedWithAll(QStringList names)
{
    // Plain code-unit order, as the ledger's own lists.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    names.prepend(ledger::allText());
    return names;
}

void add(QHash<QString, int>& counts, const QString& name, int delta)
{
    auto it = counts.find(name);
    if (it == counts.end()) {
        if (delta > 0)
            counts.insert(name, delta);
        return;
    }
    *it += delta;
    if (*it <= 0)
        counts.erase(it);
}

} // namespace

void LedgerVocabulary::reset(const TransactionList& transactions)
{
    m_entries.clear();
    m_entries.reserve(transactions.size());
    m_categories.clear();
    m_tags.clear();
    for (const Transaction& tx : transactions) {
        m_entries.append(entryOf(tx));
        count(m_entries.constLast(), 1);
    }
}

void LedgerVocabulary::count(const Entry& entry, int delta)
{
    add(m_categories, entry.category, delta);
    for (const QString& tag : entry.tags)
        add(m_tags, tag, delta);
}

bool LedgerVocabulary::apply(const DocumentChange& change, const TransactionList& transactions)
{
    if (!change.touches(DocumentChange::Transactions))
        return m_entries.size() == transactions.size();
    if (!change.transactionsExact())
        return false;
    if (editedInPlace(change, transactions))
        return true;
    // Nothing is counted until the walk has matched, so a failed walk leaves the counts as they were.
    const qsizetype newN = transactions.size();
    const auto walked = ChangeWalk::walk(
        change, m_entries.size(), [this](qsizetype i) { return m_entries.at(i).id; }, transactions);
    if (!walked)
        return false;
    const QList<ChangeWalk::Step>& steps = *walked;
    qsizetype moves = 0; // arrivals and departures
    for (const ChangeWalk::Step& step : steps)
        moves += step.from < 0 || step.to < 0 ? 1 : 0;
    for (const ChangeWalk::Step& step : steps) {
        if (step.from >= 0)
            count(m_entries.at(step.from), -1);
        if (step.to >= 0)
            count(entryOf(transactions.at(step.to)), 1);
    }
    if (moves <= kMaxInPlaceMoves) {
        // In walk order every position before the walk's place in the new list is final already.
        for (const ChangeWalk::Step& step : steps) {
            if (step.from >= 0 && step.to >= 0)
                m_entries[step.newAt] = entryOf(transactions.at(step.to));
            else if (step.to >= 0)
                m_entries.insert(step.newAt, entryOf(transactions.at(step.to)));
            else
                m_entries.removeAt(step.newAt);
        }
        return true;
    }
    // Many arrivals and departures: the kept entries move (no copies) into a new list.
    TieredList<Entry> next;
    next.reserve(newN);
    qsizetype s = 0;
    qsizetype i = 0;
    for (qsizetype j = 0; j < newN; ++j) {
        while (s < steps.size() && steps.at(s).to < 0 && steps.at(s).from == i) {
            ++i; // departed
            ++s;
        }
        if (s < steps.size() && steps.at(s).to == j) {
            if (steps.at(s).from >= 0)
                ++i; // named and kept: counted anew
            ++s;
            next.append(entryOf(transactions.at(j)));
        } else {
            next.append(std::move(m_entries[i++]));
        }
    }
    m_entries = std::move(next);
    return true;
}

bool LedgerVocabulary::editedInPlace(const DocumentChange& change, const TransactionList& transactions)
{
    // Edits alone leave every transaction at its position: the edited ones are looked for among the
    // entries rather than by walking the ledger's whole records down to them.
    const QSet<QUuid>& edited = change.changedTransactions();
    if (edited.isEmpty() || !change.addedTransactions().isEmpty() || !change.removedTransactions().isEmpty() ||
        m_entries.size() != transactions.size())
        return false;
    const NamedTransactions named(change);
    QList<qsizetype> at;
    for (qsizetype i = std::min(change.transactionsKeptAbove(), m_entries.size());
         i < m_entries.size() && at.size() < edited.size(); ++i) {
        if (!named.contains(m_entries.at(i).id))
            continue;
        if (transactions.at(i).id != m_entries.at(i).id)
            return false; // not where it was: the walk pairs the lists
        at.append(i);
    }
    if (at.size() != edited.size())
        return false;
    for (const qsizetype i : std::as_const(at)) {
        count(m_entries.at(i), -1);
        m_entries[i] = entryOf(transactions.at(i));
        count(m_entries.at(i), 1);
    }
    return true;
}

QStringList LedgerVocabulary::categories(const AppData& data) const
{
    QSet<QString> names;
    for (const QString& name : CategoryLogic::expenseCategories(data))
        names.insert(name);
    for (const QString& name : CategoryLogic::incomeCategories(data))
        names.insert(name);
    for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it)
        names.insert(it.key());
    return sortedWithAll(QStringList(names.cbegin(), names.cend()));
}

QStringList LedgerVocabulary::tags() const
{
    return sortedWithAll(m_tags.keys());
}

} // namespace kv

#include "gui/transactions/LedgerVocabulary.h"

#include "core/finance/CategoryLogic.h"
#include "core/model/LargeLists.h"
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

void LedgerVocabulary::reset(const QList<Transaction>& transactions)
{
    // Transactions arrive at the top of the ledger, so the entries keep room in front.
    m_entries = detail::LargeList::emptyWithRoomInFront<Entry>(transactions.size());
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

bool LedgerVocabulary::apply(const DocumentChange& change, const QList<Transaction>& transactions)
{
    if (!change.touches(DocumentChange::Transactions))
        return m_entries.size() == transactions.size();
    if (!change.transactionsExact())
        return false;
    const NamedTransactions named(change);
    // Transactions the change does not name kept their order: walking both lists side by side
    // pairs them, and everything between is a named one leaving or arriving. Nothing is counted
    // until the walk has matched, so a failed walk leaves the counts as they were.
    const qsizetype oldN = m_entries.size();
    const qsizetype newN = transactions.size();
    struct Step
    {
        qsizetype from; // old position, or -1 for an arrival
        qsizetype to;   // new position, or -1 for a departure
        qsizetype at;   // where the walk stood in the new list
    };
    QList<Step> steps;
    qsizetype moves = 0; // arrivals and departures
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < oldN || j < newN) {
        if (i < oldN && j < newN && m_entries.at(i).id == transactions.at(j).id) {
            if (named.contains(m_entries.at(i).id))
                steps.append(Step{i, j, j});
            ++i;
            ++j;
        } else if (j < newN && named.contains(transactions.at(j).id)) {
            steps.append(Step{-1, j, j});
            ++moves;
            ++j;
        } else if (i < oldN && named.contains(m_entries.at(i).id)) {
            steps.append(Step{i, -1, j});
            ++moves;
            ++i;
        } else {
            return false;
        }
    }
    for (const Step& step : std::as_const(steps)) {
        if (step.from >= 0)
            count(m_entries.at(step.from), -1);
        if (step.to >= 0)
            count(entryOf(transactions.at(step.to)), 1);
    }
    if (moves <= kMaxInPlaceMoves) {
        // In walk order every position before `at` is final already.
        for (const Step& step : std::as_const(steps)) {
            if (step.from >= 0 && step.to >= 0)
                m_entries[step.at] = entryOf(transactions.at(step.to));
            else if (step.to >= 0)
                m_entries.insert(step.at, entryOf(transactions.at(step.to)));
            else
                m_entries.remove(step.at);
        }
        return true;
    }
    // Many arrivals and departures: the kept entries move (no copies) into a new list.
    QList<Entry> next = detail::LargeList::emptyWithRoomInFront<Entry>(newN);
    qsizetype s = 0;
    i = 0;
    for (j = 0; j < newN; ++j) {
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

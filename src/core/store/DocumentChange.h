#pragma once

#include <QFlags>
#include <QMetaType>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace kv {

struct AppData;

// What one announced change of the document may have touched, so a screen can update only that.
// The store's own operations describe their changes exactly; an edit names the parts it touched,
// setData the parts that differ, and only a document read in whole reports everything.
class DocumentChange
{
public:
    enum Part : quint32
    {
        Transactions = 1u << 0,
        Budgets = 1u << 1,
        Wishlist = 1u << 2,
        Recurring = 1u << 3,
        Goals = 1u << 4,
        Contacts = 1u << 5,
        Accounts = 1u << 6,
        Debts = 1u << 7,
        Rules = 1u << 8,
        Reports = 1u << 9,
        Holdings = 1u << 10,
        FxRates = 1u << 11,
        Settings = 1u << 12,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    static Parts allParts();

    // Nothing changed (the neutral value for merging).
    DocumentChange() = default;
    // Any part, and any transaction in any order.
    static DocumentChange everything();
    // The named parts may have changed; transactions among them count as wholly changed.
    static DocumentChange of(Parts parts);
    // Exactly these transactions were added, removed or changed; every other transaction is
    // unchanged and keeps its order relative to the other unchanged ones.
    static DocumentChange transactions(QSet<QUuid> added, QSet<QUuid> removed, QSet<QUuid> changed);
    // Exactly these transactions were re-categorised by a change the program derived for many at
    // once (rules, a re-categorise of a selection, the AI's categories), not edited one by one: a
    // deletion of one of them made elsewhere meanwhile wins over it when the save merges.
    static DocumentChange derivedInBulk(QSet<QUuid> changed);

    Parts parts() const { return m_parts; }
    bool touches(Parts parts) const { return (m_parts & parts) != 0; }
    bool isEmpty() const { return m_parts == 0; }
    bool isEverything() const { return m_parts == allParts() && !m_exactTransactions; }

    // Whether the three id sets describe the change of the transaction list exactly (see
    // transactions()). False when the list was not touched at all as well.
    bool transactionsExact() const { return touches(Transactions) && m_exactTransactions; }
    const QSet<QUuid>& addedTransactions() const { return m_added; }
    const QSet<QUuid>& removedTransactions() const { return m_removed; }
    const QSet<QUuid>& changedTransactions() const { return m_changed; }
    // What turns `before` into `after`, worked out by comparing them (for documents from elsewhere,
    // such as a merge with the file on disk). Exact when the transaction ids are unique.
    static DocumentChange between(const AppData& before, const AppData& after);
    // The parts whose values differ; a list still shared between the two is the same list, and
    // transactions not shared count as differing without being compared.
    static Parts differingParts(const AppData& before, const AppData& after);

    // Whether every transaction this change names as changed was changed in bulk (derivedInBulk()).
    bool isDerivedInBulk() const { return transactionsExact() && m_derivedInBulk; }

    // An id in any of the three sets: the transaction (or its absence) must be looked at again.
    bool mentions(const QUuid& id) const;

    // How many transactions at the top of the list the change left as they were: every position
    // before it holds the same transaction, unchanged and named by none of the sets, before and
    // after the change. A walk that pairs the list before with the list after may begin there
    // instead of at the top; 0 when not known. The store's own operations know where they wrote.
    qsizetype transactionsKeptAbove() const { return m_keptAbove; }
    void setTransactionsKeptAbove(qsizetype count) { m_keptAbove = std::max<qsizetype>(count, 0); }

    // This change followed by `later`, as one change. Exact descriptions of the transactions stay
    // exact: an id named by either is named by the result. Revisions are left as they are.
    void merge(const DocumentChange& later);

    // The store's revisions before and after the change.
    quint64 fromRevision() const { return m_from; }
    quint64 toRevision() const { return m_to; }
    void setRevisions(quint64 from, quint64 to)
    {
        m_from = from;
        m_to = to;
    }

private:
    Parts m_parts;
    bool m_exactTransactions = true; // meaningful only while Transactions is among the parts
    bool m_derivedInBulk = false;
    QSet<QUuid> m_added;
    QSet<QUuid> m_removed;
    QSet<QUuid> m_changed;
    qsizetype m_keptAbove = 0;
    quint64 m_from = 0;
    quint64 m_to = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentChange::Parts)

} // namespace kv

Q_DECLARE_METATYPE(kv::DocumentChange)

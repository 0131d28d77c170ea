#pragma once

#include "core/model/TransactionList.h"
#include "core/store/DocumentChange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// The store's own writes to its transaction list. Each keeps the list newest first and says what it
// changed: the transactions that came, went or changed, and how much of the list's top it left as
// it was, so the ledger and the figures start their walks there. Whether the list is newest first
// is worked out once and then kept by the writes that keep it.
class LedgerWrites
{
public:
    explicit LedgerWrites(TransactionList& list)
        : m_list(list)
    {
    }

    // Whether the list is newest first, worked out once for the list as it is.
    bool inOrder() const;
    // Other hands changed or replaced the list: its order is worked out anew when next asked.
    void forgetOrder() { m_inOrder.reset(); }
    // The list is newest first (put so where it was made).
    void markInOrder() { m_inOrder = true; }
    // Known to be newest first, without working it out.
    bool isKnownInOrder() const { return m_inOrder.value_or(false); }
    // Puts the list newest first; true when rows moved, so the list counts as wholly changed.
    bool putInOrder();

    // `transactions` put where the newest-first order wants them.
    DocumentChange add(TransactionList transactions);
    // The transaction of `tx`'s id replaced by `tx`, moved where its date now puts it; none when the
    // list holds no such transaction.
    std::optional<DocumentChange> update(const Transaction& tx);
    // The transactions of `ids` taken out; `removed`, empty, gets them in list order. One id is
    // looked for first at `near`, where the caller saw it.
    DocumentChange remove(const QSet<QUuid>& ids, TransactionList& removed, qsizetype near = -1);
    // The transactions of `ids` given `category` and no subcategory, as a change derived in bulk.
    DocumentChange recategorize(const QSet<QUuid>& ids, const QString& category);

private:
    TransactionList& m_list;
    mutable std::optional<bool> m_inOrder; // none: not known for the list as it is
};

} // namespace kv

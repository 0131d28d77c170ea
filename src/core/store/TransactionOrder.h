#pragma once

#include "core/model/AppData.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// The store keeps its transactions newest first, in the order a stable sort by date gives. These
// keep a list in that order through insertions, updates and removals without sorting it again.
namespace kv::txorder {

bool newerFirst(const Transaction& a, const Transaction& b);
bool isInOrder(const TransactionList& transactions);
void sort(TransactionList& transactions);
// The order sort() gives, to the tie, when every transaction but those `moved` names is in that
// order already: only the moved ones are sorted and merged in, the rest keep their places relative
// to each other. False, and the list as it was, when the others are out of order themselves.
bool sortMoved(TransactionList& transactions, const QSet<QUuid>& moved);
// -1 when no transaction from `from` on has this id.
qsizetype indexOf(const TransactionList& transactions, const QUuid& id, qsizetype from = 0);

// Into a list in order: each new one after every stored one of the same instant, and after the
// new ones before it in `batch` (what appending and sorting stably gives). Returns where the first
// of them now is: every transaction above it stayed where it was.
qsizetype insertSorted(TransactionList& transactions, TransactionList batch);

// A list in order with a batch put in as insertSorted() puts it, made as a new list off the GUI
// thread against a copy of the store's list: the store swaps it in whole where its list is still
// `base`, instead of moving every row on the GUI thread.
struct PreparedInsert
{
    TransactionList base; // the list it was made against, kept shared so it cannot change
    TransactionList merged;
    QSet<QUuid> added;
    qsizetype firstAt = 0; // where the first of the batch is in `merged`
};
// None when `transactions` is not in order (the store sorts such a list whole) or `batch` is empty,
// or when `cancelled`, asked every few thousand rows, stopped it.
std::optional<PreparedInsert> prepareInsert(const TransactionList& transactions, TransactionList batch,
                                            const std::function<bool()>& cancelled = {});

// The one step every ledger list takes before the store takes it in whole (a file read, a merge
// with another program's writes, an import merged ahead), on the thread that made it: it becomes a
// list of its own, every block copied that is still shared with another, so that the GUI thread's
// next edit copies nothing (a change in the middle writes up to half the blocks; each still shared
// would be copied on the GUI thread).
// `expected`: how many more records are about to be appended (all of them, for an empty list built
// by appending).
void asLedger(TransactionList& list, qsizetype expected = 0);

// Whether `list` is still the very list `base` is a share of: the same rows, since a list shared
// with another is copied before either side changes.
bool isSameList(const TransactionList& list, const TransactionList& base);
// Into a list in order: replaces the one at `index` by `tx`, moved where a stable sort puts it
// (among the others of its instant, by its old position). Returns where it is now.
qsizetype replaceSorted(TransactionList& transactions, qsizetype index, const Transaction& tx);
// Removes the transactions with these ids, keeping the order of the rest; the removed ones go to
// `removedOut` (if given) in list order, and where the first of them stood to `firstOut` (if
// given; the list's size when none was there), still held as they were. Returns the ids removed.
// One id is looked for first at `near` (where the caller saw it; -1 when it did not).
QSet<QUuid> remove(TransactionList& transactions, const QSet<QUuid>& ids, TransactionList* removedOut,
                   qsizetype* firstOut = nullptr, qsizetype near = -1);

} // namespace kv::txorder

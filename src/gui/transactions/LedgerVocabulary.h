#pragma once

#include "core/model/AppData.h"
#include "core/model/TieredList.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

namespace kv {

class DocumentChange;

// What the vocabulary remembers of each stored transaction, index for index with the store's list.
struct LedgerVocabularyEntry
{
    QUuid id;
    QString category;
    QStringList tags;
};

} // namespace kv

// Entries shift in place by memory moves.
Q_DECLARE_TYPEINFO(kv::LedgerVocabularyEntry, Q_RELOCATABLE_TYPE);

namespace kv {

// The categories and tags the stored transactions use, with how many use each, kept up to date
// from the store's description of each change: the filter bar's pickers then cost no pass over
// every transaction per change. The lists equal ledger::allCategories and ledger::allTags.
class LedgerVocabulary
{
public:
    // Counts every stored transaction again.
    void reset(const TransactionList& transactions);
    // Follows one change of the list, now `transactions`. False when the change does not describe
    // the list exactly or does not match what is remembered; the caller then resets.
    bool apply(const DocumentChange& change, const TransactionList& transactions);

    // "All", then the expense and income categories of `data` and every used category.
    QStringList categories(const AppData& data) const;
    // "All", then every used tag.
    QStringList tags() const;

    using Entry = LedgerVocabularyEntry;

private:
    static Entry entryOf(const Transaction& tx) { return Entry{tx.id, tx.category, tx.tags}; }
    void count(const Entry& entry, int delta);
    // Applies a change of edits alone where every edited transaction kept its position; false,
    // changing nothing, otherwise.
    bool editedInPlace(const DocumentChange& change, const TransactionList& transactions);

    TieredList<Entry> m_entries;
    QHash<QString, int> m_categories;
    QHash<QString, int> m_tags;
};

} // namespace kv

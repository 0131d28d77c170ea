#pragma once

#include "core/model/FilteredIds.h"
#include "core/store/DocumentChange.h"

namespace kv {

// The transaction ids one change names (an id in two of its sets counts once), asked for each row
// of a walk over the whole list.
class NamedTransactions : public FilteredIds
{
public:
    explicit NamedTransactions(const DocumentChange& change)
    {
        for (const QSet<QUuid>* set :
             {&change.addedTransactions(), &change.removedTransactions(), &change.changedTransactions()}) {
            for (const QUuid& id : *set)
                insert(id);
        }
    }
};

} // namespace kv

#pragma once

#include "gui/transactions/LedgerTable.h"

#include <QList>

namespace kv {

// What the classes that edit the ledger's row table tell the model's views, so they can stay out
// of the model itself.
class LedgerRowSignals
{
public:
    // Before the first row changes for a change of the document.
    virtual void rowsAboutToUpdate() = 0;
    virtual void beginInsert(int first, int last) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(int first, int last) = 0;
    virtual void endRemove() = 0;
    // Installs `next` as one layout change; old row r is now row oldToNewRow[r], or gone at -1.
    virtual void relayout(LedgerLayout next, const QList<int>& oldToNewRow) = 0;
    virtual void rowChanged(int row) = 0;
    virtual void rowsChanged(int first, int last) = 0;

protected:
    LedgerRowSignals() = default;
    ~LedgerRowSignals() = default;
    LedgerRowSignals(const LedgerRowSignals&) = default;
    LedgerRowSignals& operator=(const LedgerRowSignals&) = default;
};

} // namespace kv

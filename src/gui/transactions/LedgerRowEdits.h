#pragma once

#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerRowSignals.h"
#include "gui/transactions/LedgerTable.h"

namespace kv {

class DocumentChange;

// Follows a small change of the document by editing the ledger's row table where it stands: the
// touched rows, their days' headers and the totals change and nothing else is laid out. Each edit
// refuses, leaving the table as it was, when the change is not one it can follow.
class LedgerRowEdits
{
public:
    LedgerRowEdits(LedgerTable& table, LedgerRowSignals& signal, const AppData& data, const LedgerFilter& filter)
        : m_table(table)
        , m_signal(signal)
        , m_data(data)
        , m_filter(filter)
    {
    }

    // False unless the change only edited transactions that keep their place, day and filter
    // result; then only their rows and their days' headers changed.
    bool inPlace(const DocumentChange& change);
    // False unless the rows run in stored order and the change is a few arrivals, departures and
    // edits in place: then the rows are edited where they stand.
    bool atPlaces(const QList<ChangeWalk::Step>& steps);

private:
    // Tells the views of the rows that changed in place.
    void tell(const QList<int>& rows);
    void insertAt(qsizetype position, const LedgerTxInfo& info);
    void removeAt(qsizetype position);

    LedgerTable& m_table;
    LedgerRowSignals& m_signal;
    const AppData& m_data;
    const LedgerFilter& m_filter;
};

} // namespace kv

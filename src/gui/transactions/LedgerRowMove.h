#pragma once

#include "gui/transactions/LedgerRowSignals.h"
#include "gui/transactions/LedgerTable.h"

#include <QList>

namespace kv {

// Turns the ledger's rows into a new layout by announcing only the rows that came and went: rows
// kept on both sides stay put (and keep their views' selection and scroll place), a day header
// stays while its day has rows before and after.
class LedgerRowMove
{
public:
    LedgerRowMove(LedgerTable& table, LedgerRowSignals& signal)
        : m_table(table)
        , m_signal(signal)
    {
    }

    // Emits the row changes that turn the table's rows into `next`; false, with nothing changed,
    // when the kept rows do not match. `oldToNew` maps old stored positions to new ones (-1 gone),
    // `keptTx` tells which new positions keep their row and `touched` which ones show something new.
    bool moveTo(LedgerLayout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx,
                const QList<bool>& touched);

private:
    LedgerTable& m_table;
    LedgerRowSignals& m_signal;
};

} // namespace kv

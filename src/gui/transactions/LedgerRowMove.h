#pragma once

#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerRowSignals.h"
#include "gui/transactions/LedgerTable.h"

#include <QList>

namespace kv {

// Follows a change of the document the row edits could not by working out the new order (the
// transactions it did not name keep theirs, the named ones are merged in by day) and turning the
// rows into that layout, announcing only the rows that came and went: rows kept on both sides stay
// put (and keep their views' selection and scroll place), a day header stays while its day has rows
// before and after.
class LedgerRowMove
{
public:
    LedgerRowMove(LedgerTable& table, LedgerRowSignals& signal)
        : m_table(table)
        , m_signal(signal)
    {
    }

    // False, with nothing changed, when the rows cannot follow the walked change; the caller then
    // lays them out anew.
    bool follow(const QList<ChangeWalk::Step>& steps, const AppData& data, const LedgerFilter& filter);

private:
    // Emits the row changes that turn the table's rows into `next`; false, with nothing changed,
    // when the kept rows do not match. `oldToNew` maps old stored positions to new ones (-1 gone),
    // `keptTx` tells which new positions keep their row and `touched` which ones show something new.
    bool moveTo(LedgerLayout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx,
                const QList<bool>& touched);

    LedgerTable& m_table;
    LedgerRowSignals& m_signal;
};

} // namespace kv

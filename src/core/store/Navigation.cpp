/*
 * Holds the ledger drilldown request and signals txDrilldownChanged only when the new value
 * differs.
 */
#include "core/store/Navigation.h"

#include "core/store/SetIfChanged.h"

namespace kv {

void Navigation::setTxDrilldown(const std::optional<TxDrilldown>& value)
{
    setIfChanged(m_txDrilldown, value, this, &Navigation::txDrilldownChanged);
}

} // namespace kv

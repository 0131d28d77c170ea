#include "core/store/Navigation.h"

namespace kv {

void Navigation::setTxDrilldown(const std::optional<TxDrilldown>& value)
{
    if (m_txDrilldown == value)
        return;
    m_txDrilldown = value;
    emit txDrilldownChanged();
}

} // namespace kv

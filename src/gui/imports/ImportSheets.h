#pragma once

namespace kv {

// Registers the two import sheets other folders open: the statement import (the ledger's Import /
// Export menu, the wallets page) and the spreadsheet import assistant (the budgets page).
void registerImportSheets();

} // namespace kv

#pragma once

namespace kv {

// Registers the Transactions page with the main window's page registry.
void registerTransactionsPage();

} // namespace kv

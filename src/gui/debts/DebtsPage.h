#pragma once

namespace kv {

// Registers the Debts page with the main window's page registry.
void registerDebtsPage();

} // namespace kv

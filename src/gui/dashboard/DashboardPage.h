#pragma once

namespace kv {

// Registers the Dashboard page with the main window's page registry.
void registerDashboardPage();

} // namespace kv

#pragma once

namespace kv {

// Registers the Reports page with the main window's page registry.
void registerReportsPage();

} // namespace kv

#pragma once

namespace kv {

// Registers the Settings page with the main window's page registry.
void registerSettingsPage();

} // namespace kv

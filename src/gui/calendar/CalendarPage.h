#pragma once

namespace kv {

// Registers the Calendar page with the main window's page registry.
void registerCalendarPage();

} // namespace kv

#pragma once

namespace kv {

// Registers the Budgets, Recurring, Wishlist and Goals pages with the main window's page registry.
void registerPlanningPages();

} // namespace kv

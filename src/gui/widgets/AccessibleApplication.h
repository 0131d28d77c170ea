#pragma once

namespace kv::a11y {

// The application as a screen reader reads it, its open menus among its windows.
void registerApplicationReader();

} // namespace kv::a11y

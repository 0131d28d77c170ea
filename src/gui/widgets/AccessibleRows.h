#pragma once

namespace kv::a11y {

// The reading of a list whose rows a screen reader reads (a11y::exposeRows, a picker's list): a
// list of its rows, each read by what the row paints, kept by row (KeptReadings), pressed as a
// click and offering the row's menu and Edit.
void registerRowReaders();

} // namespace kv::a11y

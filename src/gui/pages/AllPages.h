#pragma once

namespace kv {

// Plugs every section's page, and the sheets one folder opens for another, into the page registry
// (kv::PageRegistry). Call it before the main window is built; a section whose page is not
// registered shows only its title.
void registerAllPages();

} // namespace kv

#pragma once

namespace kv::a11y {

// The readings of what only holds or arranges (a scroll area, a stack of panes, a viewport and a
// part that lends its focus, a symbol that decorates): each read as little as it says, so a screen
// reader passes over it or says its name.
void registerFrameReaders();

} // namespace kv::a11y

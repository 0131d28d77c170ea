#pragma once

namespace kv::a11y {

// The reading of a control whose screen reader press (and toggle) is a click (a11y::actAsClick,
// every checkable button): Qt's own toggle flipped the state without the click its owner acts on.
void registerControlReaders();

} // namespace kv::a11y

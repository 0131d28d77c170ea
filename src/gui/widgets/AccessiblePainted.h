#pragma once

namespace kv::a11y {

// The readings of widgets that paint what they show: one given a role (a11y::setRole, with a value
// for a bar), one read as one label (a11y::readAsOne) and a card that paints parts of itself
// (a11y::readPaintedParts, PaintedPartsReader).
void registerPaintedReaders();

} // namespace kv::a11y

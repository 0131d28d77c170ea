#pragma once

#include <QString>

#include <limits>

namespace kv {

// Characters as the user sees them: an emoji, a flag or a letter with its accents counts once.
// The count stops at `atMost`, so a minimum rule ("at least two") walks no further than it needs to,
// whatever the length of the text.
int graphemeCount(const QString& text, int atMost = std::numeric_limits<int>::max());

} // namespace kv

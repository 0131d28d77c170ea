#pragma once

#include <QString>

namespace kv {

// Characters as the user sees them: an emoji, a flag or a letter with its accents counts once.
int graphemeCount(const QString& text);

} // namespace kv

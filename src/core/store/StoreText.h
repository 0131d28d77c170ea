#pragma once

#include <QString>

namespace kv::storetext {

// A name read from the document is used only as a bare file name inside its folder.
bool isBareName(const QString& name);

} // namespace kv::storetext

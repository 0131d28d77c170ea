#pragma once

#include <QString>

namespace kv::storetext {

// Removes spaces and tabs from both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

// A name read from the document is used only as a bare file name inside its folder.
bool isBareName(const QString& name);

} // namespace kv::storetext

#pragma once

#include <QString>
#include <QUuid>

namespace kv::storetext {

// A name read from the document is used only as a bare file name inside its folder.
bool isBareName(const QString& name);

// The form ids take in stored file names: upper case, without braces.
QString upperUuid(const QUuid& id);

} // namespace kv::storetext

#pragma once

#include "core/model/Result.h"

#include <QString>

class QFile;

// Opening a path that the user or another program chose. Such a path may name a FIFO, a device or a
// socket; opening one of those for reading blocks until a writer turns up (or reads forever), so the
// thread that asked hangs. Every file read from a chosen path is opened through here.
namespace kv::regularfile {

inline const QString errorDomain = QStringLiteral("File");
inline constexpr int notRegularCode = 100; // the path exists but is not a regular file

// Opens `path` (links followed) read-only into `file` when it is a regular file. The path is opened
// without waiting and examined through the open descriptor, so what is read is what was checked and
// no kind of file can block the caller. A path that cannot be opened fails as QFile would (its
// code and text); one that is not a regular file with notRegularCode and a text naming the file.
Status open(QFile& file, const QString& path);

// True when `path` (links followed) exists and is a regular file. For readers that take a path and
// open it themselves; prefer open() where a QFile will do.
bool isRegular(const QString& path);

} // namespace kv::regularfile

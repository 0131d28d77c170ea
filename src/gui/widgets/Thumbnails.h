#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kv::thumbnails {

// The picture at `path` decoded at most at `box` (keeping its aspect ratio), from a process-wide
// cache. Entries are keyed by the file's size and modification time as well, so a replaced file
// is read again while unchanged ones are never decoded twice. A missing or unreadable file is a
// null image, and so is anything but a regular file holding a raster picture by its content
// (pictures::isRasterFormat): an SVG named .jpg is never drawn.
QImage load(const QString& path, const QSize& box);

} // namespace kv::thumbnails

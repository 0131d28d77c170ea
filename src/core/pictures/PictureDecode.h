#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace kv::pictures {

// The one way the program turns picture bytes into pixels. The header is checked first
// (PictureFormats: allowed format, declared size within the bound) and nothing is decoded past it.
// With a `box`, the picture comes back at most that large with its aspect ratio kept, and readers
// that can decode smaller do so: JPEG decodes at a fraction of its size, HEIC from the preview it
// carries when that is large enough. An empty box gives the picture at its own size. Slow on large
// pictures by nature: call it off the GUI thread.
Result<QImage> decode(QIODevice* device, const QSize& box = QSize());
Result<QImage> decode(const QByteArray& bytes, const QSize& box = QSize());
// The regular file at `path` (a FIFO or device is refused without blocking).
Result<QImage> decodeFile(const QString& path, const QSize& box = QSize());

} // namespace kv::pictures

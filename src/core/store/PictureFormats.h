#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Pictures and logos are raster images only. A vector format such as SVG may name other files
// (local paths included) that the decoder would read and draw; the format is told from the bytes,
// never from a file name or a content type a server sends.
namespace kv::pictures {

// Why something was not taken as a picture, for the failure line of whoever stores it.
inline const QString notAPictureText = QStringLiteral("It is not a PNG, JPEG, GIF, WebP, BMP, ICO or HEIC picture.");

// The formats (as QImageReader names them) a picture may have: png, jpeg, gif, webp, bmp, ico
// and heif/heic where a plugin reads them.
bool isRasterFormat(const QByteArray& format);

// The format of what `device` holds, told from its content; empty when no reader knows it.
QByteArray formatOf(QIODevice* device);

// True when the bytes, or the regular file at `path`, hold a picture of an allowed format.
bool isRasterPicture(const QByteArray& bytes);
bool isRasterPictureFile(const QString& path);

} // namespace kv::pictures

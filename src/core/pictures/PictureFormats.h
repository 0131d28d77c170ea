#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;
class QImageReader;

// Pictures and logos are raster images only. A vector format such as SVG may name other files
// (local paths included) that the decoder would read and draw; the format is told from the bytes,
// never from a file name or a content type a server sends.
//
// Every picture is held to one bound before it is decoded: what its header declares. A file of a
// few kilobytes can declare 16384 × 16384 pixels, a gigabyte once decoded.
namespace kv::pictures {

// At most 8192 × 8192 pixels in area (67 megapixels: a 48- or 64-megapixel phone photo fits, the
// 108- and 200-megapixel modes of a few phones do not) and 32767 pixels on a side. At four bytes a
// pixel that is 256 MB, which is also the allocation limit Qt's own readers get, so a PNG and a
// HEIC of one size get one answer.
inline constexpr qint64 megabyte = qint64(1024) * 1024;
inline constexpr qint64 maxPixels = qint64(8192) * 8192;
inline constexpr int maxSide = 32767;
inline constexpr int allocationLimitMB = int(maxPixels * 4 / megabyte);
// A JPEG is decoded straight at a fraction of its size (down to an eighth of each side), and every
// stored picture is drawn in a box, so one may declare up to 16384 × 16384 (268 megapixels: the
// 108- and 200-megapixel modes of some phones) and is then decoded only into a box, never whole.
inline constexpr qint64 maxScaledPixels = qint64(16384) * 16384;
// A picture file larger than this is not read at all.
inline constexpr qint64 maxFileBytes = 64 * megabyte;

inline const QString errorDomain = QStringLiteral("Picture");
enum ErrorCode
{
    NotAPicture = 1,
    TooLarge = 2,
    Unreadable = 3,
    FileTooLarge = 4,
};

// Why something was not taken as a picture, for the failure line of whoever stores it.
inline const QString notAPictureText = QStringLiteral("It is not a PNG, JPEG, GIF, WebP, BMP, ICO or HEIC picture.");
Error notAPicture();
Error unreadable();
// A picture whose declared size is past the bound (`maxArea` pixels, or maxSide); the text gives
// its size and the bound.
Error tooLarge(const QSize& declared, qint64 maxArea = maxPixels);
Error fileTooLarge();

// True when a picture of `size` is within the bound of a whole decode.
bool fitsBounds(const QSize& size);
// Of two sizes a reader may build, the one the bound must hold for: one past the bound before one
// within it, then the larger area. An invalid size counts as none.
QSize largerForBounds(const QSize& a, const QSize& b);
// The area a picture of `format` may declare: maxScaledPixels for a JPEG, maxPixels for the rest.
qint64 maxAreaOf(const QByteArray& format);
// True when a picture of `format` and `size` is within its format's bound.
bool fitsBounds(const QByteArray& format, const QSize& size);

// The formats (as QImageReader names them) a picture may have: png, jpeg, gif, webp, bmp, ico
// and heif/heic where a plugin reads them.
bool isRasterFormat(const QByteArray& format);

// The format of what `device` holds, told from its content; empty when no reader knows it.
QByteArray formatOf(QIODevice* device);

// True when the bytes, or the regular file at `path`, hold a picture of an allowed format.
bool isRasterPicture(const QByteArray& bytes);
bool isRasterPictureFile(const QString& path);

// What a picture declares, read from its header without decoding it.
struct Header
{
    QByteArray format;
    QSize size;
};
// The header of a picture of an allowed format within the bound; otherwise why not (notAPicture,
// tooLarge, unreadable, fileTooLarge for a file past maxFileBytes).
Result<Header> inspect(QIODevice* device);
Result<Header> inspect(const QByteArray& bytes);
Result<Header> inspectFile(const QString& path);
// The same through a reader made on `device`, which the caller may go on to decode with.
Result<Header> inspect(QImageReader& reader);

// Qt's readers refuse to allocate past the same bound; called by whatever decodes.
void applyAllocationLimit();

// The file name extension of a picture of `format` (as inspect names it): "jpg" for a JPEG,
// "heic" for a HEIC or HEIF picture, the format's own name for the rest.
QString extensionOf(const QByteArray& format);

// Test seam: runs at the start of every header check, on the thread that makes it. Null removes it.
void setInspectProbeForTesting(std::function<void()> probe);

} // namespace kv::pictures

/*
 * Decides whether bytes hold an allowed raster picture and checks the size its header declares
 * before anything is decoded. The bytes, device and file entry points all lead to
 * inspect(QImageReader&), which refuses oversized files, sets Qt's allocation limit once, tells
 * the format from the content and holds the header's size to that format's bound. The error
 * builders make the Picture-domain Error that each refusal returns, and a test probe runs at the
 * start of every header check.
 */
#include "core/pictures/PictureFormats.h"

#include "core/model/RegularFile.h"
#include "core/model/TestProbe.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtPlugin>

#include <utility>

// The HEIC/HEIF reader is built in; whatever tells a picture's format also makes it known.
Q_IMPORT_PLUGIN(HeifImagePlugin)

namespace kv::pictures {

namespace {

// A function-local static, so the probe exists on first use whatever order static objects are
// built in, and one probe is shared by every caller.
TestProbe& inspectProbe()
{
    static TestProbe probe;
    return probe;
}

} // namespace

Error notAPicture()
{
    return Error{errorDomain, NotAPicture, notAPictureText};
}

Error unreadable()
{
    return Error{errorDomain, Unreadable, QStringLiteral("It could not be read as a picture.")};
}

Error tooLarge(const QSize& declared, qint64 maxArea)
{
    const QString size = QStringLiteral("%1 × %2").arg(declared.width()).arg(declared.height());
    // The side is checked before the area: a 40000 × 10 picture is refused for its width, not its
    // megapixels.
    if (declared.width() > maxSide || declared.height() > maxSide)
        return Error{
            errorDomain, TooLarge,
            QStringLiteral("It is %1 pixels; a picture may be at most %2 pixels wide or high.").arg(size).arg(maxSide)};
    return Error{errorDomain, TooLarge,
                 QStringLiteral("It is %1 pixels; a picture may have at most %2 megapixels.")
                     .arg(size)
                     .arg(qRound(double(maxArea) / 1e6))};
}

Error fileTooLarge()
{
    // With maxFileBytes at 64 megabytes this reads "larger than 64 MB".
    return Error{errorDomain, FileTooLarge, QStringLiteral("It is larger than %1 MB.").arg(maxFileBytes / megabyte)};
}

bool fitsBounds(const QSize& size)
{
    // A zero or negative side fails here, so an invalid or empty QSize never fits.
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * size.height() <= maxPixels;
}

QSize largerForBounds(const QSize& a, const QSize& b)
{
    // When either size is invalid the other one is returned; when both are invalid, b is.
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? a : b;
    // A size past the bound wins over one within it: for a = 100 × 100 and b = 40000 × 1, b is
    // returned.
    if (fitsBounds(a) != fitsBounds(b))
        return fitsBounds(a) ? b : a;
    // When the areas are equal, a is kept.
    return qint64(b.width()) * b.height() > qint64(a.width()) * a.height() ? b : a;
}

qint64 maxAreaOf(const QByteArray& format)
{
    const QByteArray lower = format.toLower();
    // Only JPEG gets the larger area, because it is decoded straight into a box; the comparison
    // ignores case.
    return lower == "jpeg" || lower == "jpg" ? maxScaledPixels : maxPixels;
}

bool fitsBounds(const QByteArray& format, const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide &&
           qint64(size.width()) * size.height() <= maxAreaOf(format);
}

bool isRasterFormat(const QByteArray& format)
{
    // No vector format is listed, and the format is lowercased before the lookup.
    static const QByteArrayList allowed{"png", "jpeg", "jpg", "gif", "webp", "bmp", "ico", "heif", "heic"};
    return allowed.contains(format.toLower());
}

QByteArray formatOf(QIODevice* device)
{
    QImageReader reader(device);
    // The content decides, so a renamed file is still told by its bytes.
    reader.setDecideFormatFromContent(true);
    // The result is empty when no reader knows the content, and isRasterFormat then refuses it.
    return reader.format().toLower();
}

bool isRasterPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    return isRasterFormat(formatOf(&buffer));
}

bool isRasterPictureFile(const QString& path)
{
    QFile file;
    if (!regularfile::open(file, path))
        return false;
    return isRasterFormat(formatOf(&file));
}

void applyAllocationLimit()
{
    // A static initialiser runs once, so Qt's limit (allocationLimitMB, 256) is set on the first
    // call and later calls do nothing.
    static const bool applied = [] {
        QImageReader::setAllocationLimit(allocationLimitMB);
        return true;
    }();
    Q_UNUSED(applied);
}

QString extensionOf(const QByteArray& format)
{
    const QByteArray lower = format.toLower();
    if (lower == "jpeg" || lower == "jpg")
        return QStringLiteral("jpg");
    if (lower == "heif" || lower == "heic")
        return QStringLiteral("heic");
    return QString::fromLatin1(lower);
}

void setInspectProbeForTesting(std::function<void()> probe)
{
    inspectProbe().set(std::move(probe));
}

Result<Header> inspect(QImageReader& reader)
{
    // The probe runs before every check, even when the device turns out to be unusable.
    inspectProbe().run();
    QIODevice* device = reader.device();
    if (!device || !device->isReadable())
        return unreadable();
    // A sequential device has no size known in advance, so only random-access devices are held to
    // maxFileBytes here.
    if (!device->isSequential() && device->size() > maxFileBytes)
        return fileTooLarge();
    applyAllocationLimit();
    reader.setDecideFormatFromContent(true);
    Header header{reader.format().toLower(), QSize()};
    if (!isRasterFormat(header.format))
        return notAPicture();
    // Read from the header alone; a reader that cannot tell the size gives an invalid one, which
    // is refused below.
    header.size = reader.size();
    if (!header.size.isValid() || header.size.isEmpty())
        return unreadable();
    // The bound depends on the format: a 12000 × 12000 JPEG (144 megapixels) passes, while a PNG
    // of the same size is refused with the 67-megapixel text.
    if (!fitsBounds(header.format, header.size))
        return tooLarge(header.size, maxAreaOf(header.format));
    return header;
}

Result<Header> inspect(QIODevice* device)
{
    if (!device)
        return unreadable();
    QImageReader reader(device);
    return inspect(reader);
}

Result<Header> inspect(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return unreadable();
    return inspect(&buffer);
}

Result<Header> inspectFile(const QString& path)
{
    QFile file;
    if (!regularfile::open(file, path))
        return unreadable();
    return inspect(&file);
}

} // namespace kv::pictures

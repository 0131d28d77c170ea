#include "core/pictures/PictureDecode.h"

#include "core/model/RegularFile.h"
#include "core/pictures/PictureFormats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace kv::pictures {
namespace {

bool exceeds(const QSize& size, const QSize& box)
{
    return size.width() > box.width() || size.height() > box.height();
}

} // namespace

Result<QImage> decode(QIODevice* device, const QSize& box)
{
    if (!device)
        return unreadable();
    QImageReader reader(device);
    const Result<Header> header = inspect(reader);
    if (!header)
        return header.error();
    const bool boxed = box.isValid() && !box.isEmpty();
    // Past the bound of a whole decode (a JPEG may be), a picture is decoded only into a box no
    // larger than that bound.
    if (!fitsBounds(header.value().size) && (!boxed || !fitsBounds(box)))
        return tooLarge(header.value().size);
    if (boxed && exceeds(header.value().size, box))
        reader.setScaledSize(header.value().size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return unreadable();
    // A reader that built more than its header declared is held to the bound all the same.
    if (!fitsBounds(image.size()))
        return tooLarge(image.size());
    if (boxed && exceeds(image.size(), box))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

Result<QImage> decode(const QByteArray& bytes, const QSize& box)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return unreadable();
    return decode(&buffer, box);
}

Result<QImage> decodeFile(const QString& path, const QSize& box)
{
    QFile file;
    if (!regularfile::open(file, path))
        return unreadable();
    return decode(&file, box);
}

} // namespace kv::pictures

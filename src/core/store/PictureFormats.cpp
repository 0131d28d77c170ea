/*
 * Tells a picture's format from its content with QImageReader and accepts only the formats on one
 * fixed list. Bytes are read through a QBuffer and files through regularfile::open; a buffer or
 * file that cannot be opened counts as not a picture.
 */
#include "core/store/PictureFormats.h"

#include "core/model/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtPlugin>

// The HEIC/HEIF reader is built in; whatever tells a picture's format also makes it known.
Q_IMPORT_PLUGIN(HeifImagePlugin)

namespace kv::pictures {

bool isRasterFormat(const QByteArray& format)
{
    static const QByteArrayList allowed{"png", "jpeg", "jpg", "gif", "webp", "bmp", "ico", "heif", "heic"};
    // Lower-cased first, so "PNG" matches "png".
    return allowed.contains(format.toLower());
}

QByteArray formatOf(QIODevice* device)
{
    QImageReader reader(device);
    // With a QFile the reader could otherwise go by the file name's suffix; this makes it read the
    // bytes.
    reader.setDecideFormatFromContent(true);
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

} // namespace kv::pictures

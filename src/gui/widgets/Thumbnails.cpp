#include "gui/widgets/Thumbnails.h"

#include "core/model/RegularFile.h"
#include "core/pictures/PictureFormats.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace kv::thumbnails {
namespace {

QCache<QString, QImage>& cache()
{
    // Cost is in kilobytes of decoded pixels: room for a screenful of photos and every logo.
    static QCache<QString, QImage> images(qsizetype(64) * 1024);
    return images;
}

QString keyFor(const QFileInfo& info, const QSize& box)
{
    return QStringLiteral("%1|%2|%3|%4x%5")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(box.width())
        .arg(box.height());
}

} // namespace

QImage load(const QString& path, const QSize& box)
{
    if (path.isEmpty() || box.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = keyFor(info, box);
    if (const QImage* cached = cache().object(key))
        return *cached;

    // Only a raster picture by its content is drawn: a vector drawing (SVG) may pull in other files,
    // and a path that is no regular file (a FIFO) would block the reader.
    QFile file;
    if (!regularfile::open(file, path))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!pictures::isRasterFormat(reader.format().toLower())) {
        cache().insert(key, new QImage(), 1);
        return {};
    }
    // Large photos are decoded straight at the size they are drawn (far faster for JPEG than
    // decoding them whole and scaling afterwards).
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache().insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

} // namespace kv::thumbnails

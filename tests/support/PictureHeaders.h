#pragma once

#include "Crc32.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures of each format that declare a size of the test's choosing in their header: a real
// picture of one pixel, written by Qt, with the size in its header changed (and the checksum that
// covers it made right again). A reader that trusts the header would build a picture that large.
namespace kv::test {

inline QByteArray onePixel(const char* format)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, format);
    return bytes;
}

inline void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xff);
}

inline void putLittleEndian(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

inline QByteArray pngDeclaring(const QSize& size)
{
    QByteArray png = onePixel("PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, then five bytes and the CRC.
    putBigEndian(png, 16, quint32(size.width()), 4);
    putBigEndian(png, 20, quint32(size.height()), 4);
    putBigEndian(png, 29, crc32(png.mid(12, 17)), 4);
    return png;
}

inline QByteArray jpegDeclaring(const QSize& size)
{
    QByteArray jpeg = onePixel("JPEG");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    // Marker (2), length (2), precision (1), height (2), width (2).
    putBigEndian(jpeg, frame + 5, quint32(size.height()), 2);
    putBigEndian(jpeg, frame + 7, quint32(size.width()), 2);
    return jpeg;
}

inline QByteArray bmpDeclaring(const QSize& size)
{
    QByteArray bmp = onePixel("BMP");
    putLittleEndian(bmp, 18, quint32(size.width()), 4);
    putLittleEndian(bmp, 22, quint32(size.height()), 4);
    return bmp;
}

// A lossy WebP: its key frame states 14-bit sizes.
inline QByteArray webpDeclaring(const QSize& size)
{
    QByteArray webp = onePixel("WEBP");
    const qsizetype start = webp.indexOf("\x9d\x01\x2a");
    putLittleEndian(webp, start + 3, quint32(size.width()) & 0x3fff, 2);
    putLittleEndian(webp, start + 5, quint32(size.height()) & 0x3fff, 2);
    return webp;
}

// A GIF whose screen and only image are that size, with one pixel of data.
inline QByteArray gifDeclaring(const QSize& size)
{
    QByteArray gif("GIF89a");
    QByteArray screen(7, '\0');
    putLittleEndian(screen, 0, quint32(size.width()), 2);
    putLittleEndian(screen, 2, quint32(size.height()), 2);
    screen[4] = char(0x80); // a global colour table of two entries
    gif += screen + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    QByteArray image(10, '\0');
    image[0] = ',';
    putLittleEndian(image, 5, quint32(size.width()), 2);
    putLittleEndian(image, 7, quint32(size.height()), 2);
    gif += image + QByteArray("\x02\x02\x44\x01\x00;", 6);
    return gif;
}

// A picture of tests/fixtures/pictures (the HEIC ones are written by its make_heic.py).
inline QByteArray fixturePicture(const char* name)
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/pictures/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kv::test

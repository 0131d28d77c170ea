// Every picture reader is held to one bound, read from the picture's header before anything is
// decoded: a file of a few hundred bytes may declare a gigabyte of pixels.
#include "CpuTime.h"
#include "PeakMemory.h"
#include "PictureHeaders.h"

#include "core/pictures/PictureDecode.h"
#include "core/pictures/PictureFormats.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

struct Hostile
{
    const char* what;
    QByteArray bytes;
    QSize declared; // what it would build, as the refusal states it
};

QList<Hostile> hostilePictures()
{
    return {
        {"HEIC of 16384 x 16384", fixturePicture("huge-declared.heic"), QSize(16384, 16384)},
        {"HEIC that says 64 x 48 and builds 16384 x 16384", fixturePicture("huge-canvas.heic"), QSize(16384, 16384)},
        {"HEIC whose coded stream says 16384 x 16384", fixturePicture("huge-stream.heic"), QSize(16384, 16384)},
        // Each says 64 x 64, in its first parameter set too, while the decoder takes another.
        {"HEIC with a second parameter set of the same id", fixturePicture("twin-sps.heic"), QSize(16384, 16384)},
        {"HEIC with two decoder configurations", fixturePicture("two-hvcc.heic"), QSize(16384, 16384)},
        {"HEIC with parameter sets in its data", fixturePicture("sps-in-data.heic"), QSize(16384, 16384)},
        {"PNG of 16384 x 16384", pngDeclaring(QSize(16384, 16384)), QSize(16384, 16384)},
        {"PNG of 100000 x 1", pngDeclaring(QSize(100000, 1)), QSize(100000, 1)},
        {"JPEG of 65500 x 65500", jpegDeclaring(QSize(65500, 65500)), QSize(65500, 65500)},
        {"GIF of 65535 x 65535", gifDeclaring(QSize(65535, 65535)), QSize(65535, 65535)},
        {"WebP of 16383 x 16383", webpDeclaring(QSize(16383, 16383)), QSize(16383, 16383)},
    };
}

// What a header check or a decode answered, as the user would read it.
template <typename T>
std::string said(const Result<T>& result)
{
    return result ? std::string("(taken)") : result.error().message.toStdString();
}

} // namespace

TEST(PictureBounds, APictureThatDeclaresTooManyPixelsIsRefusedBeforeItIsDecoded)
{
    for (const Hostile& picture : hostilePictures()) {
        SCOPED_TRACE(picture.what);
        ASSERT_FALSE(picture.bytes.isEmpty());
        const PeakMemory memory;
        const auto cpu = processCpuTime();
        // As a row's thumbnail asks for it, and whole, as the receipt reader does.
        const std::string refusal = pictures::tooLarge(picture.declared).message.toStdString();
        for (const QSize& box : {QSize(102, 102), QSize()})
            EXPECT_EQ(said(pictures::decode(picture.bytes, box)), refusal);
        EXPECT_EQ(said(pictures::inspect(picture.bytes)), refusal);
        // Refused from the header: no gigabyte of pixels, no seconds of decoding.
        EXPECT_LT((processCpuTime() - cpu).count(), 250);
        EXPECT_LT(memory.growthMB(), 64);
    }
}

// A grid of tiles of a few dozen bytes each: the decoder's own reading of twenty thousand of them
// took 14 s, and decoding them 24 to 40 s more, for a picture of 128 x 128. A grid of more tiles
// than a picture at the bound needs is refused before its tiles are read; one of that many still
// decodes.
TEST(PictureBounds, AGridOfMoreTilesThanAPictureNeedsIsRefusedBeforeItsTilesAreRead)
{
    const struct
    {
        const char* name;
        bool refused;
    } grids[] = {
        {"tiles-19600.heic", true},
        {"tiles-10000.heic", true},
        {"tiles-258.heic", true}, // all of one tile: the decoder decodes it for each cell
        {"tiles-256.heic", false},
    };
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.name);
        const QByteArray bytes = fixturePicture(grid.name);
        ASSERT_FALSE(bytes.isEmpty());
        const PeakMemory memory;
        const auto cpu = processCpuTime();
        const std::string answer = grid.refused ? pictures::unreadable().message.toStdString() : "(taken)";
        EXPECT_EQ(said(pictures::inspect(bytes)), answer);
        if (grid.refused) {
            EXPECT_LT((processCpuTime() - cpu).count(), 250) << "the header check";
        }
        const Result<QImage> decoded = pictures::decode(bytes);
        EXPECT_EQ(said(decoded), answer);
        if (decoded) {
            EXPECT_EQ(decoded.value().size(), QSize(128, 128));
        }
        if (grid.refused) {
            EXPECT_LT((processCpuTime() - cpu).count(), 250) << "the header check and the decode";
        }
        EXPECT_LT(memory.growthMB(), 64);
    }
}

TEST(PictureBounds, TheBoundIsOneAreaAndOneSideForEveryFormat)
{
    const struct
    {
        QSize size;
        bool fits;
    } cases[] = {
        {QSize(8192, 8192), true}, {QSize(8193, 8192), false}, {QSize(6048, 8064), true},   {QSize(32767, 2048), true},
        {QSize(32768, 1), false},  {QSize(1, 32767), true},    {QSize(12000, 9000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        EXPECT_EQ(pictures::fitsBounds(c.size), c.fits);
        for (const QByteArray& bytes : {pngDeclaring(c.size), bmpDeclaring(c.size)}) {
            const Result<pictures::Header> header = pictures::inspect(bytes);
            EXPECT_EQ(header.ok(), c.fits);
            if (header) {
                EXPECT_EQ(header.value().size, c.size);
            }
        }
    }
    // A JPEG, which decodes straight into a box, may declare more: a 108- or 200-megapixel photo.
    const struct
    {
        QSize size;
        bool fits;
    } jpegCases[] = {
        {QSize(12000, 9000), true},   {QSize(16320, 12240), true}, {QSize(16384, 16384), true},
        {QSize(16385, 16384), false}, {QSize(32767, 8192), true},  {QSize(32768, 8), false},
        {QSize(65500, 65500), false},
    };
    for (const auto& c : jpegCases) {
        SCOPED_TRACE(QStringLiteral("JPEG %1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        EXPECT_EQ(pictures::fitsBounds("jpeg", c.size), c.fits);
        const Result<pictures::Header> header = pictures::inspect(jpegDeclaring(c.size));
        EXPECT_EQ(header.ok(), c.fits);
        if (!header) {
            EXPECT_EQ(header.error(), pictures::tooLarge(c.size, pictures::maxScaledPixels));
        }
    }
    // Qt's own readers refuse to allocate past the same bound.
    pictures::applyAllocationLimit();
    EXPECT_EQ(qint64(QImageReader::allocationLimit()) * 1024 * 1024, pictures::maxPixels * 4);
}

// A 108-megapixel JPEG, the mode some phones shoot in, is drawn: decoded straight into its box,
// never whole, so it costs no more than a picture within the bound of a whole decode.
TEST(PictureBounds, AJpegPastTheWholeBoundIsDecodedOnlyIntoABox)
{
    const QSize photo(12000, 9000);
    const QByteArray bytes = jpegDeclaring(photo);
    const PeakMemory memory;
    for (const QSize& box : {QSize(102, 102), QSize(2048, 2048)}) {
        SCOPED_TRACE(box.width());
        const Result<QImage> thumbnail = pictures::decode(bytes, box);
        ASSERT_TRUE(thumbnail.ok()) << thumbnail.error().message.toStdString();
        EXPECT_EQ(thumbnail.value().size(), photo.scaled(box, Qt::KeepAspectRatio));
    }
    EXPECT_LT(memory.growthMB(), 64);
    const Result<QImage> whole = pictures::decode(bytes, QSize());
    ASSERT_FALSE(whole.ok());
    EXPECT_EQ(whole.error(), pictures::tooLarge(photo));
}

TEST(PictureBounds, APictureIsDecodedAtTheSizeItIsDrawn)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    for (const char* format : {"JPEG", "PNG"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, format));
        const Result<QImage> small = pictures::decode(bytes, QSize(100, 100));
        ASSERT_TRUE(small.ok()) << small.error().message.toStdString();
        EXPECT_EQ(small.value().size(), QSize(100, 75));
        EXPECT_GT(small.value().pixelColor(50, 37).red(), 180);
        const Result<QImage> whole = pictures::decode(bytes);
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(whole.value().size(), QSize(4000, 3000));
    }
}

// A HEIC photo carries a small preview: a thumbnail comes from it when it is large enough, and the
// whole picture is decoded only for more. The preview here shows two halves where the picture
// shows four stripes, so the colours tell which one was decoded.
TEST(PictureBounds, AHeicThumbnailComesFromItsPreview)
{
    const QByteArray heic = fixturePicture("preview.heic");
    ASSERT_FALSE(heic.isEmpty());
    const auto isGreen = [](const QColor& c) { return c.green() > 90 && c.red() < 96; };
    const Result<QImage> thumbnail = pictures::decode(heic, QSize(64, 64));
    ASSERT_TRUE(thumbnail.ok()) << thumbnail.error().message.toStdString();
    EXPECT_EQ(thumbnail.value().size(), QSize(64, 64));
    EXPECT_TRUE(isGreen(thumbnail.value().pixelColor(24, 20))) << "the preview's left half";

    const Result<QImage> whole = pictures::decode(heic);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value().size(), QSize(128, 128));
    EXPECT_TRUE(isGreen(whole.value().pixelColor(8, 20)));
    EXPECT_FALSE(isGreen(whole.value().pixelColor(48, 20))) << "the picture's second stripe";
}

TEST(PictureBounds, WhatIsNoPictureSaysSo)
{
    const QByteArray heic = fixturePicture("receipt.heic");
    const struct
    {
        const char* what;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"text", "not a picture at all", pictures::NotAPicture},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", pictures::NotAPicture},
        {"half a HEIC", heic.left(heic.size() / 2), pictures::Unreadable},
        {"a PNG signature alone", QByteArray("\x89PNG\r\n\x1a\n", 8), pictures::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QImage> decoded = pictures::decode(c.bytes, QSize(40, 40));
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().code, c.code);
    }
}

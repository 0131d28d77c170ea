// HEIC/HEIF photos, the default of many phones, are pictures like PNG and JPEG: told from their
// bytes, decoded, and stored as pictures.
#include "StoreTestSupport.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/StoredFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

using namespace kv;
using namespace kv::test;

namespace {

// 64 × 48: green on the left half, yellow on the right.
QByteArray heicFixture()
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/pictures/receipt.heic"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HeifPictures : public StoreFixture
{
protected:
    std::unique_ptr<AppStore> store = makeStore();
};

} // namespace

TEST_F(HeifPictures, AreToldFromTheirBytesAndDecoded)
{
    const QByteArray bytes = heicFixture();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(pictures::isRasterPicture(bytes));
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(pictures::formatOf(&buffer), QByteArray("heic"));

    QImageReader reader(&buffer);
    buffer.seek(0);
    EXPECT_EQ(reader.size(), QSize(64, 48));
    const QImage image = QImage::fromData(bytes);
    ASSERT_EQ(image.size(), QSize(64, 48));
    // Lossy, so near the colours rather than on them.
    const QColor left = image.pixelColor(8, 24);
    const QColor right = image.pixelColor(56, 24);
    EXPECT_NEAR(left.green(), 0x7d, 24) << left.name().toStdString() << " " << right.name().toStdString();
    EXPECT_LT(left.red(), 0x60);
    EXPECT_GT(right.red(), 0xd0);
    EXPECT_GT(right.green(), 0xa0);
}

TEST_F(HeifPictures, ACutOrForgedFileIsNoPicture)
{
    const QByteArray bytes = heicFixture();
    ASSERT_GT(bytes.size(), 100);
    EXPECT_TRUE(QImage::fromData(bytes.left(bytes.size() / 2)).isNull());
    // The box that names the brand, and nothing a decoder could use after it.
    EXPECT_TRUE(QImage::fromData(bytes.left(40) + QByteArray(200, '\0')).isNull());
    EXPECT_FALSE(pictures::isRasterPicture(QByteArray("\0\0\0\x18"
                                                      "ftypisom",
                                                      12) +
                                           QByteArray(64, 'x')));
}

TEST_F(HeifPictures, AreStoredAsPictures)
{
    const QString path = tmp.filePath(QStringLiteral("IMG_0042.HEIC"));
    writeFile(path, heicFixture());
    const std::optional<QString> name = storeImageFile(*store, path);
    ASSERT_TRUE(name) << store->lastError().value_or(QString()).toStdString();
    EXPECT_TRUE(name->endsWith(QStringLiteral(".HEIC")));
    EXPECT_EQ(QImage(dataDir() + QStringLiteral("/attachments/") + *name).size(), QSize(64, 48));
}

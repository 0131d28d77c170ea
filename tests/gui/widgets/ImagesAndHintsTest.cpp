/*
 * Tests for the image and hint widgets, each backed by a temporary store. Attachment names resolve
 * only as bare names inside their folder. Stored images and merchant logos show a fallback until a
 * picture is decoded or once its file is gone, and the image picker copies picked files into
 * attachments in the background. The hint widgets escape their text and stay within fixed widths.
 * Thumbnail tests cover scaling, caching until the file changes, and decoding of raster content
 * only. Tests that install a dialog or link-opener hook clear it again before returning.
 */
#include "ChildByName.h"
#include "EventLoop.h"
#include "FifoGuard.h"
#include "PicturesDecoded.h"
#include "TempStore.h"
#include "core/store/LogoService.h"
#include "core/store/StoredFiles.h"

#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Thumbnails.h"

#include <QAccessible>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

// Creates the parent folder first, so the attachments or logos folder need not exist yet. Because
// gtest's fatal assertions only return from the current function, a failed save ends this helper,
// not the calling test.
void writeImage(const QString& path, QSize size, QColor color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path, "PNG"));
}

// File dialogs for the picker tests. openFile answers with whatever the test stores in file; every
// other dialog cancels and replacement is refused, so only openFile drives the row.
class OneFileDialogs : public FileDialogs
{
public:
    // Empty until a test sets it, so openFile reports a cancelled pick by default.
    std::optional<QString> file;
    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&) override { return file; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

} // namespace

// Only img-1.png, a plain name of a file inside the attachments folder, resolves. The empty name,
// parent-relative, absolute, dot and subfolder names all give no path.
TEST(Media, OnlyBareNamesInsideTheirFolderCount)
{
    test::TempStore store;
    writeImage(QDir(store->locations().attachmentsDir()).filePath(QStringLiteral("img-1.png")), {4, 4}, Qt::red);
    // A real picture outside the attachments folder, for the escaping names below to aim at.
    writeImage(store.path(QStringLiteral("outside.png")), {4, 4}, Qt::red);
    EXPECT_TRUE(store->files().attachmentPath(QStringLiteral("img-1.png")));
    for (const char* hostile : {"", "../outside.png", "/etc/passwd", "..", ".", "sub/img-1.png"})
        EXPECT_FALSE(store->files().attachmentPath(QString::fromUtf8(hostile))) << hostile;
}

// An empty name, a name that leaves the attachments folder, and a real picture that is still
// decoding all show the same placeholder. After decoding, the 80x20 picture fills the 40x40 square
// by cropping, so the centre pixel (20, 20) takes its colour.
TEST(StoredImage, ShowsTheFileOrThePlaceholder)
{
    test::TempStore store;
    writeImage(QDir(store->locations().attachmentsDir()).filePath(QStringLiteral("wide.png")), {80, 20}, Qt::blue);
    StoredImage empty(*store, QString(), 40, 8);
    EXPECT_EQ(empty.size(), QSize(40, 40));
    const QImage placeholder = empty.grab().toImage();
    // The placeholder must differ from blue, or the later comparisons could not tell it from the
    // picture.
    EXPECT_NE(QColor(placeholder.pixel(20, 20)), QColor(Qt::blue));
    StoredImage wide(*store, QStringLiteral("wide.png"), 40, 8);
    // Grabbed before picturesDecoded is awaited, so this shows the picture is not painted
    // synchronously at construction.
    EXPECT_EQ(wide.grab().toImage(), placeholder) << "the placeholder shows until the picture is in";
    // Blocks on pending picture decodes; the ASSERT ends the test if they never finish.
    ASSERT_TRUE(test::picturesDecoded());
    // Cropped to fill the square: the centre pixel is the image's colour.
    const QImage shot = wide.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(Qt::blue));
    // The name leads out of the attachments folder, so it must look exactly like the empty widget.
    StoredImage escaping(*store, QStringLiteral("../defaults.ini"), 40, 8);
    EXPECT_EQ(escaping.grab().toImage(), placeholder);
}

// Clicking add with a PDF leaves the name empty. With a PNG, the file is copied into attachments
// under a name starting img- that keeps the source's extension, and add gives way to change and
// trash. Trash clears the row's name but leaves the copied file on disk.
TEST(ImagePickerRow, PickCopiesIntoAttachmentsAndTrashOnlyForgetsTheName)
{
    test::TempStore store;
    OneFileDialogs dialogs;
    // The dialog hook is process-wide, so it is reset to null at the end.
    FilePanels::setDialogsForTesting(&dialogs);
    const QString source = store.path(QStringLiteral("Holiday.PNG"));
    writeImage(source, {10, 10}, Qt::green);

    ImagePickerRow row(*store, QStringLiteral("Photo"));
    auto* add = test::child<QPushButton>(row, "addImage");
    auto* change = test::child<QPushButton>(row, "changeImage");
    auto* trash = test::child<QToolButton>(row, "removeImage");
    EXPECT_FALSE(add->isHidden());
    EXPECT_TRUE(change->isHidden());
    EXPECT_TRUE(trash->isHidden());

    // A PDF is ignored without a message.
    dialogs.file = store.path(QStringLiteral("scan.pdf"));
    // Checked right after the click without waiting, since scan.pdf is refused before any copy
    // starts (the file is never even written).
    add->click();
    EXPECT_TRUE(row.filename().isEmpty());

    dialogs.file = source;
    add->click();
    // The copy completes later, so the name is read only once isCopying turns false; the ASSERT
    // stops the test if it never does.
    ASSERT_TRUE(test::waitUntil([&] { return !row.isCopying(); }));
    const QString stored = row.filename();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("img-"))) << stored.toStdString();
    // Extension case is kept as given: Holiday.PNG yields a name ending in .PNG, not .png.
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".PNG")));
    EXPECT_TRUE(QFile::exists(QDir(store->locations().attachmentsDir()).filePath(stored)));
    EXPECT_TRUE(add->isHidden());
    EXPECT_FALSE(change->isHidden());
    // The trash button shows a symbol only; its name is what it does.
    QAccessibleInterface* trashFace = QAccessible::queryAccessibleInterface(trash);
    ASSERT_NE(trashFace, nullptr);
    EXPECT_EQ(trashFace->text(QAccessible::Name), QStringLiteral("Remove image"));

    trash->click();
    EXPECT_TRUE(row.filename().isEmpty());
    // Trash only drops the reference; the copy made earlier is still in attachments.
    EXPECT_TRUE(QFile::exists(QDir(store->locations().attachmentsDir()).filePath(stored)));
    FilePanels::setDialogsForTesting(nullptr);
}

// Picking a path that does not exist while the row already holds old.png keeps old.png. It also
// records an error on the store whose text begins with the fixed prefix.
TEST(ImagePickerRow, FailedCopyKeepsTheNameAndReportsIt)
{
    test::TempStore store;
    OneFileDialogs dialogs;
    FilePanels::setDialogsForTesting(&dialogs);
    dialogs.file = store.path(QStringLiteral("vanished.png"));
    // The third argument seeds the row with an existing name, which is why change is clicked
    // rather than add.
    ImagePickerRow row(*store, QStringLiteral("Photo"), QStringLiteral("old.png"));
    test::child<QPushButton>(row, "changeImage")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !row.isCopying(); }));
    EXPECT_EQ(row.filename(), QStringLiteral("old.png"));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not add image: ")));
    FilePanels::setDialogsForTesting(nullptr);
}

// A decoded logo file wins over the symbol, the symbol wins over the emoji, and with neither given
// a default tag emoji is used. Logo keys are trimmed and lower-cased, e.g. '  Corner Shop '
// becomes 'corner shop', matching the settings entry added later.
TEST(MerchantLogo, FallsBackFromLogoToSymbolToEmoji)
{
    test::TempStore store;
    const LogoTarget shop = LogoTarget::merchant(QStringLiteral("  Corner Shop "));
    EXPECT_EQ(LogoService::key(shop), QStringLiteral("corner shop"));

    // Given both a symbol and an emoji, the symbol is preferred.
    MerchantLogo both(*store, shop, QStringLiteral("🛒"), QStringLiteral("cart"), 28);
    EXPECT_EQ(both.shows(), MerchantLogo::Shows::Symbol);
    MerchantLogo emoji(*store, shop, QStringLiteral("🛒"), std::nullopt, 28);
    EXPECT_EQ(emoji.shows(), MerchantLogo::Shows::Emoji);
    EXPECT_EQ(emoji.emojiText(), QStringLiteral("🛒"));
    MerchantLogo neither(*store, shop);
    EXPECT_EQ(neither.emojiText(), QStringLiteral("🏷️"));

    const QString file = QDir(store->locations().logosDir()).filePath(QStringLiteral("corner.png"));
    writeImage(file, {30, 10}, Qt::red);
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.merchantLogos.insert(QStringLiteral("corner shop"), QStringLiteral("corner.png"));
    });
    // The result is discarded; the call lets the widget see the new settings entry before the test
    // waits for decoding.
    both.shows();
    ASSERT_TRUE(test::picturesDecoded());
    EXPECT_EQ(both.shows(), MerchantLogo::Shows::Logo);

    // Entry kept but file deleted: back to the fallback.
    QFile::remove(file);
    // The settings entry still names corner.png, yet with the file deleted the widget falls back
    // to the symbol without any further edit.
    EXPECT_EQ(both.shows(), MerchantLogo::Shows::Symbol);

    // A wallet logo whose recorded name escapes the folder is no logo.
    const QUuid wallet = QUuid::createUuid();
    // Keyed here by the account UUID without braces, upper-cased. The value '../defaults.ini'
    // leads out of the logos folder, so the fallback symbol shows.
    store->edit(DocumentChange::Settings, [&](AppData& d) {
        d.settings.accountLogos.insert(wallet.toString(QUuid::WithoutBraces).toUpper(),
                                       QStringLiteral("../defaults.ini"));
    });
    MerchantLogo walletLogo(*store, LogoTarget::account(wallet), std::nullopt, QStringLiteral("creditcard"), 28);
    EXPECT_EQ(walletLogo.shows(), MerchantLogo::Shows::Symbol);
}

// The markup is shown literally because the label is plain text. The text comes back unchanged,
// wraps, and the hint keeps at least 90 pixels of height.
TEST(Hints, EmptyHintWrapsPlainText)
{
    EmptyHint hint(QStringLiteral("<b>No expenses</b> yet this month."));
    auto* label = test::child<QLabel>(hint, "emptyHintText");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(hint.text(), QStringLiteral("<b>No expenses</b> yet this month."));
    EXPECT_GE(hint.minimumHeight(), 90);
}

// The static texts are fixed sentences with the task inserted. In the widget, the task is
// HTML-escaped (<, > and & become entities), only the settings path is bolded with no asterisks
// left, and the sentence is capped at 420 pixels. Key links reach the opener only for https; file
// and javascript URLs are refused before it is called.
TEST(Hints, AISetupHintSentenceBoldSpanAndLinks)
{
    EXPECT_EQ(
        AISetupHint::sentence(QStringLiteral("read your statements")),
        QStringLiteral("To read your statements, Quorb uses an AI service. Add a key from any one of these in "
                       "Settings → AI providers — most offer free credit to start, and it takes about two minutes."));
    EXPECT_EQ(AISetupHint::title(), QStringLiteral("Smart features need a quick one-time setup"));
    EXPECT_EQ(AISetupHint::caption(),
              QStringLiteral("A key is like a password that lets Quorb talk to the AI. It's stored only on this "
                             "computer. You can still add and import transactions manually without one."));

    AISetupHint hint(QStringLiteral("<i>x</i> & more"));
    const QString html = test::child<QLabel>(hint, "aiSetupSentence")->text();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Settings → AI providers</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;x&lt;/i&gt; &amp; more")));
    EXPECT_FALSE(html.contains(QStringLiteral("**")));
    EXPECT_LE(test::child<QLabel>(hint, "aiSetupSentence")->maximumWidth(), 420);

    QList<QUrl> opened;
    // Records URLs instead of launching them; cleared with an empty function at the end.
    links::setOpenerForTesting([&](const QUrl& u) { opened << u; });
    const auto labels = hint.findChildren<QLabel*>(QStringLiteral("aiKeyLink"));
    ASSERT_EQ(labels.size(), 3);
    // Emitting the label's signal directly acts as a click on the first key link.
    emit labels[0]->linkActivated(AISetupHint::keyLinks().at(0).url);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_FALSE(links::open(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(links::open(QUrl(QStringLiteral("javascript:alert(1)"))));
    // Still one, so the two refused URLs never reached the opener.
    EXPECT_EQ(opened.size(), 1);
    links::setOpenerForTesting({});
}

// A 1600x800 picture asked for at 100x100 comes back 2:1, between 100 and 200 wide (e.g. 200x100).
// A second request returns the very same pixel buffer from the cache. After the file is replaced
// and its time moved forward, the new 400x400 blue picture is decoded square. A missing file is
// never ready.
TEST(Thumbnails, DecodedOnceAtTheDrawnSizeAndReadAgainWhenTheFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    QImage big(1600, 800, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(path));

    const QImage first = test::decodedThumbnail(path, QSize(100, 100)).image;
    // Aspect ratio kept, about the size asked for (boxes go up in steps), far below the file's.
    EXPECT_EQ(first.width(), 2 * first.height());
    EXPECT_GE(first.width(), 100);
    EXPECT_LE(first.width(), 200);
    EXPECT_EQ(first.pixelColor(10, 10), QColor(Qt::red));
    // From the cache, at once.
    const thumbnails::Thumbnail again = thumbnails::request(path, QSize(100, 100), nullptr);
    ASSERT_TRUE(again.ready());
    // The same buffer, not merely equal pixels, so no second decode took place.
    EXPECT_EQ(again.image.constBits(), first.constBits());

    // The same name now holds another picture: it is read again, not served stale.
    QImage other(400, 400, QImage::Format_RGB32);
    other.fill(Qt::blue);
    QFile::remove(path);
    ASSERT_TRUE(other.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pushes the modification time 5 seconds ahead so it differs from the first file's even when
    // both saves land within the same second.
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    const QImage second = test::decodedThumbnail(path, QSize(100, 100)).image;
    EXPECT_EQ(second.width(), second.height());
    EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::blue));

    EXPECT_FALSE(test::decodedThumbnail(dir.filePath(QStringLiteral("missing.png")), QSize(100, 100)).ready());
}

// Only raster pictures are drawn, told by their content: an SVG under a picture's name, which
// would draw a local file it names, is no picture; nor is a FIFO, which would block the drawing.
TEST(Thumbnails, OnlyRasterPicturesAreDrawn)
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("private.png"));
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::green);
    ASSERT_TRUE(secret.save(local));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\">"
                           "<image width=\"40\" height=\"40\" xlink:href=\"file://" +
                           QFile::encodeName(local) + "\"/></svg>";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool drawn;
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        secret.save(&buffer, "PNG");
    }
    // Each case pairs a name with content. SVG or text under a picture extension is refused, while
    // real PNG bytes are drawn even when named .svg.
    const Case cases[] = {
        {"wish.jpg", svg, false}, {"receipt.svg", svg, false},
        {"logo.png", svg, false}, {"text.png", "not a picture at all", false},
        {"named.svg", png, true}, // a real picture is drawn whatever its name
        {"photo.png", png, true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(test::decodedThumbnail(path, QSize(40, 40)).ready(), c.drawn) << c.name;
    }

    // A named pipe under a picture name must come back not ready rather than block the test, and
    // the guard's rescued() must stay false.
    test::FifoGuard fifo(dir.filePath(QStringLiteral("pipe.png")));
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(test::decodedThumbnail(dir.filePath(QStringLiteral("pipe.png")), QSize(40, 40)).ready());
    EXPECT_FALSE(fifo.rescued());
}

// At 1000x500 the sentence and caption stay at most 420 wide while the title may be wider. Both
// narrow texts sit within 2 pixels of the middle, here x = 500.
TEST(Hints, AISetupHintHoldsOnlyItsTwoTextsTo420)
{
    AISetupHint hint(QStringLiteral("read your statements"));
    hint.resize(1000, 500);
    hint.show();
    // Lets pending show and layout events run so the label geometries are final before they are
    // read.
    QCoreApplication::processEvents();
    auto* title = test::child<QLabel>(hint, "aiSetupTitle");
    auto* caption = test::child<QLabel>(hint, "aiSetupCaption");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_LE(test::child<QLabel>(hint, "aiSetupSentence")->width(), 420);
    EXPECT_LE(caption->width(), 420);
    EXPECT_GT(title->maximumWidth(), 420);
    // Both texts stay centred in the wide hint.
    const int middle = hint.width() / 2;
    EXPECT_NEAR(test::child<QLabel>(hint, "aiSetupSentence")->geometry().center().x(), middle, 2);
    EXPECT_NEAR(caption->geometry().center().x(), middle, 2);
}

TEST(Hints, AISetupHintIsACompactColumnCentredInATallHost)
{
    // At heights 640 and 900, the visible direct children, sorted by top, must form one compact,
    // centred block under half the height.
    for (const int height : {640, 900}) {
        AISetupHint hint(QStringLiteral("read your statements"));
        hint.resize(900, height);
        hint.show();
        QCoreApplication::processEvents();
        auto* caption = test::child<QLabel>(hint, "aiSetupCaption");
        ASSERT_NE(caption, nullptr);
        // The five parts in order, each no more than the column's spacing (plus rounding) below the last.
        QList<QRect> parts;
        for (QWidget* child : hint.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                parts.append(child->geometry());
        }
        std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        ASSERT_GE(parts.size(), 5);
        int top = parts.first().top();
        int bottom = 0;
        int lastBottom = -1;
        for (const QRect& r : parts) {
            // Overlapping or touching parts are skipped. lastBottom keeps the lowest edge so far,
            // so a short part beside a taller earlier one adds no gap.
            if (lastBottom >= 0 && r.top() > lastBottom) {
                EXPECT_LE(r.top() - lastBottom, 16) << height;
            }
            lastBottom = std::max(lastBottom, r.bottom());
            bottom = std::max(bottom, r.bottom());
        }
        // The block sits in the middle of the host.
        EXPECT_NEAR(top, hint.height() - 1 - bottom, 4) << height;
        EXPECT_LT(bottom - top, height / 2) << height;
    }
}

// Attachments, pictures and logos: exact file names, the decision tables of the image and logo
// downloads against a fake server on 127.0.0.1, busy flags and the bare-name rule.
#include "StoreTestSupport.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/LogoService.h"
#include "core/store/StoredFiles.h"

#include "FakeHttpServer.h"
#include "FifoGuard.h"
#include "PictureHeaders.h"
#include "TickingGate.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>

using namespace kv;
using namespace kv::test;

namespace {

// `size` bytes (at least those of a one-pixel PNG) that read as a PNG picture: a real one, whose
// header a reader can check, followed by `fill` bytes that no reader looks at.
QByteArray pictureBytes(int size, char fill = 'p')
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    pixel.save(&buffer, "PNG");
    bytes += QByteArray(qMax(0, size - int(bytes.size())), fill);
    return bytes;
}

// A vector drawing that names a local file: what a picture must never be.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "width=\"10\" height=\"10\"><image width=\"10\" height=\"10\" "
                        "xlink:href=\"file:///etc/hostname\"/></svg>"
                        "<!-- padding padding padding padding padding padding padding padding padding padding -->";

// An address on 127.0.0.1 where nothing listens: the connection is refused.
QString refusedBase()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

class Files : public StoreFixture
{
protected:
    std::unique_ptr<AppStore> store = makeStore();
    FakeHttpServer server;

    QString source(const QString& name, const QByteArray& bytes = "bytes")
    {
        QString path = tmp.filePath(QStringLiteral("picked/") + name);
        writeFile(path, bytes);
        return path;
    }
    QString attachment(const QString& name) const { return dataDir() + QStringLiteral("/attachments/") + name; }

    // Runs fetchImage to its end; returns what it delivered.
    std::optional<QString> fetch(const QString& text)
    {
        std::optional<std::optional<QString>> got;
        store->files().fetchImage(text, nullptr, [&](Result<QString> name) {
            got = name ? std::optional<QString>(name.value()) : std::nullopt;
        });
        EXPECT_TRUE(waitUntil([&] { return got.has_value() && !store->files().busy(); }));
        return got.value_or(std::nullopt);
    }
};

TEST_F(Files, AttachmentLocationsAreBareNamesInTheAttachmentsFolder)
{
    EXPECT_EQ(store->files().attachmentPath(QStringLiteral("missing.png")), attachment(QStringLiteral("missing.png")))
        << "existence is not checked";
    for (const char* name : {"", ".", "..", "../data.json", "/etc/passwd", "sub/a.png", "a\\b.png"})
        EXPECT_FALSE(store->files().attachmentPath(QString::fromUtf8(name))) << name;
}

TEST_F(Files, AttachmentsAreNamedByTransactionAndExtension)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{0b8f5c1e-1d2a-4b7e-9a3c-5d6e7f8a9b0c}"));
    const QString upper = QStringLiteral("0B8F5C1E-1D2A-4B7E-9A3C-5D6E7F8A9B0C");

    EXPECT_EQ(storeAttachment(*store, source(QStringLiteral("receipt.PDF"), "one"), id), upper + ".PDF");
    EXPECT_EQ(storeAttachment(*store, source(QStringLiteral("again.PDF"), "two"), id), upper + ".PDF");
    EXPECT_EQ(readFile(attachment(upper + ".PDF")), QByteArray("two")) << "same extension replaces";
    EXPECT_EQ(storeAttachment(*store, source(QStringLiteral("scan.jpg")), id), upper + ".jpg");
    EXPECT_TRUE(QFileInfo::exists(attachment(upper + ".PDF"))) << "another extension keeps the first";
    EXPECT_EQ(storeAttachment(*store, source(QStringLiteral("noext")), id), upper + ".dat");
    EXPECT_EQ(modeOf(attachment(upper + ".dat")), 0600);
    EXPECT_EQ(modeOf(dataDir() + QStringLiteral("/attachments")), 0700);

    EXPECT_FALSE(storeAttachment(*store, tmp.filePath(QStringLiteral("gone.pdf")), id));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not attach file: ")))
        << store->lastError()->toStdString();
}

// Choosing the file that is already attached changes nothing: no rewrite, even when writing fails,
// and the copy stays whole.
TEST_F(Files, AttachingTheAttachedFileAgainChangesNothing)
{
    const QUuid id = QUuid::createUuid();
    const std::optional<QString> name = storeAttachment(*store, source(QStringLiteral("r.png"), "bytes"), id);
    ASSERT_TRUE(name);
    const QString path = attachment(*name);
    const fileops::FileStamp before = fileops::stamp(path);
    // The attachments' writes only: the data file's own save may come while the copy runs.
    fileops::setWriteFaultForTesting([](const QString& path) {
        return path.contains(QStringLiteral("/attachments/")) ? std::optional<QString>(QStringLiteral("disk full"))
                                                              : std::nullopt;
    });
    EXPECT_EQ(storeAttachment(*store, path, id), name);
    EXPECT_FALSE(store->lastError());
    EXPECT_EQ(fileops::stamp(path), before);
    EXPECT_EQ(readFile(path), QByteArray("bytes"));
    // Another file still goes through the atomic copy, which leaves the old one whole on failure.
    EXPECT_FALSE(storeAttachment(*store, source(QStringLiteral("new.png"), "other"), id));
    EXPECT_EQ(readFile(path), QByteArray("bytes"));
}

TEST_F(Files, PicturesGetNewNames)
{
    const QRegularExpression pattern(
        QStringLiteral("^img-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(png|JPG|webp)$"));
    const auto a = storeImageFile(*store, source(QStringLiteral("photo"), pictureBytes(300)));
    const auto b = storeImageFile(*store, source(QStringLiteral("photo.JPG"), pictureBytes(300)));
    const auto c = storeImageData(*store, pictureBytes(300, 'x'), QStringLiteral("webp"));
    for (const auto& name : {a, b, c}) {
        ASSERT_TRUE(name);
        EXPECT_TRUE(pattern.match(*name).hasMatch()) << name->toStdString();
        EXPECT_TRUE(QFileInfo::exists(attachment(*name)));
    }
    EXPECT_TRUE(a->endsWith(QStringLiteral(".png")));
    EXPECT_NE(*a, *storeImageFile(*store, source(QStringLiteral("photo"), pictureBytes(300))));

    EXPECT_FALSE(storeImageFile(*store, tmp.filePath(QStringLiteral("nothing.png"))));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not add image: ")));
    // The picture's write only: the data file's own save, which may come while the picture is
    // written on its worker, goes through and says nothing.
    fileops::setWriteFaultForTesting([](const QString& path) {
        return path.contains(QStringLiteral("/attachments/")) ? std::optional<QString>(QStringLiteral("disk full"))
                                                              : std::nullopt;
    });
    EXPECT_FALSE(storeImageData(*store, pictureBytes(80), QStringLiteral("png")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not save image: disk full"));
}

TEST_F(Files, ImageAddressesThatAreRefusedBeforeAnyRequest)
{
    const auto busy = countSignal(&store->files(), &StoredFiles::busyChanged);
    for (const char* text : {"", "example.com/cat.png", "ftp://example.com/cat.png", "HTTPS://example.com/a.png",
                             "http://exa mple.com/a.png"}) {
        store->setLastError(std::nullopt);
        EXPECT_FALSE(fetch(QString::fromUtf8(text))) << text;
        EXPECT_EQ(store->lastError(), QStringLiteral("Enter a valid image URL (https://\u2026).")) << text;
    }
    EXPECT_EQ(*busy, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Files, ImageDownloadDecisions)
{
    struct Case
    {
        const char* path;
        int status;
        const char* mime;
        const char* format; // of the bytes served
        int bytes;          // served, or 0 for the picture as it is
        const char* ext;    // stored extension, or nullptr for nothing stored
        const char* error;  // lastError afterwards, or nullptr
    };
    const Case cases[] = {
        {"/cat", 200, "image/jpeg", "JPEG", 0, "jpg", nullptr},
        {"/cat", 200, "image/png", "PNG", 201, "png", nullptr},
        {"/cat", 200, "image/png", "PNG", 200, nullptr, nullptr},     // 200 bytes or fewer: silently nothing
        {"/page.html", 200, "image/png", "PNG", 500, "png", nullptr}, // the MIME type wins over the address
        {"/a", 200, "image/gif", "GIF", 500, "gif", nullptr},
        {"/a", 200, "image/webp; charset=binary", "WEBP", 500, "webp", nullptr},
        {"/PHOTO.JPEG", 200, "application/octet-stream", "JPEG", 0, "jpg", nullptr},
        {"/a.heic", 200, "", "HEIC", 0, "heic", nullptr},
        // Stored under the extension of what it is, whatever the answer calls it: a phone's photo
        // served as a JPEG is a HEIC, and a PNG behind a JPEG's address and type a PNG.
        {"/IMG_0042.jpg", 200, "image/jpeg", "HEIC", 0, "heic", nullptr},
        {"/cat.jpg", 200, "image/jpeg", "PNG", 500, "png", nullptr},
        {"/page.html", 200, "text/html", "PNG", 500, nullptr,
         "That link isn't a direct image. Paste an image URL (ends in .jpg/.png)."},
        {"/cat.png", 404, "image/png", "PNG", 500, nullptr, "Image fetch failed: HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.mime + " " + c.format);
        const QByteArray body = QByteArray(c.format) == "HEIC"  ? fixturePicture("receipt.heic")
                                : QByteArray(c.format) == "GIF" ? gifDeclaring(QSize(1, 1))
                                                                : onePixel(c.format);
        const QByteArray served = c.bytes == 0 ? body : body + QByteArray(qMax(0, c.bytes - int(body.size())), 'p');
        server.reply(c.status, served, c.mime);
        store->setLastError(std::nullopt);
        const auto busy = countSignal(&store->files(), &StoredFiles::busyChanged);
        const auto name =
            fetch(QStringLiteral("  ") + server.baseUrl() + QString::fromUtf8(c.path) + QStringLiteral("\t"));
        EXPECT_EQ(server.lastRequest().target, QByteArray(c.path));
        if (c.ext) {
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->endsWith(QLatin1Char('.') + QString::fromUtf8(c.ext))) << name->toStdString();
            EXPECT_EQ(readFile(attachment(*name)), served);
        } else {
            EXPECT_FALSE(name);
        }
        EXPECT_EQ(store->lastError(), c.error ? std::optional<QString>(QString::fromUtf8(c.error)) : std::nullopt);
        EXPECT_EQ(*busy, 2) << "set, then cleared";
        EXPECT_FALSE(store->files().busy());
    }
}

// A downloaded picture's header is checked on the worker that writes it, as a chosen picture's is:
// the check of a grid of twenty thousand tiles took 14 s, and the window froze for all of it. The
// worker is held at the check until the GUI thread has ticked three times, and a check made on the
// GUI thread, before the worker's or instead of it, is seen by the probe whatever it costs.
TEST_F(Files, ADownloadedPictureIsCheckedOnAWorker)
{
    const QByteArray grid = fixturePicture("tiles-19600.heic");
    ASSERT_FALSE(grid.isEmpty());
    server.reply(200, grid, "image/heic");
    std::optional<Result<QString>> got;
    {
        TickingGate gate(&pictures::setInspectProbeForTesting);
        store->files().fetchImage(server.baseUrl() + QStringLiteral("/grid.heic"), nullptr,
                                  [&](Result<QString> name) { got = std::move(name); });
        ASSERT_TRUE(waitUntil([&] { return got.has_value() && !store->files().busy(); }));
        EXPECT_FALSE(gate.ranOnGuiThread()) << "the picture was checked on the GUI thread";
        EXPECT_TRUE(gate.reached()) << "no worker checked the picture";
        EXPECT_GE(gate.ticksWhileHeld(), 3);
    }
    ASSERT_FALSE(got->ok());
    EXPECT_EQ(store->lastError(), QStringLiteral("Image fetch failed: It could not be read as a picture."));
    EXPECT_TRUE(QDir(dataDir() + QStringLiteral("/attachments")).entryList(QDir::Files).isEmpty());
}

// A picture is a raster image by its content, whatever the server calls it or the address ends in:
// an SVG, which may draw local files into the ledger and wishlist, is never stored.
TEST_F(Files, AnSvgIsNeverStoredAsAPicture)
{
    const std::pair<const char*, const char*> served[] = {
        {"/wish.jpg", "image/jpeg"},
        {"/a", "image/svg+xml"},
        {"/a.png", "application/octet-stream"},
        {"/a.svgz", "image/png"},
    };
    for (const auto& [path, mime] : served) {
        SCOPED_TRACE(std::string(path) + " " + mime);
        server.reply(200, kSvg, mime);
        store->setLastError(std::nullopt);
        EXPECT_FALSE(fetch(server.baseUrl() + QString::fromUtf8(path)));
        EXPECT_EQ(store->lastError(),
                  QStringLiteral("That link isn't a direct image. Paste an image URL (ends in .jpg/.png)."));
    }
    EXPECT_FALSE(storeImageFile(*store, source(QStringLiteral("drawing.jpg"), kSvg)));
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Could not add image: It is not a PNG, JPEG, GIF, WebP, BMP, ICO or HEIC picture."));
    EXPECT_FALSE(storeImageData(*store, kSvg, QStringLiteral("jpg")));
    EXPECT_TRUE(QDir(dataDir() + QStringLiteral("/attachments")).entryList(QDir::Files).isEmpty());
}

// A FIFO chosen as an attachment or a picture is refused at once instead of blocking the copy.
TEST_F(Files, AFifoIsNeverAttached)
{
    FifoGuard fifo(tmp.filePath(QStringLiteral("pipe.jpg")));
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(storeAttachment(*store, tmp.filePath(QStringLiteral("pipe.jpg")), QUuid::createUuid()));
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not attach file: “pipe.jpg” is not a regular file."));
    EXPECT_FALSE(storeImageFile(*store, tmp.filePath(QStringLiteral("pipe.jpg"))));
    EXPECT_FALSE(fifo.rescued());
    EXPECT_TRUE(QDir(dataDir() + QStringLiteral("/attachments")).entryList(QDir::Files).isEmpty());
}

TEST_F(Files, ImageTransportFailureClearsTheBusyFlag)
{
    const auto name = fetch(refusedBase() + QStringLiteral("/cat.png"));
    EXPECT_FALSE(name);
    EXPECT_EQ(store->lastError(), QStringLiteral("Image fetch failed: Could not connect to the server."));
    EXPECT_FALSE(store->files().busy());
}

TEST_F(Files, ADownloadCutShortIsATransportFailure)
{
    // The server announces more bytes than it sends, then closes: half a picture is no picture.
    FakeHttpServer::Reply cut;
    cut.contentType = "image/png";
    cut.chunks = {pictureBytes(500)};
    cut.cutShort = true;
    server.enqueue(cut);
    const auto name = fetch(server.baseUrl() + QStringLiteral("/cat.png"));
    EXPECT_FALSE(name);
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Image fetch failed: ")))
        << store->lastError()->toStdString();
    EXPECT_TRUE(QDir(dataDir() + QStringLiteral("/attachments")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(store->files().busy());
}

class Logos : public Files
{
protected:
    std::optional<ScopedEnv> faviconUrl;
    void SetUp() override { faviconUrl.emplace("QUORB_URL_FAVICON", server.baseUrl().toUtf8()); }
    void TearDown() override
    {
        faviconUrl.reset();
        Files::TearDown();
    }
    QString logo(const QString& name) const { return dataDir() + QStringLiteral("/logos/") + name; }

    void fetchLogo(const QString& domain, const LogoTarget& target)
    {
        bool ended = false;
        store->logos().fetch(domain, target, nullptr, [&](const Status&) { ended = true; });
        EXPECT_TRUE(waitUntil([&] { return ended; }));
    }
};

// A downloaded picture or logo is written and made durable on a worker, as a chosen one is
// copied: the event loop runs while the write waits, the service stays busy until the file is in
// place, and a write that fails there is reported with its reason and leaves no file.
TEST_F(Logos, ADownloadedPictureOrLogoIsWrittenOnAWorker)
{
    struct Route
    {
        const char* name;
        const char* folder;
        QString failure;
        std::function<void(AppStore&, const QString& base, std::function<void(Status)>)> fetch;
        std::function<bool(AppStore&)> busy;
    };
    const Route routes[] = {
        {"picture", "/attachments/", QStringLiteral("Could not save image: disk full"),
         [](AppStore& s, const QString& base, const std::function<void(Status)>& done) {
             s.files().fetchImage(base + QStringLiteral("/cat.png"), nullptr, [done](const Result<QString>& name) {
                 done(name ? Status(Done{}) : Status(name.error()));
             });
         },
         [](AppStore& s) { return s.files().busy(); }},
        {"logo", "/logos/", QStringLiteral("Could not save logo: disk full"),
         [](AppStore& s, const QString&, std::function<void(Status)> done) {
             s.logos().fetch(QStringLiteral("example.com"), LogoTarget::merchant(QStringLiteral("Shop")), nullptr,
                             std::move(done));
         },
         [](AppStore& s) { return s.logos().busy(); }},
    };
    for (const Route& route : routes) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(route.name) + (fails ? " failing" : " writing"));
            store->setLastError(std::nullopt);
            server.reply(200, pictureBytes(500), "image/png");
            if (fails) {
                // The file's own write only; the data file saves as usual.
                const QString folder = QString::fromLatin1(route.folder);
                fileops::setWriteFaultForTesting([folder](const QString& path) {
                    return path.contains(folder) ? std::optional<QString>(QStringLiteral("disk full")) : std::nullopt;
                });
            }
            std::optional<Status> got;
            {
                // Held at the worker's check once the bytes are durable, until the GUI thread
                // ticked three times; a fault stops the write before that check.
                test::TickingGate gate(&PickedFileCopy::setWorkerProbeForTesting);
                route.fetch(*store, server.baseUrl(), [&](Status outcome) { got = std::move(outcome); });
                ASSERT_TRUE(waitUntil([&] { return got.has_value() && !route.busy(*store); }));
                EXPECT_FALSE(gate.ranOnGuiThread()) << "the file was written on the GUI thread";
                if (!fails) {
                    EXPECT_TRUE(gate.reached()) << "no worker wrote the file";
                    EXPECT_GE(gate.ticksWhileHeld(), 3);
                }
            }
            fileops::setWriteFaultForTesting({});
            if (fails) {
                ASSERT_FALSE(got->ok());
                EXPECT_EQ(got->error().message, route.failure);
                EXPECT_EQ(store->lastError(), route.failure);
            } else {
                ASSERT_TRUE(got->ok()) << got->error().message.toStdString();
                EXPECT_FALSE(store->lastError().has_value());
            }
        }
        const QStringList kept =
            QDir(dataDir() + QString::fromLatin1(route.folder)).entryList(QDir::Files | QDir::NoDotAndDotDot);
        ASSERT_EQ(kept.size(), 1) << "the failed write left a file";
        EXPECT_EQ(readFile(dataDir() + QString::fromLatin1(route.folder) + kept.first()).size(), 500);
    }
}

TEST_F(Logos, DomainsAreReducedToTheBareHost)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  https://www.Example.com/path/x ", "example.com"},
        {"http://shop.example.org", "shop.example.org"},
        {"Acme", "acme.com"},
        {"www.acme", "acme.com"},
        {"", ""},
        {" \t ", ""},
        {"https:///", ""},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(LogoService::normalizedDomain(QString::fromUtf8(typed)), QString::fromUtf8(expected)) << typed;
}

TEST_F(Logos, FetchStoresAnAnswerOfMoreThan100BytesAsPng)
{
    const LogoTarget shop = LogoTarget::merchant(QStringLiteral("  Corner Shop "));
    server.reply(200, pictureBytes(101, 'i'), "image/x-icon");
    const auto busy = countSignal(&store->logos(), &LogoService::busyChanged);
    fetchLogo(QStringLiteral("https://www.Corner.example/shop"), shop);
    EXPECT_EQ(server.lastRequest().target, QByteArray("/s2/favicons?sz=128&domain=corner.example"));
    EXPECT_EQ(*busy, 2);
    EXPECT_FALSE(store->lastError());

    const QString name = store->data().settings.merchantLogos.value(QStringLiteral("corner shop"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-m\\.png$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(store->logos().url(LogoTarget::merchant(QStringLiteral("CORNER SHOP"))), logo(name));
    EXPECT_EQ(modeOf(logo(name)), 0600);

    // Exactly 100 bytes is no logo; the message names the domain with ".com" added.
    server.reply(200, pictureBytes(100, 'i'), "image/png");
    fetchLogo(QStringLiteral("Acme"), LogoTarget::merchant(QStringLiteral("Acme")));
    EXPECT_EQ(server.lastRequest().target, QByteArray("/s2/favicons?sz=128&domain=acme.com"));
    EXPECT_EQ(store->lastError(), QStringLiteral("No logo found for acme.com."));
    EXPECT_FALSE(store->logos().has(LogoTarget::merchant(QStringLiteral("Acme"))));
    EXPECT_FALSE(store->logos().busy());
}

// Nothing that forms no host name reaches the icon service: no text, a word with a space, a stray
// character, an emoji, a lone hyphen, or a text that would add to the request's query.
TEST_F(Logos, FetchWithoutAUsableDomainDoesNothing)
{
    const auto busy = countSignal(&store->logos(), &LogoService::busyChanged);
    for (const char* typed :
         {"", "   ", "https://www.", "http://", "my shop.com", "a b", "%%%", "-", "😀", "evil.com&sz=1#x"}) {
        SCOPED_TRACE(typed);
        std::optional<Status> got;
        store->logos().fetch(QString::fromUtf8(typed), LogoTarget::merchant(QStringLiteral("Shop")), nullptr,
                             [&](Status outcome) { got = std::move(outcome); });
        EXPECT_FALSE(got) << "reported inside the call";
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_FALSE(got->ok());
    }
    EXPECT_EQ(*busy, 0);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(store->lastError());
}

// A host of another script goes into the query percent-encoded, as every value does.
TEST_F(Logos, DomainTextIsPercentEncoded)
{
    server.reply(200, pictureBytes(300, 'i'), "image/png");
    fetchLogo(QStringLiteral("Bücher.example"), LogoTarget::merchant(QStringLiteral("Shop")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastRequest().target, QByteArray("/s2/favicons?sz=128&domain=b%C3%BCcher.example"));
}

TEST_F(Logos, FetchTransportFailure)
{
    faviconUrl.emplace("QUORB_URL_FAVICON", refusedBase().toUtf8());
    fetchLogo(QStringLiteral("example.com"), LogoTarget::merchant(QStringLiteral("Shop")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Logo fetch failed: Could not connect to the server."));
    EXPECT_FALSE(store->logos().busy());
}

TEST_F(Logos, AnAnswerCutShortIsATransportFailure)
{
    FakeHttpServer::Reply cut;
    cut.contentType = "image/png";
    cut.chunks = {pictureBytes(300, 'i')};
    cut.cutShort = true;
    server.enqueue(cut);
    fetchLogo(QStringLiteral("example.com"), LogoTarget::merchant(QStringLiteral("Shop")));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Logo fetch failed: ")))
        << store->lastError()->toStdString();
    EXPECT_FALSE(store->logos().has(LogoTarget::merchant(QStringLiteral("Shop"))));
    EXPECT_TRUE(store->data().settings.merchantLogos.isEmpty());
    EXPECT_FALSE(store->logos().busy());
}

TEST_F(Logos, ChosenFilesReplaceDeleteAndRemove)
{
    const QUuid walletId = QUuid::createUuid();
    const LogoTarget wallet = LogoTarget::account(walletId);
    setLogoFile(*store, source(QStringLiteral("bank"), pictureBytes(80, '1')), wallet);
    const QString name = store->data().settings.accountLogos.value(walletId.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-a\\.png$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(store->logos().has(wallet));

    QFile::remove(logo(name));
    EXPECT_FALSE(store->logos().has(wallet)) << "an entry without its file is no logo";
    setLogoFile(*store, source(QStringLiteral("bank"), pictureBytes(80, '2')), wallet);
    EXPECT_EQ(readFile(logo(name)), pictureBytes(80, '2')) << "the same name within a run";

    setLogoFile(*store, source(QStringLiteral("x.png")), LogoTarget::merchant(QStringLiteral(" \t ")));
    EXPECT_TRUE(store->data().settings.merchantLogos.isEmpty()) << "a blank merchant has no logo";

    setLogoFile(*store, tmp.filePath(QStringLiteral("absent.png")), LogoTarget::merchant(QStringLiteral("Shop")));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set logo: ")));
    // The logo's write only: the data file's own save may come while the logo is written.
    fileops::setWriteFaultForTesting([](const QString& written) {
        return written.contains(QStringLiteral("/logos/")) ? std::optional<QString>(QStringLiteral("disk full"))
                                                           : std::nullopt;
    });
    setLogoData(*store, pictureBytes(200, 'x'), LogoTarget::merchant(QStringLiteral("Shop")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Could not save logo: disk full"));
    EXPECT_TRUE(store->data().settings.merchantLogos.isEmpty());
    fileops::setWriteFaultForTesting({});

    store->logos().remove(wallet);
    EXPECT_FALSE(QFileInfo::exists(logo(name)));
    EXPECT_TRUE(store->data().settings.accountLogos.isEmpty());
    const quint64 rev = store->revision();
    store->logos().remove(wallet);
    EXPECT_GT(store->revision(), rev) << "removing a missing logo still schedules a save";
}

TEST_F(Logos, AnSvgIsNeverALogo)
{
    const LogoTarget shop = LogoTarget::merchant(QStringLiteral("Shop"));
    server.reply(200, kSvg, "image/png");
    fetchLogo(QStringLiteral("example.com"), shop);
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Could not save logo: It is not a PNG, JPEG, GIF, WebP, BMP, ICO or HEIC picture."));
    setLogoFile(*store, source(QStringLiteral("logo.png"), kSvg), shop);
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Could not set logo: It is not a PNG, JPEG, GIF, WebP, BMP, ICO or HEIC picture."));
    EXPECT_FALSE(store->logos().has(shop));
    EXPECT_TRUE(store->data().settings.merchantLogos.isEmpty());
}

TEST_F(Logos, RemoveNeverDeletesOutsideTheLogosFolder)
{
    ASSERT_TRUE(settle(*store));
    const QString outside = tmp.filePath(QStringLiteral("data/Kestrelvault/keep.txt"));
    writeFile(outside, "keep");
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.merchantLogos.insert(QStringLiteral("shop"), QStringLiteral("../keep.txt"));
        d.settings.merchantLogos.insert(QStringLiteral("abs"), QStringLiteral("/etc/hostname"));
    });
    EXPECT_FALSE(store->logos().has(LogoTarget::merchant(QStringLiteral("Shop"))));
    store->logos().remove(LogoTarget::merchant(QStringLiteral("Shop")));
    store->logos().remove(LogoTarget::merchant(QStringLiteral("abs")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(store->data().settings.merchantLogos.isEmpty());
}

} // namespace

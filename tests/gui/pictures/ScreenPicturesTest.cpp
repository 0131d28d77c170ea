// Stored pictures as the screens show them: never decoded on the GUI thread, each widget painting
// its placeholder until the worker has the picture and then painting it; a picture past the bounds
// never decoded at all, whether it sits in a ledger row or comes from a wish's image link.
#include "ChildByName.h"
#include "CpuTime.h"
#include "PeakMemory.h"
#include "PictureHeaders.h"
#include "PicturesDecoded.h"
#include "RawHttpServer.h"
#include "ScopedEnv.h"
#include "ScriptedPanel.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "core/store/QuitSave.h"
#include "core/store/StoredFiles.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/transactions/ReceiptSection.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

using namespace kv;

namespace {

// Holds every decode on the worker until opened, so what a paint shows before the worker has the
// picture is certain; notes whether any decode ran on the GUI thread.
class DecodeGate
{
public:
    DecodeGate()
    {
        thumbnails::setBeforeDecodeForTesting([this] {
            m_entered.release();
            // Held there, a decode on the GUI thread would hold the test too: it is let through
            // and noted.
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                m_onGuiThread = true;
                return;
            }
            m_open.acquire();
            m_open.release();
        });
    }
    ~DecodeGate()
    {
        open();
        test::picturesDecoded();
        thumbnails::setBeforeDecodeForTesting({});
    }
    void open()
    {
        if (!m_opened.exchange(true))
            m_open.release();
    }
    bool entered() { return m_entered.available() > 0; }
    bool decodedOnGuiThread() const { return m_onGuiThread; }

private:
    QSemaphore m_open;
    QSemaphore m_entered;
    std::atomic<bool> m_opened = false;
    std::atomic<bool> m_onGuiThread = false;
};

// Counts the paint events a widget gets once no picture is waiting for the worker any more.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int afterDecode = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && thumbnails::pendingCount() == 0)
            ++afterDecode;
        return false;
    }
};

void writePicture(const QString& path, const QColor& color, const QSize& size = QSize(300, 200))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path, "PNG"));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool isRed(const QColor& c)
{
    return c.red() > 180 && c.green() < 70 && c.blue() < 70;
}

// One screen that shows a stored picture: the page, the widget a paint of the picture lands on,
// and the point in it where the picture shows.
struct Screen
{
    std::unique_ptr<LedgerFigures> figures; // for the pages that read the ledger's figures; outlives them
    std::unique_ptr<QWidget> page;
    QWidget* painted = nullptr;
    QPoint where;
};

struct Case
{
    const char* what;
    // Stores a red picture for its record and builds the page that shows it.
    std::function<Screen(test::TempStore&)> build;
};

Screen ledgerRow(test::TempStore& store)
{
    writePicture(QDir(store->locations().attachmentsDir()).filePath("red.png"), Qt::red);
    Transaction t;
    t.payee = "Corner Market";
    t.amount = 12.5;
    t.category = "Groceries";
    t.date = QDateTime::currentDateTimeUtc();
    t.image = "red.png";
    store->addTransactions({t});
    auto page = std::make_unique<TransactionsPage>(*store);
    auto* list = test::child<QAbstractItemView>(*page, "ledgerList");
    Screen screen{nullptr, std::move(page), list->viewport(), {}};
    screen.page->resize(1000, 640);
    screen.page->show();
    QCoreApplication::processEvents();
    // The row below the day's header; its picture sits at its left.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    screen.where = QPoint(row.left() + Theme::spacing(Theme::Spacing::M) + 17, row.center().y());
    return screen;
}

Screen wishCard(test::TempStore& store)
{
    writePicture(QDir(store->locations().attachmentsDir()).filePath("lamp.png"), Qt::red);
    store->edit(DocumentChange::Wishlist, [](AppData& d) {
        WishlistItem w;
        w.name = "Lamp";
        w.price = 40;
        w.image = "lamp.png";
        d.wishlist = {w};
    });
    auto page = std::make_unique<WishlistPage>(*store);
    page->resize(1000, 640);
    page->show();
    QCoreApplication::processEvents();
    auto* band = page->findChild<QWidget*>("imageBand");
    auto* picture = band ? band->findChild<StoredImage*>() : nullptr;
    Screen screen{nullptr, std::move(page), picture, picture ? picture->rect().center() : QPoint()};
    return screen;
}

Screen walletLogo(test::TempStore& store)
{
    writePicture(QDir(store->locations().logosDir()).filePath("bank.png"), Qt::red, QSize(128, 128));
    Account account;
    account.name = "Everyday";
    account.type = AccountType::Checking;
    account.currency = "USD";
    store->edit(DocumentChange::Accounts | DocumentChange::Settings, [&](AppData& d) {
        d.accounts = {account};
        d.settings.accountLogos.insert(account.id.toString(QUuid::WithoutBraces).toUpper(), "bank.png");
    });
    auto figures = std::make_unique<LedgerFigures>(*store);
    auto page = std::make_unique<WalletsPage>(*store, *figures);
    page->resize(1000, 640);
    page->show();
    QCoreApplication::processEvents();
    auto* logo = page->findChild<MerchantLogo*>("walletLogo");
    Screen screen{std::move(figures), std::move(page), logo, logo ? logo->rect().center() : QPoint()};
    return screen;
}

const QList<Case>& screens()
{
    static const QList<Case> all{
        {"ledger row", ledgerRow},
        {"wish card", wishCard},
        {"wallet logo", walletLogo},
    };
    return all;
}

} // namespace

TEST(ScreenPictures, EachPaintsItsPlaceholderUntilTheWorkerHasThePictureThenThePicture)
{
    for (const Case& c : screens()) {
        SCOPED_TRACE(c.what);
        test::TempStore store;
        DecodeGate gate;
        Screen screen = c.build(store);
        ASSERT_NE(screen.painted, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return gate.entered(); })) << "the picture was asked for";

        // The worker holds the picture: the paint shows the placeholder, without waiting for it.
        EXPECT_FALSE(isRed(screen.painted->grab().toImage().pixelColor(screen.where)));
        PaintCounter paints(screen.painted);
        gate.open();
        // The worker's result makes the widget paint again, and then it shows the picture.
        ASSERT_TRUE(test::waitUntil([&] { return paints.afterDecode > 0; }, 20000));
        EXPECT_TRUE(isRed(screen.painted->grab().toImage().pixelColor(screen.where)));
        EXPECT_FALSE(gate.decodedOnGuiThread());
    }
}

TEST(ScreenPictures, APictureForAWidgetThatIsGoneIsKeptForTheNextOne)
{
    test::TempStore store;
    writePicture(QDir(store->locations().attachmentsDir()).filePath("photo.png"), Qt::red);
    {
        DecodeGate gate;
        auto* picture = new StoredImage(*store, "photo.png", 40, 8);
        picture->show();
        picture->grab();
        ASSERT_TRUE(test::waitUntil([&] { return gate.entered(); }));
        delete picture;
        gate.open();
        ASSERT_TRUE(test::picturesDecoded());
    }
    StoredImage again(*store, "photo.png", 40, 8);
    EXPECT_TRUE(isRed(again.grab().toImage().pixelColor(20, 20))) << "decoded once, drawn at once";
}

// A few hundred bytes that declare 16384 x 16384 pixels (a gigabyte decoded), or declare 64 x 48
// and build that canvas or a coded frame that large: the ledger shows the row with its
// placeholder, and neither the GUI thread nor the worker decodes the picture.
TEST(ScreenPictures, AHugeHeicInALedgerRowIsNeverDecoded)
{
    for (const char* name : {"huge-declared.heic", "huge-canvas.heic", "huge-stream.heic"}) {
        SCOPED_TRACE(name);
        test::TempStore store;
        writeBytes(QDir(store->locations().attachmentsDir()).filePath(name), test::fixturePicture(name));
        Transaction t;
        t.payee = "Corner Market";
        t.amount = 12.5;
        t.date = QDateTime::currentDateTimeUtc();
        t.image = name;
        store->addTransactions({t});

        const test::PeakMemory memory;
        const auto processCpu = test::processCpuTime();
        const auto guiCpu = test::threadCpuTime();
        TransactionsPage page(*store);
        page.resize(1000, 640);
        page.show();
        auto* list = test::child<QAbstractItemView>(page, "ledgerList");
        const QRect row = list->visualRect(list->model()->index(1, 0));
        const QPoint where(row.left() + Theme::spacing(Theme::Spacing::M) + 17, row.center().y());
        const QColor first = list->viewport()->grab().toImage().pixelColor(where);
        ASSERT_TRUE(test::picturesDecoded());
        const QColor after = list->viewport()->grab().toImage().pixelColor(where);
        // The placeholder both times: the picture is refused, not drawn.
        EXPECT_EQ(first, after);
        EXPECT_LT((test::threadCpuTime() - guiCpu).count(), test::cpuBudgetMs(1500))
            << "the GUI thread's processor time";
        EXPECT_LT((test::processCpuTime() - processCpu).count(), test::cpuBudgetMs(3000)) << "all threads";
        EXPECT_LT(memory.growthMB(), 150);
    }
}

// Each picture says or builds 16384 x 16384 (a gigabyte of pixels): says so, builds a canvas that
// large, or says 64 x 64 in its first parameter set while the decoder takes another. Chosen as a
// transaction's or a wish's picture or as a logo, read by the receipt scan, or served behind a
// wish's image link or by the website-icon service: refused from its header with that size, and
// nothing is stored or sent.
TEST(ScreenPictures, AHugeHeicChosenOrFetchedAnywhereIsNotStored)
{
    const char* const pictures[] = {"huge-declared.heic", "huge-canvas.heic", "twin-sps.heic", "two-hvcc.heic",
                                    "sps-in-data.heic"};
    const QString tooLarge = "It is 16384 × 16384 pixels; a picture may have at most 67 megapixels.";
    struct Taken
    {
        bool kept = false; // stored, or sent to be read
        QString shown;     // what the user is told
    };
    struct Route
    {
        const char* what;
        const char* prefix; // of the line the user is told
        // Opens the screen and takes the picture the way a user does.
        std::function<Taken(AppStore&, const test::RawHttpServer& server)> take;
    };
    const auto lastError = [](const AppStore& store) { return store.lastError().value_or(QString()); };
    const Route routes[] = {
        {"transaction photo", "Could not add image: ",
         [&](AppStore& store, const test::RawHttpServer&) {
             TransactionEditorSheet editor(store, TransactionEditorSheet::newTransaction(store), true);
             editor.show();
             QTest::mouseClick(test::child<QPushButton>(editor, "addImage"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !editor.isBusy(); }, 20000));
             return Taken{!editor.transaction().image.isEmpty(), lastError(store)};
         }},
        {"receipt scan", "This picture could not be read. ",
         [](AppStore& store, const test::RawHttpServer& server) {
             const test::ScopedEnv anthropicUrl("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
             store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = "sk-ant"; });
             TransactionEditorSheet editor(store, TransactionEditorSheet::newTransaction(store), true);
             editor.show();
             auto* section = test::child<ReceiptSection>(editor, "receiptSection");
             QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 20000));
             const auto* line = test::child<QLabel>(section, "scanReceiptError");
             return Taken{server.requestCount() > 0, line->isVisibleTo(section) ? line->text() : QString()};
         }},
        {"wish picture from a file", "Could not add image: ",
         [&](AppStore& store, const test::RawHttpServer&) {
             WishEditorSheet sheet(store, WishEditorSheet::newWish(), true);
             sheet.show();
             QTest::mouseClick(test::child<QPushButton>(sheet, "addImage"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !sheet.isBusy(); }, 20000));
             return Taken{!sheet.item().image.isEmpty(), lastError(store)};
         }},
        {"wish picture from a link", "Image fetch failed: ",
         [&](AppStore& store, const test::RawHttpServer& server) {
             WishEditorSheet sheet(store, WishEditorSheet::newWish(), true);
             sheet.show();
             QTest::keyClicks(test::child<QLineEdit>(sheet, "imageURLField"), server.baseUrl() + "/lamp.heic");
             QTest::mouseClick(test::child<QPushButton>(sheet, "fetchImageButton"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !store.files().busy(); }, 20000));
             return Taken{!sheet.item().image.isEmpty(), lastError(store)};
         }},
        {"logo from a file", "Could not set logo: ",
         [&](AppStore& store, const test::RawHttpServer&) {
             LogoAssignSheet sheet(store, LogoTarget::merchant("Shop"), "Shop");
             sheet.show();
             QTest::mouseClick(test::child<QPushButton>(sheet, "logoChoose"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !sheet.isCopying(); }, 20000));
             return Taken{store.logos().has(LogoTarget::merchant("Shop")), lastError(store)};
         }},
        {"logo from the website-icon service", "Could not save logo: ",
         [&](AppStore& store, const test::RawHttpServer& server) {
             const test::ScopedEnv faviconUrl("QUORB_URL_FAVICON", server.baseUrl().toUtf8());
             LogoAssignSheet sheet(store, LogoTarget::merchant("Shop"), "Shop");
             sheet.show();
             QTest::keyClicks(test::child<QLineEdit>(sheet, "logoDomain"), "shop.example");
             QTest::mouseClick(test::child<QPushButton>(sheet, "logoFetch"), Qt::LeftButton);
             EXPECT_TRUE(test::waitUntil([&] { return !store.logos().busy(); }, 20000));
             return Taken{store.logos().has(LogoTarget::merchant("Shop")), lastError(store)};
         }},
    };
    for (const char* picture : pictures) {
        const QByteArray heic = test::fixturePicture(picture);
        ASSERT_FALSE(heic.isEmpty()) << picture;
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(picture) + ", " + route.what);
            test::TempStore store;
            test::ScriptedPanel panel;
            panel.answer = store.path("IMG_0001.HEIC");
            writeBytes(*panel.answer, heic);
            FilePanels::setDialogsForTesting(&panel);
            test::RawHttpServer server;
            server.answer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(heic.size()) + "\r\n",
                          heic);
            const test::PeakMemory memory;
            const auto cpu = test::processCpuTime();
            const Taken taken = route.take(*store, server);
            FilePanels::setDialogsForTesting(nullptr);
            EXPECT_FALSE(taken.kept);
            EXPECT_LE(server.requestCount(), 1);
            ASSERT_TRUE(test::picturesDecoded());
            EXPECT_EQ(taken.shown.toStdString(), (QString::fromUtf8(route.prefix) + tooLarge).toStdString());
            EXPECT_EQ(QDir(store->locations().attachmentsDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
            EXPECT_EQ(QDir(store->locations().logosDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
            EXPECT_LT((test::processCpuTime() - cpu).count(), test::cpuBudgetMs(1500));
            EXPECT_LT(memory.growthMB(), 150);
        }
    }
}

// Runs only as the child of the next case: a pending change, and a picture whose decode is under
// way on the worker (held there until the program quits) when the signal comes.
TEST(PictureQuitChild, QuitsWhileAPictureIsDecoded)
{
    const QString dir = qEnvironmentVariable("KV_PICTURE_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs as a child process of ScreenPictures.ASignalToQuitIsObeyedWhileAPictureIsDecoded";
    AppStore::Options options;
    options.locations = StoreLocations{dir, dir + "/defaults.conf"};
    options.saveDelayMs = 60000; // the change below is still waiting for its save when the signal comes
    AppStore store(options);
    store.saves().quit().installHandlers();
    store.saves().saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
    writePicture(QDir(store.locations().attachmentsDir()).filePath("photo.png"), Qt::red);

    // Shared with the decode, which may still look at it after this case has returned.
    const auto quitting = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [quitting] { *quitting = true; });
    thumbnails::setBeforeDecodeForTesting([quitting] {
        std::printf("DECODING\n");
        std::fflush(stdout);
        while (!*quitting)
            QThread::yieldCurrentThread();
    });
    store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = "pending at quit"; });
    StoredImage picture(store, "photo.png", 40, 8);
    picture.show();
    QCoreApplication::exec();
    thumbnails::setBeforeDecodeForTesting({});
}

TEST(ScreenPictures, ASignalToQuitIsObeyedWhileAPictureIsDecoded)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_PICTURE_CHILD_DIR", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PictureQuitChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("DECODING") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("DECODING")) << out.toStdString();

    ::kill(pid_t(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(30000)) << "the signal was not obeyed";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << (out + child.readAll()).toStdString();
    QFile saved(dir.filePath("data.json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("pending at quit")) << "the pending change was written";
}

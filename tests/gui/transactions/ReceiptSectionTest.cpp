// The editor's receipt section: attach, view, remove and the AI receipt reading against a fake
// Anthropic service on 127.0.0.1.
#include "ChildByName.h"
#include "CpuTime.h"
#include "EventLoop.h"
#include "FakeAIProviders.h"
#include "FakeHttpServer.h"
#include "HeldServer.h"
#include "MenuDriving.h"
#include "PeakMemory.h"
#include "PictureHeaders.h"
#include "ScopedEnv.h"
#include "ScriptedPanel.h"
#include "TestStore.h"
#include "TickingGate.h"

#include "core/ai/AIService.h"
#include "core/model/Clock.h"
#include "core/model/WorkerTask.h"
#include "core/pictures/PictureFormats.h"
#include "core/store/StoredFiles.h"
#include "gui/transactions/ReceiptScanRow.h"
#include "gui/transactions/ReceiptSection.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/MoneyField.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>

using namespace kv;
using kv::test::anthropicReply;
using kv::test::FakeHttpServer;
using kv::test::ScopedEnv;
using kv::test::ScriptedPanel;
using kv::test::utc;

namespace {

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The reading's error line under the section, empty while it does not show.
QString scanError(const ReceiptSection& section)
{
    const QLabel* error = test::child<QLabel>(section, "scanReceiptError");
    return error->isVisibleTo(&section) ? error->text() : QString();
}

class ReceiptTest : public ::testing::Test
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    FakeHttpServer ai;
    std::optional<ScopedEnv> anthropicUrl;
    ScriptedPanel panel;
    test::TempStore store;
    QList<QUrl> opened;

    void SetUp() override
    {
        anthropicUrl.emplace("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
        FilePanels::setDialogsForTesting(&panel);
        ReceiptSection::setFileOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        store->edit(DocumentChange::Settings, [](AppData& d) {
            d.settings.apiKey = QStringLiteral("sk-ant");
            d.settings.defaultModel = QStringLiteral("claude-haiku-4-5");
        });
    }
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        ReceiptSection::setFileOpenerForTesting({});
        anthropicUrl.reset();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QString path = store.path(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(ReceiptTest, AttachViewAndRemoveKeepTheNameInTheEditorsCopy)
{
    Transaction tx = TransactionEditorSheet::newTransaction(*store);
    TransactionEditorSheet editor(*store, tx, true);
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->title(), QStringLiteral("Receipt"));
    EXPECT_EQ(test::child<QPushButton>(section, "attachReceiptButton")->text(),
              QStringLiteral("Attach receipt (image or PDF)"));
    EXPECT_FALSE(test::child<QPushButton>(section, "viewReceiptButton")->isVisibleTo(section));

    // Cancelled: nothing happens.
    test::child<QPushButton>(section, "attachReceiptButton")->click();
    EXPECT_EQ(editor.transaction().attachment, QString());

    panel.answer = file(QStringLiteral("bill.PDF"), "%PDF-1.4");
    test::child<QPushButton>(section, "attachReceiptButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !section->isAttaching(); }));
    const QString name = editor.transaction().attachment;
    EXPECT_EQ(QFileInfo(name).suffix(), QStringLiteral("PDF"));
    EXPECT_TRUE(name.startsWith(tx.id.toString(QUuid::WithoutBraces).toUpper()));
    const std::optional<QString> stored = store->files().attachmentPath(name);
    ASSERT_TRUE(stored && QFileInfo::exists(*stored));
    EXPECT_TRUE(test::child<QPushButton>(section, "viewReceiptButton")->isVisibleTo(section));
    EXPECT_FALSE(test::child<QPushButton>(section, "attachReceiptButton")->isVisibleTo(section));
    EXPECT_TRUE(store->data().transactions.isEmpty()) << "the store hears of it only on Save";

    test::child<QPushButton>(section, "viewReceiptButton")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), *stored);

    test::child<QPushButton>(section, "removeReceiptButton")->click();
    EXPECT_EQ(editor.transaction().attachment, QString());
    EXPECT_TRUE(QFileInfo::exists(*stored)) << "the file stays in the folder";
    EXPECT_TRUE(test::child<QPushButton>(section, "attachReceiptButton")->isVisibleTo(section));

    // A receipt whose file has gone opens nothing.
    TransactionEditorSheet other(
        *store,
        [&] {
            Transaction t = tx;
            t.attachment = QStringLiteral("gone.png");
            return t;
        }(),
        false);
    test::child<QPushButton>(test::child<ReceiptSection>(other, "receiptSection"), "viewReceiptButton")->click();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ReceiptTest, ScanOnlyWithAnAnthropicKey)
{
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.apiKey.clear();
        d.settings.openAIKey = QStringLiteral("sk-openai");
    });
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    EXPECT_FALSE(test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")
                     ->isVisibleTo(test::child<ReceiptSection>(editor, "receiptSection")));
    EXPECT_TRUE(test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "attachReceiptButton")
                    ->isVisibleTo(test::child<ReceiptSection>(editor, "receiptSection")));
}

TEST_F(ReceiptTest, ScanningAnAttachedImageFillsTheFormForReview)
{
    ai.reply(200, anthropicReply(QJsonObject{
                      {"payee", "Corner Market"}, {"amount", 18.4}, {"date", "2026-03-02"}, {"note", "milk"}}));
    store->edit(DocumentChange::Rules, [](AppData& d) {
        CategoryRule rule;
        rule.contains = QStringLiteral("market");
        rule.category = QStringLiteral("Groceries");
        d.rules = {rule};
    });
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    panel.answer = file(QStringLiteral("receipt.png"), pngBytes());
    test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "attachReceiptButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !test::child<ReceiptSection>(editor, "receiptSection")->isAttaching(); }));
    panel.opened = 0;

    test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")->click();
    EXPECT_EQ(panel.opened, 0) << "an attached image is read without asking";
    EXPECT_EQ(
        test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")->text(),
        QStringLiteral("Reading receipt\u2026"));
    EXPECT_FALSE(test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")
                     ->isEnabled());
    ASSERT_TRUE(
        test::waitUntil([&] { return !test::child<ReceiptSection>(editor, "receiptSection")->isScanning(); }, 10000));

    const QJsonObject body = QJsonDocument::fromJson(ai.lastRequest().body).object();
    EXPECT_TRUE(QString::fromUtf8(ai.lastRequest().body).contains(QStringLiteral("image/png")));
    EXPECT_EQ(body["model"].toString(), QStringLiteral("claude-haiku-4-5"));
    const Transaction& tx = editor.transaction();
    EXPECT_EQ(tx.payee, QStringLiteral("Corner Market"));
    EXPECT_DOUBLE_EQ(tx.amount, 18.4);
    EXPECT_EQ(tx.date.toLocalTime().date(), QDate(2026, 3, 2));
    EXPECT_EQ(tx.note, QStringLiteral("milk"));
    EXPECT_EQ(tx.category, QStringLiteral("Groceries"));
    EXPECT_FALSE(tx.attachment.isEmpty()) << "the receipt itself is untouched";
    EXPECT_TRUE(store->data().transactions.isEmpty());
}

TEST_F(ReceiptTest, AReadingKeepsATypedNoteAndIgnoresEmptyFields)
{
    ai.reply(200, anthropicReply(QJsonObject{{"payee", ""}, {"amount", 0}, {"note", "from the AI"}}));
    Transaction tx = TransactionEditorSheet::newTransaction(*store);
    tx.payee = QStringLiteral("Typed");
    tx.amount = 7;
    tx.note = QStringLiteral("mine");
    TransactionEditorSheet editor(*store, tx, true);
    // With a PDF attached (or none) the scan asks for an image, which is read but not attached.
    panel.answer = file(QStringLiteral("snap.jpeg"), pngBytes());
    test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")->click();
    EXPECT_EQ(panel.opened, 1);
    ASSERT_TRUE(
        test::waitUntil([&] { return !test::child<ReceiptSection>(editor, "receiptSection")->isScanning(); }, 10000));
    // The picture is a PNG whatever its name says, and is sent as what it is.
    EXPECT_TRUE(QString::fromUtf8(ai.lastRequest().body).contains(QStringLiteral("image/png")));
    EXPECT_EQ(editor.transaction().payee, QStringLiteral("Typed"));
    EXPECT_EQ(editor.transaction().amount, 7);
    EXPECT_EQ(editor.transaction().date, tx.date);
    EXPECT_EQ(editor.transaction().note, QStringLiteral("mine"));
    EXPECT_EQ(editor.transaction().attachment, QString());
}

TEST_F(ReceiptTest, AFailedReadingShowsItsErrorAndUnreadableImagesSendNothing)
{
    ai.reply(401, R"({"error":{"message":"invalid x-api-key"}})");
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");

    panel.answer = file(QStringLiteral("broken.png"), "not an image");
    test::child<QPushButton>(section, "scanReceiptButton")->click();
    // The picture is read on a worker; nothing goes out when it is none.
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 10000));
    EXPECT_TRUE(ai.requests().isEmpty());

    panel.answer.reset();
    test::child<QPushButton>(section, "scanReceiptButton")->click();
    EXPECT_TRUE(ai.requests().isEmpty());

    panel.answer = file(QStringLiteral("ok.gif"), pngBytes());
    test::child<QPushButton>(section, "scanReceiptButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 10000));
    EXPECT_EQ(scanError(*section), QStringLiteral("AI service error (401): invalid x-api-key"));
}

TEST_F(ReceiptTest, AReadingThatArrivesAfterTheEditorClosedIsDropped)
{
    test::HeldServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    auto* editor = new TransactionEditorSheet(*store, TransactionEditorSheet::newTransaction(*store), true);
    panel.answer = file(QStringLiteral("r.png"), pngBytes());
    test::child<QPushButton>(test::child<ReceiptSection>(editor, "receiptSection"), "scanReceiptButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return held.seen(); }));
    delete editor;
    // The request goes with the editor; once its connection is gone no reading can arrive.
    ASSERT_TRUE(test::waitUntil([&] { return held.dropped() == 1; }));
    held.release(anthropicReply(QJsonObject{{"payee", "Late"}, {"amount", 3}}));
    test::settle();
    SUCCEED();
}

namespace {

QByteArray heicReceipt()
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/pictures/receipt.heic"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture a request to the reader carries: its media type and its decoded bytes.
std::pair<QString, QByteArray> sentPicture(const QByteArray& body)
{
    const QJsonArray content =
        QJsonDocument::fromJson(body).object()["messages"].toArray().first().toObject()["content"].toArray();
    for (const auto& part : content) {
        const QJsonObject source = part.toObject()["source"].toObject();
        if (!source.isEmpty())
            return {source["media_type"].toString(), QByteArray::fromBase64(source["data"].toString().toLatin1())};
    }
    return {};
}

} // namespace

TEST_F(ReceiptTest, AHeicPhotoIsAttachedAndScannedAsAJpegOfItself)
{
    ai.reply(200, anthropicReply(QJsonObject{{"payee", "Corner Market"}, {"amount", 18.4}}));
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    editor.show();
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    panel.answer = file(QStringLiteral("IMG_0042.HEIC"), heicReceipt());
    QTest::mouseClick(test::child<QPushButton>(section, "attachReceiptButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !section->isAttaching(); }));
    ASSERT_TRUE(QFileInfo(editor.transaction().attachment).suffix() == QStringLiteral("HEIC"));
    EXPECT_TRUE(test::child<QPushButton>(section, "viewReceiptButton")->isVisibleTo(section));

    panel.opened = 0;
    QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
    EXPECT_EQ(panel.opened, 0) << "the attached photo is read without asking";
    ASSERT_TRUE(section->isScanning()) << scanError(*section).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 10000));
    const auto [mediaType, bytes] = sentPicture(ai.lastRequest().body);
    EXPECT_EQ(mediaType, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(bytes.startsWith("\xff\xd8")) << "a JPEG";
    EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(64, 48));
    EXPECT_EQ(editor.transaction().payee, QStringLiteral("Corner Market"));
}

TEST_F(ReceiptTest, APictureThatCannotBeReadSaysSo)
{
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    editor.show();
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    const QByteArray heic = heicReceipt();
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.heic", heic.left(heic.size() / 2)},
        {"broken.png", "not an image"},
        {"drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"},
    };
    for (const auto& c : cases) {
        panel.answer = file(QString::fromLatin1(c.name), c.bytes);
        QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 10000)) << c.name;
        EXPECT_EQ(scanError(*section), QStringLiteral("This picture could not be read. Choose a PNG, JPEG, GIF, "
                                                      "WebP or HEIC photo of the receipt."))
            << c.name;
    }
    EXPECT_TRUE(ai.requests().isEmpty());

    // A picture that reads clears the message as it goes.
    ai.reply(200, anthropicReply(QJsonObject{{"payee", "Shop"}}));
    panel.answer = file(QStringLiteral("ok.png"), pngBytes());
    QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
    EXPECT_EQ(scanError(*section), QString());
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 10000));
    EXPECT_EQ(sentPicture(ai.lastRequest().body).first, QStringLiteral("image/png"));
}

// A photo of a few hundred bytes that declares 16384 x 16384 pixels: refused from its header, on
// the worker, with its size; nothing is sent and no gigabyte of pixels is ever built.
TEST_F(ReceiptTest, APictureThatDeclaresTooManyPixelsIsRefusedWithItsSize)
{
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    editor.show();
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    panel.answer = file(QStringLiteral("IMG_9999.HEIC"), test::fixturePicture("huge-declared.heic"));
    const test::PeakMemory memory;
    const auto cpu = test::processCpuTime();
    QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }, 20000));
    EXPECT_EQ(scanError(*section), QStringLiteral("This picture could not be read. It is 16384 × 16384 pixels; a "
                                                  "picture may have at most 67 megapixels."));
    EXPECT_TRUE(ai.requests().isEmpty());
    EXPECT_LT((test::processCpuTime() - cpu).count(), test::cpuBudgetMs(1500));
    EXPECT_LT(memory.growthMB(), 150);
}

// The editor goes while the worker holds its picture: the worker stops at its next check, and
// neither a picture nor a reading reaches anything (the sanitizer build runs this suite).
TEST_F(ReceiptTest, ClosingTheEditorDuringAScanDropsItAndNothingArrives)
{
    ai.reply(200, anthropicReply(QJsonObject{{"payee", "Late"}, {"amount", 3}}));
    const struct
    {
        const char* name;
        std::function<void(TransactionEditorSheet*)> close;
    } ways[] = {
        {"Escape", [](TransactionEditorSheet* e) { QTest::keyClick(e, Qt::Key_Escape); }},
        {"Cancel", [](TransactionEditorSheet* e) { QTest::mouseClick(e->cancelButton(), Qt::LeftButton); }},
        {"destroyed", [](TransactionEditorSheet* e) { delete e; }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Holds the picture's worker after the file is read, before it is decoded.
        test::TickingGate held(&BackgroundJob::setWorkerProbeForTesting);
        held.holdUntilReleased();
        // As the ledger opens it: one editor, gone once closed.
        QPointer<TransactionEditorSheet> editor =
            new TransactionEditorSheet(*store, TransactionEditorSheet::newTransaction(*store), true);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        ASSERT_TRUE(test::showActive(editor));
        panel.answer = file(QStringLiteral("IMG_0042.HEIC"), heicReceipt());
        QTest::mouseClick(test::child<QPushButton>(editor.data(), "scanReceiptButton"), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return held.reached(); }));

        way.close(editor);
        test::settle();
        ASSERT_TRUE(editor.isNull());
        held.release();
        WorkerTask::jobsPool()->waitForDone();
        test::settle();
        EXPECT_TRUE(ai.requests().isEmpty()) << "a picture reached the reader after its editor went";
    }
}

namespace {

// Holds the scan's worker at its `nth` look at whether it was cancelled (1: the file read; 2: the
// picture decoded; 3: the request's body made) until released, and records that it got there.
class NthCheckGate
{
public:
    explicit NthCheckGate(int nth)
        : m_nth(nth)
    {
        BackgroundJob::setWorkerProbeForTesting([this] {
            if (++m_seen == m_nth) {
                m_reached = true;
                m_open.acquire();
            }
        });
    }
    ~NthCheckGate()
    {
        release();
        BackgroundJob::setWorkerProbeForTesting({});
        WorkerTask::jobsPool()->waitForDone();
    }
    NthCheckGate(const NthCheckGate&) = delete;
    NthCheckGate& operator=(const NthCheckGate&) = delete;

    bool reached() const { return m_reached.load(); }
    void release() { m_open.release(1'000'000); }

private:
    const int m_nth;
    std::atomic<int> m_seen{0};
    std::atomic<bool> m_reached{false};
    QSemaphore m_open;
};

// A photo of `size` pixels of noise, stored uncompressed: a PNG of tens of megabytes, as a phone's
// photo is.
QByteArray noisePhoto(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator generator(42);
    for (int y = 0; y < image.height(); ++y)
        generator.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return bytes;
}

} // namespace

// The editor closed at any moment of the scan's preparation (the picture read, decoded and made
// into the request) sends nothing: no request is ever started, so no byte of the picture leaves.
TEST_F(ReceiptTest, AnEditorClosedWhileItsScanIsPreparedSendsNothing)
{
    test::HeldServer reader;
    const ScopedEnv readerUrl("QUORB_URL_ANTHROPIC", reader.baseUrl().toUtf8());
    const QString photo = file(QStringLiteral("receipt.png"), pngBytes());
    const struct
    {
        const char* name;
        int heldAtCheck; // 0: closed at once after Scan
    } moments[] = {
        {"right after Scan", 0},
        {"the file read", 1},
        {"the picture decoded", 2},
        {"the request's body made", 3},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        std::optional<NthCheckGate> gate;
        if (moment.heldAtCheck > 0)
            gate.emplace(moment.heldAtCheck);
        QPointer<TransactionEditorSheet> editor =
            new TransactionEditorSheet(*store, TransactionEditorSheet::newTransaction(*store), true);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        ASSERT_TRUE(test::showActive(editor));
        panel.answer = photo;
        QTest::mouseClick(test::child<QPushButton>(editor.data(), "scanReceiptButton"), Qt::LeftButton);
        if (gate) {
            ASSERT_TRUE(test::waitUntil([&] { return gate->reached(); }));
        }
        QTest::keyClick(editor, Qt::Key_Escape);
        test::settle();
        ASSERT_TRUE(editor.isNull());
        gate.reset(); // lets the worker go on and waits for it
        test::settle();
    }
    // A request made now reaches the reader: none of the closed editors' came before it.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> later(
        network.get(QNetworkRequest(QUrl(reader.baseUrl() + QStringLiteral("/later")))));
    ASSERT_TRUE(test::waitUntil([&] { return reader.seen(); }));
    EXPECT_EQ(reader.connections(), 1) << reader.bytesReceived() << " bytes received";
    EXPECT_LT(reader.bytesReceived(), 1000) << "no picture was sent";
}

// A photo of tens of megabytes is made into its request on the worker: when the picture is ready
// the GUI thread only starts the request, so a close a moment after Scan is seen while the
// preparation runs, and the window keeps answering. The body, base64 of the whole photo, is made
// once, and not on the GUI thread.
TEST_F(ReceiptTest, ALargePhotoIsMadeIntoItsRequestOffTheGuiThread)
{
    test::HeldServer reader;
    const ScopedEnv readerUrl("QUORB_URL_ANTHROPIC", reader.baseUrl().toUtf8());
    const QByteArray photo = noisePhoto(QSize(4000, 3000));
    ASSERT_GT(photo.size(), 30 * 1024 * 1024);
    // Shared with the probe, which a worker may still hold should the test end early.
    struct Made
    {
        std::atomic<int> onGuiThread{0};
        std::atomic<int> elsewhere{0};
    };
    const auto made = std::make_shared<Made>();
    AIService::setReceiptBodyProbeForTesting([made, gui = QThread::currentThread()] {
        ++(QThread::currentThread() == gui ? made->onGuiThread : made->elsewhere);
    });
    const auto unprobed = qScopeGuard([] { AIService::setReceiptBodyProbeForTesting({}); });
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    ASSERT_TRUE(test::showActive(&editor));
    ReceiptScanRow* row = test::child<ReceiptScanRow>(editor, "receiptScanRow");
    panel.answer = file(QStringLiteral("IMG_0042.png"), photo);
    QTest::mouseClick(test::child<QPushButton>(row, "scanReceiptButton"), Qt::LeftButton);
    auto* job = row->findChild<BackgroundJob*>();
    ASSERT_NE(job, nullptr);
    bool pictureReady = false;
    QObject::connect(job, &BackgroundJob::ended, row, [&] { pictureReady = true; });
    ASSERT_TRUE(test::waitUntil([&] { return pictureReady; }, 60000));
    // The picture's handing over ends with the request started; then the reader gets its connection.
    ASSERT_TRUE(test::waitUntil([&] { return reader.connections() > 0; }, 60000));
    ASSERT_TRUE(test::waitUntil([&] { return reader.bytesReceived() > photo.size(); }, 60000));
    EXPECT_EQ(made->onGuiThread.load(), 0) << "the GUI thread made the request's body";
    EXPECT_EQ(made->elsewhere.load(), 1) << "a worker made the request's body once";
}

// Pressed with the keyboard, the scan button is off for its work and keeps the keyboard; a picture
// that takes long brings up its busy sheet, whose Cancel has the keyboard meanwhile, and the editor
// keeps the button as the place the keyboard comes back to.
TEST_F(ReceiptTest, TheScanButtonKeepsTheKeyboardThroughTheScan)
{
    ai.reply(200, anthropicReply(QJsonObject{{"payee", "Corner Market"}, {"amount", 18.4}}));
    test::TickingGate held(&BackgroundJob::setWorkerProbeForTesting);
    held.holdUntilReleased();
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    ASSERT_TRUE(test::showActive(&editor));
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    auto* button = test::child<QPushButton>(section, "scanReceiptButton");
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);
    panel.answer = file(QStringLiteral("receipt.png"), pngBytes());

    // Looked at well before the busy sheet may come.
    const bool kept = test::seenBefore(
        BackgroundJob::kProgressDelayMs / 2, [&] { QTest::keyClick(button, Qt::Key_Space); },
        [&] { return !button->isEnabled() && QApplication::focusWidget() == button; });
    EXPECT_TRUE(kept) << "the button let the keyboard go as it turned off";
    EXPECT_EQ(button->text(), QStringLiteral("Reading receipt\u2026"));

    ASSERT_TRUE(test::waitUntil([&] {
        auto* busy = editor.findChild<QWidget*>(QStringLiteral("scanReceiptProgress"));
        return held.reached() && busy && busy->isVisible();
    }));
    EXPECT_EQ(editor.focusWidget(), button);
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !ai.requests().isEmpty(); }));
    EXPECT_EQ(editor.focusWidget(), button) << "the reader is being asked";
    ASSERT_TRUE(test::waitUntil([&] { return !section->isScanning(); }));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(editor.focusWidget(), button);
    // Back in the editor (a window manager activates it again once the busy sheet has gone).
    ASSERT_TRUE(test::showActive(&editor));
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(editor.transaction().payee, QStringLiteral("Corner Market"));
}

// A refusal by a bound says the bound; a file that is no picture is told what to choose; a worker
// that fails on the way says so and ends the scan.
TEST_F(ReceiptTest, ARefusedPictureSaysWhyAndTheScanEnds)
{
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    editor.show();
    ReceiptSection* section = test::child<ReceiptSection>(editor, "receiptSection");
    const QString largeFile = file(QStringLiteral("scan.png"), pngBytes());
    ASSERT_TRUE(QFile(largeFile).resize(pictures::maxFileBytes + 1)); // sparse: nothing is written
    const QString advice =
        QStringLiteral("This picture could not be read. Choose a PNG, JPEG, GIF, WebP or HEIC photo of the receipt.");
    const struct
    {
        const char* name;
        QString path;
        bool workerFails;
        QString said;
    } cases[] = {
        {"past the file bound", largeFile, false,
         QStringLiteral("This picture could not be read. It is larger than 64 MB.")},
        {"past the side bound", file(QStringLiteral("strip.png"), test::pngDeclaring(QSize(40000, 10))), false,
         QStringLiteral("This picture could not be read. It is 40000 × 10 pixels; a picture may be at most 32767 "
                        "pixels wide or high.")},
        {"no picture", file(QStringLiteral("notes.png"), "shopping list"), false, advice},
        // Memory runs out on the worker, after the file is read.
        {"out of memory on the worker", file(QStringLiteral("ok.png"), pngBytes()), true,
         QStringLiteral("This picture could not be read. There was not enough memory to finish it.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.workerFails)
            BackgroundJob::setWorkerProbeForTesting([] { throw std::bad_alloc(); });
        panel.answer = c.path;
        QTest::mouseClick(test::child<QPushButton>(section, "scanReceiptButton"), Qt::LeftButton);
        const bool ended = test::waitUntil([&] { return !section->isScanning(); });
        BackgroundJob::setWorkerProbeForTesting({});
        ASSERT_TRUE(ended);
        EXPECT_EQ(scanError(*section), c.said);
        EXPECT_TRUE(test::child<QPushButton>(section, "scanReceiptButton")->isEnabled());
    }
    EXPECT_TRUE(ai.requests().isEmpty());
}

// The five exports, each from its own control as the user starts it: the ledger's "Export CSV…" and
// "Export Excel (.xlsx)…", Settings' "Export everything to Excel…" and "Export transactions CSV…",
// and the Reports page's "Export PDF". Each writes on a worker while the window answers, writes the
// document as it was when its file was chosen, can be cancelled without touching the destination,
// does not stack a second export on a running one, and finishes (or reports its failure) when the
// page that started it is rebuilt meanwhile.
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "PickedCopies.h"
#include "TempStore.h"
#include "TickingGate.h"

#include "core/figures/LedgerFigures.h"
#include "core/imports/CsvTransactions.h"
#include "core/imports/Xlsx.h"
#include "core/model/Clock.h"
#include "core/model/WorkerTask.h"
#include "core/store/FileOps.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsPage.h"
#include "gui/settings/SettingsPage.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/SheetDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>

using namespace kv;

namespace {

// Answers the save panel with the path the test chose and counts how often it was asked.
class SavePanel : public FileDialogs
{
public:
    QString path;
    int asked = 0;

    std::optional<QString> saveFile(const QString&, const QString&) override
    {
        ++asked;
        return path;
    }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return true; }
};

enum class Page
{
    Ledger,
    Settings,
    Reports,
};

// What the file holds when it is right for the document as it was when it was chosen.
enum class Holds
{
    Csv,
    Workbook,
    Pdf,
};

struct ExportRoute
{
    const char* name;
    Page page;
    const char* control;  // the menu item or the button
    const char* progress; // the stem of the busy sheet's names
    const char* fileName;
    Holds holds;
    const char* successLine; // the line Settings shows; none elsewhere
};

const ExportRoute kRoutes[] = {
    {"LedgerCsv", Page::Ledger, "exportCsvAction", "ledgerExport", "ledger.csv", Holds::Csv, nullptr},
    {"LedgerWorkbook", Page::Ledger, "exportXlsxAction", "ledgerExport", "ledger.xlsx", Holds::Workbook, nullptr},
    {"SettingsWorkbook", Page::Settings, "exportExcelButton", "dataExport", "backup.xlsx", Holds::Workbook,
     "Backup written to backup.xlsx"},
    {"SettingsCsv", Page::Settings, "exportCsvButton", "dataExport", "settings.csv", Holds::Csv,
     "CSV written to settings.csv"},
    {"ReportsPdf", Page::Reports, "reportsExportPDF", "reportExport", "report.pdf", Holds::Pdf, nullptr},
};

class Exports : public ::testing::TestWithParam<ExportRoute>
{
protected:
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    test::TempStore store;
    LedgerFigures figures{*store};
    SavePanel panel;
    // The page inside a window, as the main window holds it.
    std::unique_ptr<QWidget> window;
    QPointer<QWidget> page;

    void SetUp() override
    {
        FilePanels::setDialogsForTesting(&panel);
        store->setData(largeLedger());
        showPage();
    }

    // A fresh page of the route's section, inside a window as the main window holds it.
    void showPage()
    {
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* layout = new QVBoxLayout(window.get());
        switch (GetParam().page) {
        case Page::Ledger:
            page = new TransactionsPage(*store, window.get());
            break;
        case Page::Settings:
            page = new SettingsPage(*store, window.get());
            break;
        case Page::Reports:
            page = new ReportsPage(*store, figures, window.get());
            break;
        }
        layout->addWidget(page);
        ASSERT_TRUE(test::showActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        WorkerTask::jobsPool()->waitForDone();
        FilePanels::setDialogsForTesting(nullptr);
    }

    // 20,000 transactions, among them the longest texts a field keeps (quotes, commas and line
    // breaks included) and nine-digit amounts.
    static AppData largeLedger()
    {
        AppData data;
        data.transactions.reserve(20'000);
        const QString longNote = QStringLiteral("\"Quoted\", with commas,\nand lines ").repeated(100).left(4000);
        for (int i = 0; i < 20'000; ++i) {
            Transaction t;
            t.id = QUuid::createUuid();
            t.date = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC).addSecs(-qint64(i) * 3600);
            t.payee = i % 500 == 0
                          ? QStringLiteral("Payee with a name of seventy characters, as long as a user types it")
                          : QStringLiteral("Shop %1").arg(i);
            t.category = QStringLiteral("Groceries");
            t.amount = i % 1000 == 0 ? 987'654'321.99 : 1 + i % 500 + 0.25;
            t.type = i % 7 == 0 ? TxType::Income : TxType::Expense;
            t.currency = QStringLiteral("USD");
            if (i % 250 == 0)
                t.note = longNote;
            data.transactions.append(t);
        }
        return data;
    }

    const ExportRoute& route() const { return GetParam(); }

    // The route's control, found in the page as the user finds it.
    QAction* menuItem() const { return test::child<QAction>(page, QString::fromLatin1(route().control)); }
    QPushButton* button() const { return test::child<QPushButton>(page, QString::fromLatin1(route().control)); }

    // Starts the export as the user does: the menu opened by a click on its button and the item
    // clicked, or a click on the button.
    void start()
    {
        if (route().page != Page::Ledger) {
            QTest::mouseClick(button(), Qt::LeftButton);
            return;
        }
        ASSERT_TRUE(test::withOpenMenu(
            [&] { QTest::mouseClick(test::child<QWidget>(page, "importExportButton"), Qt::LeftButton); },
            [&](QMenu* menu) { test::choose(menu, menuItem(), test::Pick::Mouse); }));
    }

    // Whether the control would start an export now.
    bool controlIsOn() const { return route().page == Page::Ledger ? menuItem()->isEnabled() : button()->isEnabled(); }

    SheetDialog* progressSheet() const
    {
        return page ? test::shownOrNull<SheetDialog>(page, QString::fromLatin1(route().progress) + "Progress")
                    : nullptr;
    }

    QString successLine() const
    {
        auto* line = page ? page->findChild<QLabel*>(QStringLiteral("exportMessage")) : nullptr;
        return line ? line->text() : QString();
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Checks that the file at `path` is the route's export of `document`.
    void expectExportOf(const AppData& document, const QString& path) const
    {
        switch (route().holds) {
        case Holds::Csv:
            EXPECT_TRUE(contentOf(path) == CSV::exportTransactions(document.transactions).toUtf8())
                << "the CSV is not the document as it was when its file was chosen";
            break;
        case Holds::Workbook: {
            const Result<XLSX::Rows> rows = XLSX::readFirstSheet(path);
            ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
            ASSERT_EQ(rows.value().size(), document.transactions.size() + 1);
            const Transaction& newest = document.transactions.constFirst();
            EXPECT_EQ(rows.value().at(1).value(1), newest.payee);
            EXPECT_EQ(rows.value().at(1).value(3).toDouble(), newest.amount);
            break;
        }
        case Holds::Pdf:
            EXPECT_TRUE(contentOf(path).startsWith("%PDF-"));
            break;
        }
    }
};

void PrintTo(const ExportRoute& route, std::ostream* out)
{
    *out << route.name;
}

std::string routeName(const ::testing::TestParamInfo<ExportRoute>& info)
{
    return info.param.name;
}

} // namespace

// The worker is held until the window has answered three times meanwhile and the document was
// edited; the file is the document as it was when it was chosen, without the edit.
TEST_P(Exports, AreWrittenOnAWorkerWhileTheWindowAnswers)
{
    panel.path = store.path(QString::fromLatin1(route().fileName));
    const AppData chosen = store->data();
    test::TickingGate gate(&BackgroundJob::setWorkerProbeForTesting);
    gate.holdUntilReleased();
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks += gate.reached() ? 1 : 0; });
    ticker.start();
    start();
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 3; })) << "no worker wrote the export";
    EXPECT_FALSE(gate.ranOnGuiThread()) << "the export was written on the GUI thread";
    EXPECT_FALSE(controlIsOn()) << "the control stays on while its export runs";
    Transaction edited = store->data().transactions.constFirst();
    edited.payee = QStringLiteral("Edited after the file was chosen");
    store->update(edited);
    gate.release();

    ASSERT_TRUE(test::waitUntil([&] { return controlIsOn(); }, 60'000));
    EXPECT_FALSE(store->lastError().has_value()) << store->lastError().value_or(QString()).toStdString();
    expectExportOf(chosen, panel.path);
    EXPECT_EQ(test::filesIn(QFileInfo(panel.path).absolutePath()).filter(QStringLiteral(".tmp")), QStringList());
    if (route().successLine) {
        EXPECT_EQ(successLine(), QString::fromUtf8(route().successLine));
    }
    EXPECT_EQ(panel.asked, 1);
}

// While the export waits, its busy sheet names the file and offers Cancel; Cancel or Escape stops
// it and the file there before stays whole, with nothing reported. A second start meanwhile asks
// for no file and stacks no export.
TEST_P(Exports, CancelLeavesTheFileThereBeforeWhole)
{
    const QString folder = store.path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    panel.path = QDir(folder).filePath(QString::fromLatin1(route().fileName));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        {
            QFile before(panel.path);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            before.write("the export of last week");
        }
        panel.asked = 0;
        const QString lineBefore = successLine();
        {
            test::TickingGate gate(&BackgroundJob::setWorkerProbeForTesting);
            gate.holdUntilReleased();
            start();
            // The sheet comes after a delay, the worker's first check when it has done some work
            // (a loaded machine may give it no processor before the sheet shows): both are awaited.
            ASSERT_TRUE(test::waitUntil([&] { return progressSheet() != nullptr && gate.reached(); }));
            SheetDialog* sheet = progressSheet();
            EXPECT_TRUE(sheet->busyIndicator()->isRunning());
            EXPECT_EQ(test::child<QLabel>(sheet, QString::fromLatin1(route().progress) + "File")->text(),
                      QStringLiteral("Writing \u201C%1\u201D\u2026").arg(QString::fromLatin1(route().fileName)));

            // A screen reader's action goes past the modal sheet to the control.
            EXPECT_FALSE(controlIsOn());
            if (route().page == Page::Ledger)
                menuItem()->trigger();
            else
                button()->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(panel.asked, 1) << "a second export stacked on the first";

            if (escape)
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                QTest::mouseClick(test::child<QPushButton>(sheet, QString::fromLatin1(route().progress) + "Cancel"),
                                  Qt::LeftButton);
            EXPECT_TRUE(controlIsOn());
        } // the gate lets the worker go and waits for it
        test::settle();

        EXPECT_EQ(progressSheet(), nullptr);
        EXPECT_EQ(contentOf(panel.path), QByteArray("the export of last week"));
        EXPECT_EQ(test::filesIn(folder), QStringList{QString::fromLatin1(route().fileName)})
            << "a temporary file was left";
        EXPECT_FALSE(store->lastError().has_value());
        EXPECT_EQ(successLine(), lineBefore);
    }
}

// The page is rebuilt (another section chosen) while its export runs: the export still writes the
// file the user asked for, and a failure still reaches the error alert.
TEST_P(Exports, OutliveThePageThatStartedThem)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "writing");
        if (!page)
            showPage();
        store->setLastError(std::nullopt);
        const QString folder = store.path(fails ? QStringLiteral("gone") : QStringLiteral("kept"));
        ASSERT_TRUE(QDir().mkpath(folder));
        panel.path = QDir(folder).filePath(QString::fromLatin1(route().fileName));
        const AppData chosen = store->data();
        {
            test::TickingGate gate(&BackgroundJob::setWorkerProbeForTesting);
            gate.holdUntilReleased();
            start();
            ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
            delete page.data();
            // The folder goes away before the file can replace anything in it.
            if (fails) {
                ASSERT_TRUE(QDir(folder).removeRecursively());
            }
        }
        ASSERT_TRUE(
            test::waitUntil([&] { return fails ? store->lastError().has_value() : QFile::exists(panel.path); }));
        if (fails) {
            EXPECT_FALSE(store->lastError()->isEmpty());
            EXPECT_FALSE(QFile::exists(panel.path));
        } else {
            expectExportOf(chosen, panel.path);
            EXPECT_FALSE(store->lastError().has_value());
        }
    }
}

// A write that fails on the worker (the disk full halfway through the temporary file, or a
// destination that cannot be replaced) reaches the error alert with the writer's words, keeps the
// file there before and the last success line, and leaves the control on for another try.
TEST_P(Exports, AFailedWriteIsReported)
{
    const QString folder = store.path(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    panel.path = QDir(folder).filePath(QString::fromLatin1(route().fileName));
    const QString lineBefore = successLine();
    const QString full = QStringLiteral("No space left on device");
    std::optional<QString> expected;
    switch (route().holds) {
    case Holds::Csv:
        fileops::setWriteFaultForTesting([full](const QString&) { return std::optional<QString>(full); });
        expected = full;
        break;
    case Holds::Pdf:
        ReportPdf::setWriteFaultForTesting([full](const QString&) { return std::optional<QString>(full); });
        expected = full;
        break;
    case Holds::Workbook:
        // A folder where the file should go: the rename over it fails.
        ASSERT_TRUE(QDir().mkpath(panel.path));
        break;
    }
    if (route().holds != Holds::Workbook) {
        QFile before(panel.path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("the export of last week");
    }
    start();
    ASSERT_TRUE(test::waitUntil([&] { return store->lastError().has_value(); }, 60'000));
    fileops::setWriteFaultForTesting({});
    ReportPdf::setWriteFaultForTesting({});
    ASSERT_TRUE(test::waitUntil([&] { return controlIsOn(); }));
    if (expected) {
        EXPECT_TRUE(store->lastError()->contains(*expected)) << store->lastError()->toStdString();
        EXPECT_EQ(contentOf(panel.path), QByteArray("the export of last week"));
    } else {
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not write the workbook")))
            << store->lastError()->toStdString();
        EXPECT_TRUE(QFileInfo(panel.path).isDir());
    }
    EXPECT_EQ(test::filesIn(folder).filter(QStringLiteral(".tmp")), QStringList()) << "a temporary file was left";
    EXPECT_EQ(successLine(), lineBefore);
}

// A worker that fails on its way (memory runs out while it writes) still ends the export in a
// message, never in silence, leaves no file behind and the control on for another try.
TEST_P(Exports, AWorkerThatFailsIsReported)
{
    const QString folder = store.path(QStringLiteral("short"));
    ASSERT_TRUE(QDir().mkpath(folder));
    panel.path = QDir(folder).filePath(QString::fromLatin1(route().fileName));
    BackgroundJob::setWorkerProbeForTesting([] { throw std::bad_alloc(); });
    start();
    const bool reported = test::waitUntil([&] { return store->lastError().has_value(); }, 60'000);
    BackgroundJob::setWorkerProbeForTesting({});
    ASSERT_TRUE(reported) << "the export ended without a word";
    EXPECT_EQ(*store->lastError(), QStringLiteral("There was not enough memory to finish it."));
    EXPECT_TRUE(test::waitUntil([&] { return controlIsOn(); }));
    EXPECT_EQ(test::filesIn(folder), QStringList()) << "a file was left";
}

INSTANTIATE_TEST_SUITE_P(Routes, Exports, ::testing::ValuesIn(kRoutes), routeName);

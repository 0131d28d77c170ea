// Quitting while a large import of the ledger is being made ready on its worker (the rows checked
// against a large ledger, the new ledger merged): the worker stops at its next look, so the program
// ends within moments, the import is discarded and the change that waited for its save is written.
// A signal (SIGTERM from a logout) saves first and cancels as the event loop ends; File ▸ Quit
// cancels first, then saves.
#include "ChildRun.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "ScriptedPanel.h"
#include "StoreTestSupport.h"

#include "core/figures/LedgerFigures.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/ledgerio/LedgerImportExport.h"
#include "core/store/QuitSave.h"
#include "core/store/StoreJobs.h"
#include "core/store/TransactionOrder.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/FilePanels.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

const QDate kQuitDays(2026, 3, 2);
constexpr int kQuitStored = 8000;
constexpr int kQuitFileRows = 10000;

// The ledger the file is checked against: many transactions on the file's three days, so the
// duplicate check meets thousands for each row.
TransactionList quitLedger()
{
    TransactionList list;
    for (int i = 0; i < kQuitStored; ++i) {
        Transaction t = makeTx(QStringLiteral("Stored %1").arg(i),
                               QDateTime(kQuitDays.addDays(i % 3), QTime(9, 0), Qt::UTC), 10 + i);
        t.id = QUuid::createUuid();
        list.append(std::move(t));
    }
    txorder::sort(list);
    return list;
}

// A bank's export on the same three days, none of it like a stored transaction.
QByteArray quitCsv()
{
    QByteArray csv = "Date,Description,Category,Amount,Type,Notes\n";
    for (int i = 0; i < kQuitFileRows; ++i) {
        csv += kQuitDays.addDays(i % 3).toString(Qt::ISODate).toLatin1() + ",Shop " + QByteArray::number(i) +
               ",Groceries," + QByteArray::number(50000 + i) + ".25,Expense,\n";
    }
    return csv;
}

// Counts a step's looks at whether it was cancelled, never saying it was.
struct CountedLooks
{
    int count = 0;
    importpipeline::CancelCheck check()
    {
        return [this] {
            ++count;
            return false;
        };
    }
};

} // namespace

// Runs only as the child of ImportQuit: the main window, an import held at a look in the middle of
// its preparation, a change waiting for its save, and then the quit by the road named.
TEST(ImportQuitChild, QuitsDuringThePreparation)
{
    const QByteArray road = qgetenv("KV_IMPORT_QUIT_CHILD");
    if (road.isEmpty())
        GTEST_SKIP() << "runs as a child process of ImportQuit";
    const QString dir = qEnvironmentVariable("KV_IMPORT_QUIT_DIR");
    const QString csvPath = dir + QStringLiteral("/bank.csv");
    AppStore::Options options;
    options.locations.dataDirectory = dir;
    options.locations.userDefaultsFile = dir + QStringLiteral("/defaults.ini");
    options.singleInstance = false;
    options.saveDelayMs = 60000;
    AppStore store(options);
    store.saves().quit().installHandlers();
    store.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions = quitLedger(); });
    store.saves().saveNow();
    ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));

    // The worker's looks, in order: the read's, one before the preparation, the rows made ready,
    // the merge. Counted here on the same file and ledger.
    CountedLooks reading;
    Result<CSV::RowsRead> read = ledgerio::readCsv(csvPath, reading.check());
    ASSERT_TRUE(read.ok());
    CountedLooks preparing;
    CountedLooks merging;
    std::optional<importpipeline::PreparedIngest> whole = importpipeline::prepareIngest(
        store.data(), read.value().transactions, read.value().skippedRows, preparing.check());
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(importpipeline::mergeAhead(*whole, store.data(), merging.check()));
    ASSERT_EQ(whole->outcome.imported, kQuitFileRows);
    ASSERT_GE(preparing.count, 4) << "the preparation hardly looks whether it was cancelled";
    const int firstPreparing = reading.count + 2;
    const int holdAt = reading.count + 1 + preparing.count / 2;
    const int lastLook = reading.count + 1 + preparing.count + merging.count;

    QApplication::setQuitOnLastWindowClosed(true);
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    ScriptedPanel panel;
    panel.answer = csvPath;
    FilePanels::setDialogsForTesting(&panel);

    // The worker is held at a look in the middle of the preparation until the import is cancelled;
    // the looks after that are counted.
    std::atomic<int> looks{0};
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<int> looksAfterCancel{0};
    QSemaphore go;
    BackgroundJob::setWorkerProbeForTesting([&] {
        const int look = looks.fetch_add(1) + 1;
        if (released.load()) {
            looksAfterCancel.fetch_add(1);
            return;
        }
        if (look == holdAt) {
            held.store(true);
            go.acquire();
        }
    });
    bool cancelledByTheQuit = false;
    QObject::connect(&store.jobs(), &StoreJobs::runningChanged, [&](StoreJob job, bool running) {
        if (job != StoreJob::LedgerImport || running || !held.load())
            return;
        cancelledByTheQuit = true;
        released.store(true);
        go.release();
    });
    {
        LedgerFigures figures(store);
        MainWindow window(store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        ASSERT_TRUE(showActive(&window));
        window.select(Section::Transactions);
        auto* page = currentPage<TransactionsPage>(window);
        chooseLedgerFileItem(*page, QStringLiteral("Import CSV\u2026"));
        ASSERT_TRUE(waitUntil([&] { return held.load(); }, 60000));
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("pending at quit"); });
        ASSERT_TRUE(showActive(&window));
        QTimer::singleShot(0, qApp, [&] {
            if (road == "signal") {
                ::kill(::getpid(), SIGTERM);
                return;
            }
            // File ▸ Quit by the keys: Alt+F, then the item.
            withOpenMenu(
                [&] {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F,
                                    Qt::AltModifier);
                },
                [&](QMenu* menu) { choose(menu, child<QAction>(window, "quitAction"), Pick::Keys); });
        });
        // Only there to end a broken build: a program that never quits.
        QTimer brokenBuild;
        brokenBuild.setSingleShot(true);
        QObject::connect(&brokenBuild, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
        brokenBuild.start(60000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not quit";
    }
    // A worker the quit left held is let go here, so the child ends and says so.
    if (!released.exchange(true))
        go.release();
    QThreadPool::globalInstance()->waitForDone();
    BackgroundJob::setWorkerProbeForTesting({});
    FilePanels::setDialogsForTesting(nullptr);
    PageRegistry::clearForTesting();
    std::printf("QUIT held:%d first:%d last:%d cancelled:%d after:%d\n", holdAt, firstPreparing, lastLook,
                int(cancelledByTheQuit), looksAfterCancel.load());
    std::fflush(stdout);
}

// A quit by a signal and by File ▸ Quit during the preparation: the preparation saw the cancel at
// the look it was held at, in its middle, and looked no more (it stopped there rather than running
// to its end); the import is discarded and the change that waited is in the data file.
TEST(ImportQuit, AQuitDuringALargeImportsPreparationStopsItAndDiscardsTheImport)
{
    for (const char* road : {"signal", "file-quit"}) {
        SCOPED_TRACE(road);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("bank.csv")), quitCsv());
        const ChildRun child = runAsChild(QStringLiteral("ImportQuitChild.*"),
                                          {{QStringLiteral("KV_IMPORT_QUIT_CHILD"), QString::fromLatin1(road)},
                                           {QStringLiteral("KV_IMPORT_QUIT_DIR"), dir.path()}});
        const QByteArray& out = child.out;
        ASSERT_TRUE(child.ended) << "the program did not quit during the import\n" << out.toStdString();
        EXPECT_EQ(child.status, QProcess::NormalExit);
        EXPECT_EQ(child.code, 0) << out.toStdString();

        const qsizetype at = out.indexOf("QUIT ");
        ASSERT_GE(at, 0) << out.toStdString();
        int held = 0, first = 0, last = 0, cancelled = 0, after = 0;
        ASSERT_EQ(std::sscanf(out.constData() + at, "QUIT held:%d first:%d last:%d cancelled:%d after:%d", &held,
                              &first, &last, &cancelled, &after),
                  5)
            << out.toStdString();
        EXPECT_GT(held, first) << "held before the preparation";
        EXPECT_LT(held, last) << "held after the preparation";
        EXPECT_EQ(cancelled, 1) << "the quit did not cancel the import";
        EXPECT_EQ(after, 0) << "the preparation went on after it saw the cancel";

        const AppData saved = decodeFile(dir.filePath(QStringLiteral("data.json")));
        EXPECT_EQ(saved.settings.userName, QStringLiteral("pending at quit"));
        EXPECT_EQ(saved.transactions.size(), kQuitStored) << "rows of the discarded import were written";
    }
}

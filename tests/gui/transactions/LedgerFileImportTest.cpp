// The ledger's file imports from the Import / Export menu: large files read on a worker while the
// window answers, a busy state that cancels, bounds checked before the work, and what the summary
// says about rows that could not be read.
#include "ChildByName.h"
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "OpenSheet.h"
#include "TestStore.h"
#include "TickingGate.h"

#include "core/imports/ImportLimits.h"
#include "core/imports/Xlsx.h"
#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "core/store/DocumentSize.h"
#include "core/store/SaveQueue.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/SheetDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace kv;
using kv::test::utc;

namespace {

// Answers the open panel with a path and counts how often it was asked.
class CountingPanel : public FileDialogs
{
public:
    std::optional<QString> openPath;
    int opened = 0;

    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&) override
    {
        ++opened;
        return openPath;
    }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

enum class Kind
{
    Csv,
    Workbook,
};

const char* itemText(Kind kind)
{
    return kind == Kind::Csv ? "Import CSV\u2026" : "Import Excel (.xlsx)\u2026";
}

// Holds the import's worker at its first check until the test lets it go, and records where that
// check ran.
class WorkerGate : public test::TickingGate
{
public:
    WorkerGate()
        : TickingGate([](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); })
    {
        holdUntilReleased();
    }
};

class LedgerFileImportTest : public ::testing::Test
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;
    CountingPanel panel;

    void SetUp() override { FilePanels::setDialogsForTesting(&panel); }
    void TearDown() override { FilePanels::setDialogsForTesting(nullptr); }

    QString writeFile(const QString& name, const QByteArray& bytes) { return store.writeFile(name, bytes); }

    // `rows` rows of a bank export, as CSV or as a workbook.
    QString bankFile(Kind kind, int rows)
    {
        if (kind == Kind::Csv) {
            QByteArray csv = "Date,Description,Category,Amount,Type,Notes\n";
            csv.reserve(qsizetype(rows) * 64);
            for (int i = 0; i < rows; ++i) {
                csv += QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate).toLatin1() + ",Shop " +
                       QByteArray::number(i) + ",Groceries," + QByteArray::number(1 + i % 500) + ".25,Expense,\n";
            }
            return writeFile(QStringLiteral("bank.csv"), csv);
        }
        const auto text = [](const QString& s) { return XLSX::Cell::text(s); };
        XLSX::Sheet sheet{
            QStringLiteral("Sheet1"),
            {{text(QStringLiteral("Date")), text(QStringLiteral("Description")), text(QStringLiteral("Category")),
              text(QStringLiteral("Amount")), text(QStringLiteral("Type"))}}};
        sheet.rows.reserve(rows + 1);
        for (int i = 0; i < rows; ++i) {
            sheet.rows.append({text(QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate)),
                               text(QStringLiteral("Shop %1").arg(i)), text(QStringLiteral("Groceries")),
                               XLSX::Cell::number(1 + i % 500 + 0.25), text(QStringLiteral("Expense"))});
        }
        QString path = store.path(QStringLiteral("bank.xlsx"));
        EXPECT_TRUE(XLSX::write({sheet}, path).ok());
        return path;
    }

    static void choose(TransactionsPage& view, const char* item)
    {
        test::chooseLedgerFileItem(view, QString::fromUtf8(item));
    }

    // A ledger page placed in `window`, as the main window holds it.
    TransactionsPage* addPage(QWidget& window)
    {
        if (!window.layout()) {
            window.resize(1000, 700);
            new QVBoxLayout(&window);
        }
        auto* page = new TransactionsPage(*store, &window);
        window.layout()->addWidget(page);
        page->show();
        return page;
    }

    // Imports a bank export of 500 rows from a ledger page in `window` and lets the page go while
    // the worker, held by `gate`, reads it.
    void importFromAPageThatGoes(QWidget& window, WorkerGate& gate)
    {
        panel.openPath = bankFile(Kind::Csv, 500);
        QPointer<TransactionsPage> page = addPage(window);
        ASSERT_TRUE(test::showActive(&window));
        choose(*page, itemText(Kind::Csv));
        ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
        delete page.data();
    }

    static bool settled(TransactionsPage& view)
    {
        return !FilePanels::isAsking() && !test::ledgerFileMenu(view)->isImporting();
    }
};

class LargeFile : public LedgerFileImportTest, public ::testing::WithParamInterface<Kind>
{
};

} // namespace

// A bank export of 60,000 rows: the window keeps answering (a timer ticks) while the worker reads
// it, and the whole file comes in with the summary the alert shows.
TEST_P(LargeFile, IsReadOnAWorkerWhileTheWindowAnswers)
{
    constexpr int kRows = 60'000;
    panel.openPath = bankFile(GetParam(), kRows);
    // The worker waits at its first check until the window has answered three times meanwhile.
    test::TickingGate gate(
        [](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); });
    TransactionsPage view(*store);

    choose(view, itemText(GetParam()));
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }, 120'000));
    EXPECT_TRUE(gate.reached());
    EXPECT_FALSE(gate.ranOnGuiThread()) << "the file was read on the GUI thread";
    EXPECT_GE(gate.ticksWhileHeld(), 3);
    EXPECT_EQ(*test::importSummary(view),
              QStringLiteral("Imported %1 transactions from %2.")
                  .arg(kRows)
                  .arg(GetParam() == Kind::Csv ? QStringLiteral("bank.csv") : QStringLiteral("bank.xlsx")));
    EXPECT_EQ(store->data().transactions.size(), kRows);
    EXPECT_EQ(panel.opened, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargeFile, ::testing::Values(Kind::Csv, Kind::Workbook),
                         [](const auto& info) { return info.param == Kind::Csv ? "Csv" : "Workbook"; });

// While a read runs the page shows it busy, from the moment the file is chosen, with the file's
// name and Cancel; Cancel (a click, or Space on it from the keyboard) stops it, and the document,
// the alert and the error line stay as they were. Another import meanwhile asks for no file.
TEST_F(LedgerFileImportTest, CancelLeavesTheDocumentUntouched)
{
    struct
    {
        Kind kind;
        bool keyboard;
    } cases[] = {{Kind::Csv, false}, {Kind::Workbook, false}, {Kind::Csv, true}, {Kind::Workbook, true}};
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions = {test::tx(QStringLiteral("Kept"), 10, TxType::Expense)}; });
    TransactionsPage view(*store);
    view.resize(780, 600);
    ASSERT_TRUE(test::showActive(&view));
    auto* bar = test::child<QWidget>(view, "ledgerImport");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(itemText(c.kind)) + (c.keyboard ? " Space on Cancel" : " Cancel clicked"));
        panel.openPath = bankFile(c.kind, 2000);
        panel.opened = 0;
        const quint64 before = store->revision();
        WorkerGate gate;

        choose(view, itemText(c.kind));
        ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
        EXPECT_TRUE(test::ledgerFileMenu(view)->isImporting());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(test::child<BusyIndicator>(bar, "ledgerImportBusy")->isRunning());
        EXPECT_TRUE(
            test::child<QLabel>(bar, "ledgerImportFile")->text().contains(QFileInfo(*panel.openPath).fileName()));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing blocks the window";

        // A second activation (a screen reader's action) starts nothing.
        for (const char* name : {"importCsvAction", "importXlsxAction"}) {
            QAction* again = test::child<QAction>(test::ledgerFileMenu(view)->menu(), QString::fromLatin1(name));
            EXPECT_FALSE(again->isEnabled());
            again->trigger();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.opened, 1);

        auto* cancel = test::child<QPushButton>(bar, "ledgerImportCancel");
        if (c.keyboard) {
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Space);
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        EXPECT_FALSE(test::ledgerFileMenu(view)->isImporting());
        gate.release();
        WorkerTask::jobsPool()->waitForDone();
        test::backInTheLoop();

        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(store->revision(), before);
        EXPECT_EQ(store->data().transactions.size(), 1);
        EXPECT_FALSE(test::importSummary(view).has_value());
        EXPECT_EQ(test::importAlert(view), nullptr);
        EXPECT_FALSE(store->lastError().has_value());
        EXPECT_TRUE(
            test::child<QAction>(test::ledgerFileMenu(view)->menu(), QStringLiteral("importCsvAction"))->isEnabled());
    }
}

// The document changed while the file was read: the duplicate check sees it as it is then.
TEST_F(LedgerFileImportTest, ATransactionAddedDuringTheReadCountsForDuplicates)
{
    panel.openPath = writeFile(QStringLiteral("two.csv"), "Date,Payee,Amount\n2026-03-02,Market,30.00\n"
                                                          "2026-03-03,Bakery,4.00\n");
    TransactionsPage view(*store);
    WorkerGate gate;
    choose(view, itemText(Kind::Csv));
    ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
    store->add(test::tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2, 9)));
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    EXPECT_EQ(*test::importSummary(view),
              QStringLiteral("Imported 1 transactions from two.csv. Skipped 1 likely duplicate."));
    EXPECT_EQ(store->data().transactions.size(), 2);
}

// Past a bound a file is refused with its reason, before the work it would cost: a 1 GB CSV by its
// size, a workbook by the cells its rows make. Nothing changes.
TEST_F(LedgerFileImportTest, AFilePastTheBoundsIsRefusedWithItsReason)
{
    const QString huge = store.path(QStringLiteral("huge.csv"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30)); // sparse: no gigabyte is written
    }
    // 150 rows reaching column XFD: 2.4 million cells from a few kilobytes.
    QByteArray wide = "<worksheet><sheetData>";
    for (int r = 1; r <= 150; ++r)
        wide += "<row><c><v>1</v></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>2</v></c></row>";
    wide += "</sheetData></worksheet>";
    const auto package = XLSX::detail::zipEntries({{QStringLiteral("xl/worksheets/sheet1.xml"), wide}});
    ASSERT_TRUE(package.ok());
    struct
    {
        Kind kind;
        QString path;
        QString error;
    } cases[] = {
        {Kind::Csv, huge,
         QStringLiteral("\u201Chuge.csv\u201D is too large to import: it holds more than 8 million characters of text. "
                        "Export a shorter period instead.")},
        {Kind::Workbook, writeFile(QStringLiteral("wide.xlsx"), package.value()),
         QStringLiteral("The worksheet is too large to read: its rows and columns make more than 2 million cells.")},
    };
    TransactionsPage view(*store);
    const quint64 before = store->revision();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        store->setLastError(std::nullopt);
        panel.openPath = c.path;
        choose(view, itemText(c.kind));
        ASSERT_TRUE(test::waitUntil([&] { return settled(view); }));
        EXPECT_EQ(store->lastError(), std::optional<QString>(c.error));
        EXPECT_FALSE(test::importSummary(view).has_value());
    }
    EXPECT_EQ(store->revision(), before);
}

// Rows that give no transaction are said in the summary, singular or plural; a file without such
// rows keeps the summary as it was.
TEST_F(LedgerFileImportTest, TheSummarySaysHowManyRowsCouldNotBeRead)
{
    const auto text = [](const char* s) { return XLSX::Cell::text(QString::fromUtf8(s)); };
    // A shared string index the workbook does not hold damages its row.
    const QByteArray damagedSheet =
        "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row><c><v>45296</v></c><c t=\"s\"><v>3</v></c><c><v>12.5</v></c></row>"
        "<row><c><v>45297</v></c><c t=\"s\"><v>99999999999999999999</v></c><c><v>3</v></c></row>"
        "<row><c><v>45298</v></c><c t=\"s\"><v>-1</v></c><c><v>4</v></c></row></sheetData></worksheet>";
    const QByteArray strings =
        "<sst><si><t>Date</t></si><si><t>Payee</t></si><si><t>Amount</t></si><si><t>Shop</t></si></sst>";
    const auto damaged = XLSX::detail::zipEntries({{QStringLiteral("xl/sharedStrings.xml"), strings},
                                                   {QStringLiteral("xl/worksheets/sheet1.xml"), damagedSheet}});
    ASSERT_TRUE(damaged.ok());
    const QString oneBad = store.path(QStringLiteral("one.xlsx"));
    ASSERT_TRUE(XLSX::write({XLSX::Sheet{QStringLiteral("Sheet1"),
                                         {{text("Date"), text("Payee"), text("Amount")},
                                          {text("2026-03-01"), text("Bakery"), XLSX::Cell::number(3.2)},
                                          {text("2026-03-01"), text("Kiosk"), text("n/a")}}}},
                            oneBad)
                    .ok());
    struct
    {
        Kind kind;
        QString path;
        QString summary;
    } cases[] = {
        {Kind::Csv,
         writeFile(QStringLiteral("bank.csv"), "Date,Payee,Amount\n2026-03-01,A,1\n2026-03-01,B,(2.00)\n"
                                               "2026-03-01,C,3\n2026-03-01,D,0\n2026-03-01,E,5\n2026-03-01,F,6\n"),
         QStringLiteral("Imported 4 transactions from bank.csv. 2 rows could not be read and were skipped.")},
        {Kind::Workbook, oneBad,
         QStringLiteral("Imported 1 transactions from one.xlsx. 1 row could not be read and was skipped.")},
        {Kind::Workbook, writeFile(QStringLiteral("damaged.xlsx"), damaged.value()),
         QStringLiteral("Imported 1 transactions from damaged.xlsx. 2 rows could not be read and were skipped.")},
        {Kind::Csv, writeFile(QStringLiteral("clean.csv"), "Date,Payee,Amount\n2026-02-01,G,7\n"),
         QStringLiteral("Imported 1 transactions from clean.csv.")},
    };
    TransactionsPage view(*store);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        panel.openPath = c.path;
        choose(view, itemText(c.kind));
        ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
        EXPECT_EQ(*test::importSummary(view), c.summary);
        EXPECT_FALSE(store->lastError().has_value());
        ASSERT_NE(test::importAlert(view), nullptr);
        test::importAlert(view)->button(QMessageBox::Ok)->click();
    }
    // The damaged workbook's rows named nobody: its one row came in as written, the others not at all.
    QStringList payees;
    for (const Transaction& t : store->data().transactions)
        payees.append(t.payee);
    payees.sort();
    EXPECT_EQ(payees, (QStringList{"A", "Bakery", "C", "E", "F", "G", "Shop"}));
}

// With the data file already at the size Quorb keeps, nothing a file brings could go in: the file
// the user picks is refused before it is read, CSV and workbook alike. The refusal names the
// document's own size, where reading the file first named it with the file's 20,000 rows (about
// 11 MB against 2 MB here), and the document stays as it was.
TEST_F(LedgerFileImportTest, AFullDocumentRefusesAFileBeforeReadingIt)
{
    struct LoweredBounds
    {
        LoweredBounds() { DataFile::setBoundsForTesting(qint64(16) << 20, qint64(1) << 20); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered;
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        for (int i = 0; i < 4000; ++i) {
            Transaction t;
            t.payee = QStringLiteral("Payee %1").arg(i);
            t.date = utc(2026, 1, 1, 9).addSecs(-3600 * qint64(i));
            t.amount = 1 + i % 90;
            d.transactions.append(t);
        }
    });
    store->saves().saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saves().isSaving() && !store->saves().hasUnsavedChanges(); }));
    const qint64 size = store->saves().size().bytes();
    ASSERT_GT(size, DataFile::keepFileBytes());
    const QString refusal = DataFile::pastKeepBound(size + 1).description();

    TransactionsPage view(*store);
    const quint64 before = store->revision();
    for (const Kind kind : {Kind::Csv, Kind::Workbook}) {
        SCOPED_TRACE(itemText(kind));
        store->setLastError(std::nullopt);
        panel.openPath = bankFile(kind, 20000);
        choose(view, itemText(kind));
        ASSERT_TRUE(test::waitUntil([&] { return settled(view) && store->lastError().has_value(); }));
        EXPECT_EQ(store->lastError().value_or(QString()).toStdString(), refusal.toStdString());
        EXPECT_FALSE(test::importSummary(view).has_value());
    }
    EXPECT_EQ(store->revision(), before);
    EXPECT_EQ(store->data().transactions.size(), 4000);
}

// A workbook whose cells name shared strings it does not hold (no shared-string table at all, or
// indexes past its end) has those rows left out, never read as their index numbers; when that leaves
// nothing to import, the error says so, not that the amounts (a plain 5 here) were unreadable.
TEST_F(LedgerFileImportTest, AWorkbookWhoseSharedStringsAreMissingSaysSo)
{
    const QByteArray inlineHeader =
        "<row><c t=\"inlineStr\"><is><t>Date</t></is></c><c t=\"inlineStr\"><is><t>Payee</t>"
        "</is></c><c t=\"inlineStr\"><is><t>Amount</t></is></c></row>";
    const auto sheet = [](const QByteArray& rows) {
        return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    };
    const auto workbook = [this](const QString& name, const QByteArray& sheetXml, const QByteArray& strings) {
        QList<QPair<QString, QByteArray>> entries{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml}};
        if (!strings.isNull())
            entries.append({QStringLiteral("xl/sharedStrings.xml"), strings});
        const auto package = XLSX::detail::zipEntries(entries);
        EXPECT_TRUE(package.ok());
        return writeFile(name, package.value());
    };
    const QString cause = QStringLiteral("its cells name shared strings the workbook does not hold");
    struct
    {
        QString path;
        QString error;
    } cases[] = {
        {workbook(QStringLiteral("noss.xlsx"),
                  sheet(inlineHeader + "<row><c><v>45296</v></c><c t=\"s\"><v>0</v></c><c><v>5</v></c></row>"),
                  QByteArray()),
         QStringLiteral("Nothing was imported from \u201Cnoss.xlsx\u201D: ") + cause + QStringLiteral(".")},
        {workbook(QStringLiteral("header.xlsx"),
                  sheet("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
                        "<row><c><v>45296</v></c><c t=\"s\"><v>3</v></c><c><v>5</v></c></row>"),
                  QByteArray()),
         QStringLiteral("Nothing was imported from \u201Cheader.xlsx\u201D: ") + cause + QStringLiteral(".")},
        {workbook(QStringLiteral("past.xlsx"),
                  sheet(inlineHeader + "<row><c><v>45296</v></c><c t=\"s\"><v>7</v></c><c><v>5</v></c></row>"),
                  "<sst><si><t>Shop</t></si></sst>"),
         QStringLiteral("Nothing was imported from \u201Cpast.xlsx\u201D: ") + cause + QStringLiteral(".")},
        {workbook(QStringLiteral("mixed.xlsx"),
                  sheet(inlineHeader + "<row><c><v>45296</v></c><c t=\"s\"><v>0</v></c><c><v>5</v></c></row>"
                                       "<row><c><v>45297</v></c><c t=\"inlineStr\"><is><t>Kiosk</t></is></c>"
                                       "<c t=\"inlineStr\"><is><t>n/a</t></is></c></row>"),
                  QByteArray()),
         QStringLiteral("Nothing was imported from \u201Cmixed.xlsx\u201D: ") + cause +
             QStringLiteral(", and no other row has an amount that reads as a number (such as 1234.56) other than "
                            "zero.")},
    };
    TransactionsPage view(*store);
    const quint64 before = store->revision();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        store->setLastError(std::nullopt);
        panel.openPath = c.path;
        choose(view, itemText(Kind::Workbook));
        ASSERT_TRUE(test::waitUntil([&] { return settled(view) && store->lastError().has_value(); }));
        EXPECT_EQ(store->lastError().value_or(QString()).toStdString(), c.error.toStdString());
        EXPECT_FALSE(test::importSummary(view).has_value());
    }
    EXPECT_EQ(store->revision(), before);
}

// A workbook whose cells carry no reference: its columns are where the header says, as written.
TEST_F(LedgerFileImportTest, AWorkbookWithoutCellReferencesImportsItsColumns)
{
    const QByteArray sheet =
        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Date</t></is></c><c "
        "t=\"inlineStr\"><is><t>Payee</t></is></c><c t=\"inlineStr\"><is><t>Amount</t></is></c>"
        "</row><row><c t=\"inlineStr\"><is><t>2024-01-05</t></is></c><c t=\"inlineStr\"><is><t>Shop"
        "</t></is></c><c><v>12.5</v></c></row></sheetData></worksheet>";
    const auto package = XLSX::detail::zipEntries({{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    ASSERT_TRUE(package.ok());
    panel.openPath = writeFile(QStringLiteral("plain.xlsx"), package.value());
    TransactionsPage view(*store);
    choose(view, itemText(Kind::Workbook));
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("Imported 1 transactions from plain.xlsx."));
    ASSERT_EQ(store->data().transactions.size(), 1);
    const Transaction& t = store->data().transactions.constFirst();
    EXPECT_EQ(t.payee, QStringLiteral("Shop"));
    EXPECT_EQ(t.amount, 12.5);
    EXPECT_EQ(t.date.toLocalTime().date(), QDate(2024, 1, 5));
}

// A page let go while its import reads (its window closing) does not take the import with it: the
// worker's rows still reach the document, once.
TEST_F(LedgerFileImportTest, APageGoneDuringTheReadStillImports)
{
    WorkerGate gate;
    QWidget window;
    ASSERT_NO_FATAL_FAILURE(importFromAPageThatGoes(window, gate));
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return store->data().transactions.size() == 500; }));
    WorkerTask::jobsPool()->waitForDone();
    test::backInTheLoop();
    EXPECT_EQ(store->data().transactions.size(), 500);
    EXPECT_FALSE(store->lastError().has_value());
}

// A page built anew while an import reads, the one that started it gone (its window rebuilt the
// ledger), shows the import reading and hears how it ends: the rows come in and the "Import
// complete" alert comes up over it, once, as its bar goes.
TEST_F(LedgerFileImportTest, APageBuiltAnewDuringTheReadShowsItAndHearsItsEnd)
{
    WorkerGate gate;
    QWidget window;
    ASSERT_NO_FATAL_FAILURE(importFromAPageThatGoes(window, gate));

    TransactionsPage* page = addPage(window);
    auto* bar = test::child<QWidget>(*page, "ledgerImport");
    EXPECT_TRUE(bar->isVisible()) << "the import reading shows no busy state";
    EXPECT_TRUE(test::ledgerFileMenu(*page)->isImporting());
    EXPECT_TRUE(test::child<QLabel>(bar, "ledgerImportFile")->text().contains(QStringLiteral("bank.csv")));

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return test::importAlert(*page) != nullptr; })) << "the import ended unheard";
    test::backInTheLoop();
    EXPECT_EQ(*test::importSummary(*page), QStringLiteral("Imported 500 transactions from bank.csv."));
    EXPECT_EQ(window.findChildren<QMessageBox*>(QStringLiteral("importCompleteAlert")).size(), 1);
    EXPECT_EQ(store->data().transactions.size(), 500);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(test::ledgerFileMenu(*page)->isImporting());
    EXPECT_FALSE(store->lastError().has_value());
}

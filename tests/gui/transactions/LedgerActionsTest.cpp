// The ledger's actions: row menu, undo banner, bulk bar, exports, imports and AI categorisation.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "OpenSheet.h"
#include "ScopedEnv.h"
#include "TestStore.h"
#include "core/store/CategoryRules.h"

#include "core/imports/Xlsx.h"
#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/transactions/UndoBanner.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/FitLabel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace kv;
using kv::test::FakeHttpServer;
using kv::test::tx;
using kv::test::utc;

namespace {

// The four Import / Export item texts, each ending in a single ellipsis character. chooseFileItem
// hands them to the helper that picks the item, so a label change in the menu must be made here as
// well.
const char* const kExportCsv = "Export CSV\u2026";
const char* const kExportXlsx = "Export Excel (.xlsx)\u2026";
const char* const kImportCsv = "Import CSV\u2026";
const char* const kImportXlsx = "Import Excel (.xlsx)\u2026";

// Gives the id without braces and in upper case. The AI test writes ids this way into the fake
// server's JSON and searches the request body for the same form, so a body that writes ids another
// way would fail those checks.
QString upperId(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Answers the panels from a script and records what they were asked.
class ScriptedDialogs : public FileDialogs
{
public:
    // The answer every save panel gets. It is nullopt until a test sets it, and nullopt plays a
    // cancelled panel, which the xlsx export test uses to check that nothing is written.
    std::optional<QString> savePath;
    // The answer every open panel gets, which is the file an import reads. nullopt plays a
    // cancelled panel.
    std::optional<QString> openPath;
    // Every name the code proposed to a save panel, in the order asked. Tests compare it to check
    // the default export file name.
    QStringList suggested;

    std::optional<QString> saveFile(const QString&, const QString& suggestedName) override
    {
        // The name is recorded even when the scripted answer is a cancel, so a cancelled export
        // still shows its suggested name.
        suggested.append(suggestedName);
        return savePath;
    }
    std::optional<QString> openFile(const QString&) override { return openPath; }
    // Folder panels are always cancelled; none of these tests picks a folder.
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    // Always agrees to replace, so an export over an existing file goes ahead without a prompt.
    // The CSV export test writes to the same path twice.
    bool confirmReplace(const QString&) override { return true; }
};

// Each test gets a fixed clock, a temporary store and scripted panels. Members are built in
// declaration order, so the clock is in place before the store is made.
class LedgerActionsTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    // A fresh store for each test. Its path() and writeFile() put files in its own folder.
    test::TempStore store;
    ScriptedDialogs dialogs;

    // The panels and the write fault are set through static calls. SetUp routes every panel to the
    // script, and TearDown undoes both settings so that neither leaks into later tests.
    void SetUp() override { FilePanels::setDialogsForTesting(&dialogs); }
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        fileops::setWriteFaultForTesting({});
    }

    // Stores three rows, already newest first, in one edit that replaces the whole transaction
    // list. The middle row gets a note with a comma and quotes, to test CSV quoting, and a
    // subcategory, which the bulk recategorise test expects to see cleared. The list is returned
    // so tests can refer to the ids.
    QList<Transaction> seed()
    {
        QList<Transaction> list = {
            tx(QStringLiteral("Cafe Luna"), 4.5, TxType::Expense, utc(2026, 3, 4), QStringLiteral("Dining")),
            tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2)),
            tx(QStringLiteral("Employer"), 900, TxType::Income, utc(2026, 2, 27), QStringLiteral("Salary")),
        };
        list[1].note = QStringLiteral("weekly, \"big\" shop");
        list[1].subcategory = QStringLiteral("Produce");
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = list; });
        return list;
    }

    static QAction* action(QMenu* menu, const char* name)
    {
        return test::child<QAction>(menu, QString::fromLatin1(name));
    }
    // Payees in store order. The store keeps rows newest first, so comparing this list checks both
    // which rows exist and where they sort.
    QStringList payees()
    {
        QStringList out;
        for (const Transaction& t : store->data().transactions)
            out.append(t.payee);
        return out;
    }
    // Writes the bytes into the store's folder and returns the full path, ready to be set as the
    // open panel's answer.
    QString writeFile(const QString& name, const QByteArray& bytes) { return store.writeFile(name, bytes); }
    // Chooses `item` of the Import / Export menu as a user does: a click on the button opens the
    // menu, a click on the item chooses it. Returns once the item's panel has answered and the
    // import it started, if any, has ended.
    static void chooseFileItem(TransactionsPage& view, const char* item)
    {
        test::chooseLedgerFileItem(view, QString::fromUtf8(item));
        // Waits for the panel, any import and any export to finish; the next assertions read their
        // results. If the wait times out, ASSERT_TRUE leaves only this helper, and the calling
        // test carries on with the failure already recorded.
        ASSERT_TRUE(test::waitUntil([&] {
            return !FilePanels::isAsking() && !test::ledgerFileMenu(view)->isImporting() &&
                   !test::ledgerFileMenu(view)->isExporting();
        }));
        // An import's summary follows its rows in an event of its own.
        test::runTimersFor(50);
    }

    // Presses the alert's OK; the alert goes.
    static void dismissAlert(TransactionsPage& view)
    {
        // The OK click is what clears the import summary. Tests that import again after this
        // therefore start with no summary, and their waitUntil sees only the new one.
        ASSERT_NE(test::importAlert(view), nullptr);
        test::importAlert(view)->button(QMessageBox::Ok)->click();
        EXPECT_FALSE(test::importSummary(view).has_value());
    }

    // The page shown, as the row menu's right click needs.
    static void show(TransactionsPage& view)
    {
        // Gives the page a size and makes it the active window; the row menu's right click lands
        // on row geometry that exists only once the page is shown.
        view.resize(1000, 700);
        ASSERT_TRUE(test::showActive(&view));
    }
};

} // namespace

TEST_F(LedgerActionsTest, RowMenuEditsDuplicatesAndDeletesOnlyTheClickedRow)
{
    // Rows 1 and 2 are selected while the menu is opened on row 0. This shows that the row menu
    // acts on the row clicked, not on the selection.
    const QList<Transaction> list = seed();
    TransactionsPage view(*store);
    show(view);
    view.setSelection({list[1].id, list[2].id});

    QStringList texts;
    ASSERT_TRUE(test::withRowMenu(view, list[0].id, [&](QMenu* menu) {
        for (QAction* a : menu->actions())
            texts.append(a->text());
        // The menu is closed inside the callback, so the next chooseRowItem opens a fresh menu.
        menu->close();
    }));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Edit"), QStringLiteral("Duplicate"), QStringLiteral("Delete")}));

    // Edit opens the editor sheet; reject() closes it without a change. processEvents lets the
    // sheet go before the next right click.
    ASSERT_TRUE(test::chooseRowItem(view, list[0].id, "rowEditAction"));
    ASSERT_NE(test::openSheet<TransactionEditorSheet>(view, "transactionEditor"), nullptr);
    test::openSheet<TransactionEditorSheet>(view, "transactionEditor")->reject();
    QCoreApplication::processEvents();

    // The copy is dated now, so it sorts first; everything else is kept.
    ASSERT_TRUE(test::chooseRowItem(view, list[0].id, "rowDuplicateAction"));
    ASSERT_EQ(store->data().transactions.size(), 4);
    const Transaction& copy = store->data().transactions.first();
    EXPECT_NE(copy.id, list[0].id);
    EXPECT_EQ(copy.date, utc(2026, 3, 5, 15));
    // Everything but id and date must match the source row: copy both from the copy into the
    // expected value, then compare whole transactions.
    Transaction expected = list[0];
    expected.id = copy.id;
    expected.date = copy.date;
    EXPECT_EQ(copy, expected);

    // Row 1 is also in the selection, but only it goes. The list shows the original Cafe Luna and
    // its copy, then Employer.
    ASSERT_TRUE(test::chooseRowItem(view, list[1].id, "rowDeleteAction"));
    EXPECT_EQ(payees(),
              (QStringList{QStringLiteral("Cafe Luna"), QStringLiteral("Cafe Luna"), QStringLiteral("Employer")}));
    EXPECT_TRUE(test::child<UndoBanner>(view, "undoBanner")->isVisibleTo(&view));
    EXPECT_EQ(test::child<FitLabel>(view, "undoBannerText")->text(), QStringLiteral("Deleted 1 transaction"));

    test::child<QPushButton>(test::child<UndoBanner>(view, "undoBanner"), "undoBannerUndo")->click();
    // Undo puts Market back in its date place, between the Cafe Luna rows and Employer, and hides
    // the banner.
    EXPECT_EQ(payees(), (QStringList{QStringLiteral("Cafe Luna"), QStringLiteral("Cafe Luna"), QStringLiteral("Market"),
                                     QStringLiteral("Employer")}));
    EXPECT_FALSE(test::child<UndoBanner>(view, "undoBanner")->isVisibleTo(&view));
}

TEST_F(LedgerActionsTest, ClosingTheBannerKeepsTheDeleteUndoable)
{
    const QList<Transaction> list = seed();
    TransactionsPage view(*store);
    show(view);
    // Deletes Employer, the oldest row, which leaves two rows.
    ASSERT_TRUE(test::chooseRowItem(view, list[2].id, "rowDeleteAction"));

    // Close clears the store's banner notice and hides the banner. The row count shows the delete
    // itself stays.
    test::child<QPushButton>(test::child<UndoBanner>(view, "undoBanner"), "undoBannerClose")->click();
    EXPECT_FALSE(store->notices().undoBanner().has_value());
    EXPECT_FALSE(test::child<UndoBanner>(view, "undoBanner")->isVisibleTo(&view));
    EXPECT_EQ(store->data().transactions.size(), 2);

    // Another screen's text in the banner: its Undo still brings back the earlier delete.
    store->notices().setUndoBanner(QStringLiteral("Recategorized 3 transactions"));
    EXPECT_EQ(test::child<FitLabel>(view, "undoBannerText")->text(), QStringLiteral("Recategorized 3 transactions"));
    test::child<QPushButton>(test::child<UndoBanner>(view, "undoBanner"), "undoBannerUndo")->click();
    EXPECT_EQ(payees().last(), QStringLiteral("Employer"));
}

TEST_F(LedgerActionsTest, BulkBarRecategorisesAndDeletesTheSelection)
{
    const QList<Transaction> list = seed();
    TransactionsPage view(*store);
    // The bar is shown only while something is selected.
    BulkBar* bar = test::child<BulkBar>(view, "bulkBar");
    EXPECT_FALSE(bar->isVisibleTo(&view));

    view.setSelection({list[1].id, list[2].id});
    EXPECT_TRUE(bar->isVisibleTo(&view));
    EXPECT_EQ(test::child<QLabel>(bar, "bulkCount")->text(), QStringLiteral("2 selected"));

    // Item 0 is a placeholder. The rest must equal the rules' expense categories in the same
    // order, even though one selected row is income.
    auto* picker = test::child<QComboBox>(*bar, "bulkRecategorize");
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Recategorize\u2026"));
    QStringList offered;
    for (int i = 1; i < picker->count(); ++i)
        offered.append(picker->itemText(i));
    EXPECT_EQ(offered, store->rules().expenseCategories()) << "only expense categories";

    // The revision counts store edits, so an unchanged value shows that choosing the placeholder
    // edited nothing.
    const quint64 before = store->revision();
    picker->setCurrentIndex(0);
    EXPECT_EQ(store->revision(), before) << "the placeholder does nothing";

    // Choosing a category sets it on both selected rows, including the income row, and clears
    // their subcategories (Market had one). The picker then resets to the placeholder, and the
    // selection stays for the next action.
    picker->setCurrentIndex(picker->findText(QStringLiteral("Transport")));
    EXPECT_EQ(picker->currentIndex(), 0) << "back to the placeholder";
    for (const Transaction& t : store->data().transactions) {
        const bool chosen = t.id == list[1].id || t.id == list[2].id;
        EXPECT_EQ(t.category, chosen ? QStringLiteral("Transport") : QStringLiteral("Dining")) << t.payee.toStdString();
        if (chosen) {
            EXPECT_TRUE(t.subcategory.isEmpty());
        }
    }
    EXPECT_EQ(test::ledgerSelection(view).size(), 2);

    // The bulk delete clears the selection, which hides the bar. The banner uses the plural for 2,
    // and one Undo brings back both rows in their date order.
    test::child<QPushButton>(*bar, "bulkDelete")->click();
    EXPECT_TRUE(test::ledgerSelection(view).isEmpty());
    EXPECT_FALSE(bar->isVisibleTo(&view));
    EXPECT_EQ(payees(), QStringList{QStringLiteral("Cafe Luna")});
    EXPECT_EQ(test::child<FitLabel>(view, "undoBannerText")->text(), QStringLiteral("Deleted 2 transactions"));
    test::child<QPushButton>(test::child<UndoBanner>(view, "undoBanner"), "undoBannerUndo")->click();
    EXPECT_EQ(payees(),
              (QStringList{QStringLiteral("Cafe Luna"), QStringLiteral("Market"), QStringLiteral("Employer")}));

    // Clear selection empties the selection without touching rows and hides the bar again.
    view.setSelection({list[0].id});
    test::child<QPushButton>(*bar, "bulkClearSelection")->click();
    EXPECT_TRUE(test::ledgerSelection(view).isEmpty());
    EXPECT_FALSE(bar->isVisibleTo(&view));
}

TEST_F(LedgerActionsTest, ImportExportMenuOffersTheFourFileItemsAndTheStatementImport)
{
    TransactionsPage view(*store);
    // Separators are written as "--", so the comparison also checks where the two separators sit
    // among the items.
    QMenu* menu = test::child<QToolButton>(view, "importExportButton")->menu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("--") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Export CSV\u2026"), QStringLiteral("Export Excel (.xlsx)\u2026"),
                                  QStringLiteral("--"), QStringLiteral("Import CSV\u2026"),
                                  QStringLiteral("Import Excel (.xlsx)\u2026"), QStringLiteral("--"),
                                  QStringLiteral("Import bank statement (AI)\u2026")}));
    EXPECT_EQ(test::child<QToolButton>(view, "importExportButton")->text(), QStringLiteral("Import / Export"));
    // The sheet lives in another folder: without its opener the item offers nothing.
    EXPECT_FALSE(menu->actions().constLast()->isEnabled());
    EXPECT_EQ(view.openStatementImport(), nullptr);
}

TEST_F(LedgerActionsTest, CsvExportWritesTheWholeLedgerExactly)
{
    const QList<Transaction> list = seed();
    TransactionsPage view(*store);
    // A search filter and a selection are set to show that the export ignores both: all three rows
    // are written, not only the Cafe Luna row.
    LedgerFilter narrow = view.filter();
    narrow.search = QStringLiteral("Cafe");
    view.setFilter(narrow);
    view.setSelection({list[0].id});

    const QString path = store.path(QStringLiteral("out.csv"));
    dialogs.savePath = path;
    chooseFileItem(view, kExportCsv);
    // The suggested name carries the fixed clock's day.
    EXPECT_EQ(dialogs.suggested, QStringList{QStringLiteral("transactions-2026-03-05.csv")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header order is shown here. Amounts have two decimals and a leading-zero-free date order
    // of year, month, day. The note that holds a comma is quoted, with each inner quote doubled.
    EXPECT_EQ(f.readAll().toStdString(),
              std::string("Date,Payee,Category,Amount,Type,Note\n"
                          "2026-03-04,Cafe Luna,Dining,4.50,Expense,\n"
                          "2026-03-02,Market,Groceries,30.00,Expense,\"weekly, \"\"big\"\" shop\"\n"
                          "2026-02-27,Employer,Salary,900.00,Income,\n"));
    EXPECT_FALSE(store->lastError().has_value());

    // A failed write reports its reason and leaves the earlier file whole.
    fileops::setWriteFaultForTesting(
        [](const QString&) { return std::optional<QString>(QStringLiteral("Disk full")); });
    store->edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.clear(); });
    chooseFileItem(view, kExportCsv);
    // The failure's reason is kept as the store's last error.
    EXPECT_EQ(store->lastError(), std::optional<QString>(QStringLiteral("Disk full")));
    // The file opened above is read again from the start; it must still hold the first export's
    // rows.
    f.seek(0);
    EXPECT_TRUE(f.readAll().contains("Market"));
}

TEST_F(LedgerActionsTest, XlsxExportIsReadableAndACancelledPanelWritesNothing)
{
    seed();
    TransactionsPage view(*store);
    // No save path is set yet, so the panel is cancelled. The name is still suggested, there is no
    // error, and no xlsx file appears in the folder.
    chooseFileItem(view, kExportXlsx);
    EXPECT_EQ(dialogs.suggested, QStringList{QStringLiteral("Quorb-2026-03-05.xlsx")});
    EXPECT_FALSE(store->lastError().has_value());
    EXPECT_TRUE(QDir(store.path(QString())).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());

    const QString path = store.path(QStringLiteral("book.xlsx"));
    dialogs.savePath = path;
    chooseFileItem(view, kExportXlsx);
    // The workbook is read back with the same XLSX code. Four rows are the header plus the three
    // transactions, and column 1 holds the payee, newest row first.
    const Result<XLSX::Rows> rows = XLSX::readFirstSheet(path);
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    ASSERT_EQ(rows.value().size(), 4);
    EXPECT_EQ(rows.value().at(1).value(1), QStringLiteral("Cafe Luna"));
    EXPECT_EQ(rows.value().at(3).value(1), QStringLiteral("Employer"));
}

// A file whose rows would grow the data file past the size Quorb keeps adds nothing, through the
// menu as a user imports it: no summary, the reason as the error. The bound is set just above the
// saved file.
TEST_F(LedgerActionsTest, AnImportPastTheKeptSizeAddsNothingAndSaysWhy)
{
    seed();
    // Saves once and waits until the save ends, so the file size read next is that of the seeded
    // data.
    store->saves().saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saves().isSaving(); }));
    const qint64 saved = QFileInfo(store->saves().dataFilePath()).size();
    // Sets two bounds from that size, one a mebibyte above it and one 500 bytes above it. The
    // destructor passes (0, 0) when the test leaves, even through a failed ASSERT.
    struct LoweredBounds
    {
        explicit LoweredBounds(qint64 size) { DataFile::setBoundsForTesting(size + (qint64(1) << 20), size + 500); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered(saved);
    TransactionsPage view(*store);
    const QStringList before = payees();
    // Cleared first so that any earlier error cannot satisfy the check below.
    store->setLastError(std::nullopt);
    dialogs.openPath = writeFile(QStringLiteral("bank.csv"), "Date,Payee,Amount\n"
                                                             "2026-03-02,Bakery,3.00\n"
                                                             "2026-03-03,Corner shop,12.00\n"
                                                             "2026-03-04,Cinema,15.00\n");
    chooseFileItem(view, kImportCsv);

    // The refusal comes as the store's error alone: there is no summary and no alert, and the
    // payee list is unchanged.
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_EQ(*store->lastError(), QStringLiteral("This would make the data file about 1 MB, larger than the 1 MB "
                                                  "Quorb keeps, so nothing was added."));
    EXPECT_FALSE(test::importSummary(view).has_value());
    EXPECT_EQ(test::importAlert(view), nullptr);
    EXPECT_EQ(payees(), before);
}

TEST_F(LedgerActionsTest, CsvImportAppliesRulesSkipsDuplicatesAndSummarises)
{
    seed();
    // The rule's text is lower case; "Uber trip" still matches, so the match ignores case. The
    // base currency is set to check the currency given to imported rows. The key is set so that
    // the summary ends with the AI hint; tests without a key expect no hint.
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) {
        CategoryRule rule;
        rule.contains = QStringLiteral("uber");
        rule.category = QStringLiteral("Transport");
        rule.subcategory = QStringLiteral("Rides");
        d.rules = {rule};
        // Listed as a user who made the rule would have it; the import applies the rule's subcategory either way.
        d.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Rides")};
        d.settings.baseCurrency = QStringLiteral("EUR");
        d.settings.apiKey = QStringLiteral("sk-test");
    });
    TransactionsPage view(*store);
    // Market duplicates a stored row; Uber matches the rule; the income row keeps its category.
    dialogs.openPath = writeFile(QStringLiteral("bank.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                             "2026-03-02,Market,Groceries,30.00,expense,\n"
                                                             "2026-03-03,Uber trip,Other,12.00,expense,\n"
                                                             "2026-03-03,Uber refund,Refunds,5.00,income,\n");
    chooseFileItem(view, kImportCsv);

    // The summary follows the rows in an event of its own.
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    // Counts: 3 file rows, 1 skipped as a duplicate of the stored Market row, 2 added. Only Uber
    // trip takes the rule; the income row Uber refund keeps its Refunds category.
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("Imported 2 transactions from bank.csv. Skipped 1 likely "
                                                         "duplicate. 1 auto-categorized by rules. Use \u201CAI "
                                                         "Categorize\u201D to label the rest."));
    ASSERT_NE(test::importAlert(view), nullptr);
    EXPECT_EQ(test::importAlert(view)->windowTitle(), QStringLiteral("Import complete"));
    EXPECT_EQ(test::importAlert(view)->informativeText(), *test::importSummary(view));
    EXPECT_EQ(test::importAlert(view)->text(), QStringLiteral("Import complete"));

    // The new rows sort into date order. The two Uber rows share a date and keep their file order,
    // between Cafe Luna and Market.
    EXPECT_EQ(payees(),
              (QStringList{QStringLiteral("Cafe Luna"), QStringLiteral("Uber trip"), QStringLiteral("Uber refund"),
                           QStringLiteral("Market"), QStringLiteral("Employer")}));
    const Transaction& trip = store->data().transactions.at(1);
    EXPECT_EQ(trip.category, QStringLiteral("Transport"));
    EXPECT_EQ(trip.subcategory, QStringLiteral("Rides"));
    EXPECT_EQ(trip.currency, QStringLiteral("EUR"));
    EXPECT_EQ(store->data().transactions.at(2).category, QStringLiteral("Refunds"));
    dismissAlert(view);
}

// An import is one change that names the new rows, so the ledger inserts them in place of laying
// out every row again.
TEST_F(LedgerActionsTest, CsvImportIsOneChangeNamingTheImportedRows)
{
    seed();
    TransactionsPage view(*store);
    // The ids stored before the import, to tell the added rows apart afterwards.
    const QSet<QUuid> before = [&] {
        QSet<QUuid> ids;
        for (const Transaction& t : store->data().transactions)
            ids.insert(t.id);
        return ids;
    }();
    QList<DocumentChange> changes;
    // Connected with the view as context, so the connection ends with the view. Every
    // documentChanged during the import is collected.
    QObject::connect(&store.store(), &AppStore::documentChanged, &view,
                     [&](const DocumentChange& change) { changes.append(change); });
    dialogs.openPath = writeFile(QStringLiteral("two.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                            "2026-03-03,Uber trip,Other,12.00,expense,\n"
                                                            "2026-01-03,Bakery,Dining,4.00,expense,\n");
    chooseFileItem(view, kImportCsv);

    // One change that lists exactly the two added ids and no removed or changed rows. A change
    // built this way lets the ledger insert rows rather than reload all of them.
    ASSERT_EQ(changes.size(), 1);
    const DocumentChange& change = changes.constFirst();
    EXPECT_TRUE(change.transactionsExact());
    EXPECT_TRUE(change.removedTransactions().isEmpty());
    EXPECT_TRUE(change.changedTransactions().isEmpty());
    QSet<QUuid> added;
    for (const Transaction& t : store->data().transactions) {
        if (!before.contains(t.id))
            added.insert(t.id);
    }
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(change.addedTransactions(), added);
    // Newest first, as an append and a stable sort by date would leave them.
    for (qsizetype i = 1; i < store->data().transactions.size(); ++i)
        EXPECT_FALSE(store->data().transactions.at(i - 1).date < store->data().transactions.at(i).date) << i;
    // A non-negative row shows that the ledger model already holds an added id.
    EXPECT_GE(test::ledgerRowOf(view, *added.cbegin()), 0);
    dismissAlert(view);
}

TEST_F(LedgerActionsTest, ARuleHitOnASkippedDuplicateStillCounts)
{
    seed();
    store->edit(DocumentChange::Rules, [](AppData& d) {
        CategoryRule rule;
        rule.contains = QStringLiteral("market");
        rule.category = QStringLiteral("Groceries");
        d.rules = {rule};
    });
    TransactionsPage view(*store);
    dialogs.openPath = writeFile(QStringLiteral("again.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                              "2026-03-02,Market,Groceries,30.00,expense,\n");
    chooseFileItem(view, kImportCsv);
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    // Market is skipped as a duplicate, yet its rule hit still counts: 0 imported, 1 skipped, 1 by
    // rules. No key is set, so there is no AI hint.
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("Imported 0 transactions from again.csv. Skipped 1 likely "
                                                         "duplicate. 1 auto-categorized by rules."));
    EXPECT_EQ(store->data().transactions.size(), 3);
    dismissAlert(view);
}

TEST_F(LedgerActionsTest, XlsxImportTakesBothIdenticalRowsOfOneFile)
{
    // The store starts empty here, and the upper-case extension is still taken as xlsx.
    TransactionsPage view(*store);
    const QString path = store.path(QStringLiteral("Sheet.XLSX"));
    const auto text = [](const char* s) { return XLSX::Cell::text(QString::fromUtf8(s)); };
    const QList<QList<XLSX::Cell>> rows = {
        {text("Date"), text("Payee"), text("Amount")},
        {text("2026-03-01"), text("Bakery"), XLSX::Cell::number(3.2)},
        {text("2026-03-01"), text("Bakery"), XLSX::Cell::number(3.2)},
    };
    ASSERT_TRUE(XLSX::write({XLSX::Sheet{QStringLiteral("Sheet1"), rows}}, path).ok());
    dialogs.openPath = path;
    chooseFileItem(view, kImportXlsx);
    ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    // The two identical rows come from one file, and both are kept: no row is skipped against
    // another row of the same file. With nothing skipped or auto-categorised, the summary has no
    // clause for either.
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("Imported 2 transactions from Sheet.XLSX."));
    EXPECT_EQ(payees(), (QStringList{QStringLiteral("Bakery"), QStringLiteral("Bakery")}));
    dismissAlert(view);
}

TEST_F(LedgerActionsTest, AFileWithoutTransactionsStillReportsItsImport)
{
    seed();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = QStringLiteral("sk-test"); });
    TransactionsPage view(*store);
    // The second import comes right after the first alert's OK: it gets an alert of its own.
    const QString bom = QStringLiteral("\uFEFF");
    // Both cases reuse one file name. dismissAlert at the end of each pass clears the summary, so
    // the second pass waits for its own summary.
    for (const QByteArray& bytes : {QByteArray(), bom.toUtf8() + "Date,Payee,Amount\n"}) {
        dialogs.openPath = writeFile(QStringLiteral("empty.csv"), bytes);
        chooseFileItem(view, kImportCsv);
        EXPECT_FALSE(store->lastError().has_value());
        ASSERT_TRUE(test::waitUntil([&] { return test::importSummary(view).has_value(); }));
        // No rows and no error. The summary still names the file, and with a key set it ends with
        // the AI hint.
        EXPECT_EQ(*test::importSummary(view), QStringLiteral("Imported 0 transactions from empty.csv. Use \u201CAI "
                                                             "Categorize\u201D to label the rest."));
        EXPECT_EQ(store->data().transactions.size(), 3);
        dismissAlert(view);
    }
}

TEST_F(LedgerActionsTest, UnreadableFilesReportAndImportNothing)
{
    seed();
    TransactionsPage view(*store);
    // The revision is compared at the end: none of these four files may cause an edit.
    const quint64 before = store->revision();

    // The payee holds a byte that does not form valid UTF-8. The error must name the file.
    dialogs.openPath = writeFile(QStringLiteral("latin1.csv"), "Date,Payee,Amount\n2026-03-01,Caf\xe9,3\n");
    chooseFileItem(view, kImportCsv);
    EXPECT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("latin1.csv")));

    // A file cut off inside its last character is not UTF-8 either.
    store->setLastError(std::nullopt);
    dialogs.openPath = writeFile(QStringLiteral("cut.csv"), "Date,Payee,Amount\n2026-03-01,Caf\xc3");
    chooseFileItem(view, kImportCsv);
    EXPECT_TRUE(store->lastError().has_value());

    store->setLastError(std::nullopt);
    // Text that is not a zip archive fails as a workbook and sets an error.
    dialogs.openPath = writeFile(QStringLiteral("broken.xlsx"), "not a zip");
    chooseFileItem(view, kImportXlsx);
    EXPECT_TRUE(store->lastError().has_value());

    // A file of an extension the item does not offer is ignored without a word.
    store->setLastError(std::nullopt);
    // The CSV item is chosen but the panel answers with a file of another extension. It is dropped
    // with no error, no summary and no alert.
    dialogs.openPath = writeFile(QStringLiteral("data.json"), "Date,Payee,Amount\n2026-03-01,X,3\n");
    chooseFileItem(view, kImportCsv);
    EXPECT_FALSE(store->lastError().has_value());

    EXPECT_EQ(store->revision(), before);
    EXPECT_FALSE(test::importSummary(view).has_value());
    EXPECT_EQ(test::importAlert(view), nullptr);
}

// A file with rows of which none could be read imports nothing and says why, through the menu.
TEST_F(LedgerActionsTest, AFileWithRowsNoneReadableIsRefusedWithTheReason)
{
    seed();
    TransactionsPage view(*store);
    const auto text = [](const char* s) { return XLSX::Cell::text(QString::fromUtf8(s)); };
    const QString workbook = store.path(QStringLiteral("Amounts.xlsx"));
    // The amount cell is written as text, not as a number, so this row has no readable amount.
    ASSERT_TRUE(XLSX::write({XLSX::Sheet{QStringLiteral("Sheet1"),
                                         {{text("Date"), text("Payee"), text("Amount")},
                                          {text("2026-03-01"), text("Bakery"), text("3,20 EUR")}}}},
                            workbook)
                    .ok());
    struct
    {
        const char* item;
        QString path;
        const char* because;
    } cases[] = {
        {"Import CSV\u2026",
         writeFile(QStringLiteral("bank.csv"), "Buchungstag;Empf\xc3\xa4nger;Betrag\n05.03.2026;Markt;-12,50\n"),
         "no amount column"},
        {"Import CSV\u2026", writeFile(QStringLiteral("dates.csv"), "Date,Payee,Amount\nMarch 5th,Markt,12.50\n"),
         "no row has a date"},
        {"Import Excel (.xlsx)\u2026", workbook, "no row has an amount"},
    };
    const quint64 before = store->revision();
    for (const auto& c : cases) {
        // Labels any failure in this pass with the file's path.
        SCOPED_TRACE(c.path.toStdString());
        store->setLastError(std::nullopt);
        dialogs.openPath = c.path;
        chooseFileItem(view, c.item);
        ASSERT_TRUE(store->lastError().has_value());
        const QString error = *store->lastError();
        // Each error opens with a curly quote and the file's name, and contains that case's
        // reason.
        EXPECT_TRUE(error.contains(QStringLiteral("Nothing was imported from \u201C") + QFileInfo(c.path).fileName()))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.because))) << error.toStdString();
        EXPECT_FALSE(test::importSummary(view).has_value());
        EXPECT_EQ(test::importAlert(view), nullptr);
    }
    EXPECT_EQ(store->revision(), before);
    EXPECT_EQ(store->data().transactions.size(), 3);
}

TEST_F(LedgerActionsTest, AICategorizeNeedsAKeyAndSendsTheSelectionOrEverything)
{
    TransactionsPage plain(*store);
    // With no key set, AI Categorize and quick add are disabled, while the plain add stays
    // enabled.
    EXPECT_FALSE(test::child<QPushButton>(plain, "aiCategorizeButton")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(plain, "quickAddButton")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(plain, "addTransactionButton")->isEnabled());
    EXPECT_EQ(test::child<QPushButton>(plain, "aiCategorizeButton")->toolTip(),
              QStringLiteral("Let AI assign categories to expenses (selected, or all)"));

    FakeHttpServer server;
    // Points the service's base URL at the fake server for as long as this object lives.
    const kv::test::ScopedEnv anthropicUrl("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
    const QList<Transaction> list = seed();
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.apiKey = QStringLiteral("sk-test");
        d.settings.defaultModel = QStringLiteral("claude-haiku-4-5");
    });
    TransactionsPage view(*store);
    QPushButton* button = test::child<QPushButton>(view, "aiCategorizeButton");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("AI Categorize"));

    // Wraps a JSON string the way the tests expect a reply to carry it: a content array holding
    // one text block.
    const auto answer = [](const QString& json) {
        return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", json}}}}})
            .toJson();
    };
    // The reply is queued before the click. It assigns a category only to Market.
    server.reply(
        200, answer(QStringLiteral(R"({"assignments":[{"id":"%1","category":"Shopping"}]})").arg(upperId(list[1].id))));
    view.setSelection({list[1].id, list[2].id});
    button->click();
    // The button is disabled while the request runs and enabled again once the summary is in.
    EXPECT_FALSE(button->isEnabled()) << "busy";
    ASSERT_TRUE(kv::test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("AI categorized 1 transaction."));
    EXPECT_EQ(test::importAlert(view)->informativeText(), QStringLiteral("AI categorized 1 transaction."));
    EXPECT_TRUE(button->isEnabled());
    // The selection survives the run, and only one request was made.
    EXPECT_EQ(test::ledgerSelection(view).size(), 2);
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray sent = server.lastRequest().body;
    // The request carries the selected Market row but not the unselected Cafe Luna row.
    EXPECT_TRUE(sent.contains(upperId(list[1].id).toUtf8()));
    EXPECT_FALSE(sent.contains(upperId(list[0].id).toUtf8())) << "not selected";
    EXPECT_EQ(store->data().transactions.at(1).category, QStringLiteral("Shopping"));
    dismissAlert(view);

    // No selection: every expense without splits goes.
    server.reply(200, answer(QStringLiteral(R"({"assignments":[{"id":"%1","category":"Dining"},)"
                                            R"({"id":"%2","category":"Groceries"}]})")
                                 .arg(upperId(list[0].id), upperId(list[1].id))));
    // With no selection, both expense rows are sent.
    view.setSelection({});
    button->click();
    ASSERT_TRUE(kv::test::waitUntil([&] { return test::importSummary(view).has_value(); }));
    EXPECT_EQ(*test::importSummary(view), QStringLiteral("AI categorized 1 transaction."));
    const QByteArray all = server.lastRequest().body;
    EXPECT_TRUE(all.contains(upperId(list[0].id).toUtf8()));
    EXPECT_TRUE(all.contains(upperId(list[1].id).toUtf8()));
}

namespace {

// Records alerts instead of showing them; `answer()` plays the user's OK.
class RecordingAlerts : public AlertPresenter
{
public:
    // Every alert passed to present, in order. updateMessage rewrites only the last one.
    QList<Alert> shown;
    // The dismiss callback of the alert still up; it is empty once answered.
    std::function<void()> pending;

    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        shown.append(alert);
        pending = std::move(dismissed);
    }
    void updateMessage(QWidget*, const QString& name, const QString& message) override
    {
        // A new message applies only to the last alert, and only when its name matches; otherwise
        // it is dropped.
        if (!shown.isEmpty() && shown.last().name == name)
            shown.last().message = message;
    }
    // A dismiss from the code is handled like the user's OK.
    void dismiss(QWidget*, const QString&) override { answer(); }
    void answer()
    {
        // The callback is taken out of pending before it runs. It runs at most once, and an alert
        // presented from inside it keeps its own callback.
        if (auto d = std::exchange(pending, {}))
            d();
    }
};

} // namespace

TEST_F(LedgerActionsTest, ImportCompleteGoesThroughTheAlertSeamAndItsAnswerClearsTheSummary)
{
    RecordingAlerts alerts;
    // Routes alerts to the recorder. The guard puts the default back when the test leaves, even
    // after a failed ASSERT.
    AlertPresenter::setForTesting(&alerts);
    const auto restore = qScopeGuard([] { AlertPresenter::setForTesting(nullptr); });
    TransactionsPage view(*store);
    dialogs.openPath = writeFile(QStringLiteral("bank.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                             "2026-03-02,Market,Groceries,30.00,expense,\n");
    chooseFileItem(view, kImportCsv);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].title, QStringLiteral("Import complete"));
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Imported 1 transactions from bank.csv."));
    // The recorder took the alert, so no message box exists for importAlert to find.
    EXPECT_EQ(test::importAlert(view), nullptr); // no message box behind the installed presenter's back

    // A newer summary while it is up replaces its message; once answered, the next is a new alert.
    dialogs.openPath = writeFile(QStringLiteral("more.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                             "2026-03-03,Bakery,Groceries,4.00,expense,\n");
    // The first alert has not been answered, so the second summary goes through updateMessage:
    // still one alert, now naming the second file.
    chooseFileItem(view, kImportCsv);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Imported 1 transactions from more.csv."));
    // Answering runs the dismiss callback; the next import's summary then comes as a second alert.
    alerts.answer();
    dialogs.openPath = writeFile(QStringLiteral("last.csv"), "Date,Payee,Category,Amount,Type,Note\n"
                                                             "2026-03-04,Florist,Gifts,9.00,expense,\n");
    chooseFileItem(view, kImportCsv);
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[1].message, QStringLiteral("Imported 1 transactions from last.csv."));
}

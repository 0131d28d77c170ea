// The statement import sheet against a fake AI service on 127.0.0.1, with scripted file panels and
// a recording "Imported" alert.
#include "ImportsFixture.h"
#include "TickingGate.h"

#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/imports/StatementResultView.h"
#include "gui/imports/StatementRowDelegate.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/SheetDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>

#include <limits>
#include <new>

using namespace kv;
using namespace kv::test;

namespace {

class StatementImportTest : public ImportsFixture
{
protected:
    Account cash;
    Account momo;
    Transaction stored;

    void SetUp() override
    {
        ImportsFixture::SetUp();
        // Wallets are added in this order, so in stored order the archived one sits between Cash
        // and MoMo.
        cash = addWallet(QStringLiteral("Cash"));
        // Its name differs from MoMo only in case, so a guess such as "MOMO" must pass over it and
        // land on the active wallet.
        addWallet(QStringLiteral("momo"), true); // archived: never offered or matched
        momo = addWallet(QStringLiteral("MoMo"));
        // The first reply row has the same amount and day as this purchase but a shorter payee,
        // and the tests expect it flagged as a likely duplicate.
        stored.payee = QStringLiteral("Kofi Shop");
        stored.amount = 20;
        stored.currency = QStringLiteral("USD");
        stored.category = QStringLiteral("Groceries");
        stored.date = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        store->add(stored);
    }

    // Three rows: a likely duplicate of the stored purchase, a bus fare and a salary.
    void replyWithStatement(const QString& guess = QStringLiteral("MOMO"))
    {
        // The guess is the account name the reply proposes; its default differs in case from both
        // MoMo wallets.
        ai.reply(200, anthropicReply(QJsonObject{
                          {"bank", "MTN MoMo"},
                          {"matched_account", guess},
                          {"transactions",
                           QJsonArray{statementRow("2026-03-02", "Kofi", 20, "Expense"),
                                      statementRow("2026-03-03", "Bus", 3.5, "Expense", "Transport"),
                                      statementRow("2026-03-04", "Acme Payroll", 1500, "Income", "Salary")}}}));
    }

    void analyzeAndWait(StatementImportSheet& sheet, const QString& text = QStringLiteral("statement rows"))
    {
        sheet.setRawText(text);
        sheet.primaryButton()->click();
        // An ASSERT here ends only this helper, so a test that needs the review checks
        // isReviewing() itself.
        ASSERT_TRUE(waitUntil([&] { return !sheet.isBusy(); }, 10000));
    }
};

} // namespace

TEST_F(StatementImportTest, WithoutAKeyOnlyTheHintShows)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
    StatementImportSheet sheet(*store);
    sheet.show();
    auto* hint = test::child<AISetupHint>(sheet, "statementKeyHint");
    // With no key the sheet shows only the setup hint, whose sentence names statements.
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(test::child<QLabel>(hint, "aiSetupSentence")->text().contains(QStringLiteral("read your statements")),
              true);
    EXPECT_FALSE(sheet.primaryButton()->isVisible());
    EXPECT_TRUE(sheet.cancelButton()->isVisible());
    EXPECT_EQ(sheet.cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(sheet.heading(), QStringLiteral("Import bank statement"));
    // The sheet's size is fixed at 640 x 600, the size the screenshots centre on the backdrop.
    EXPECT_EQ(sheet.size(), QSize(640, 600));
}

TEST_F(StatementImportTest, AnalyzeNeedsTextBeyondSpacesAndTabs)
{
    StatementImportSheet sheet(*store);
    const struct
    {
        QString text;
        bool enabled;
    } cases[] = {{"", false}, {" \t ", false}, {"\n\n", true}, {" a ", true}};
    for (const auto& c : cases) {
        sheet.setRawText(c.text);
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), c.enabled) << c.text.toStdString();
    }
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Analyze statement"));
}

TEST_F(StatementImportTest, RowsCarryDuplicateFlagsAndTheGuessedWalletIsChosen)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet, QStringLiteral("02/03 Kofi 20.00\n03/03 Bus 3.50"));
    ASSERT_TRUE(sheet.isReviewing());

    // Exactly one request went out for one click.
    ASSERT_EQ(ai.requests().size(), 1);
    const QJsonObject body = requestBody(ai);
    // The archived wallet is left out of the prompt, and the two active ones keep their stored
    // order.
    EXPECT_TRUE(body["system"].toString().contains(QStringLiteral("pick from: Cash, MoMo \u2014")))
        << "active wallets only, in stored order";
    EXPECT_TRUE(QString::fromUtf8(ai.lastRequest().body).contains(QStringLiteral("03/03 Bus 3.50")));

    StatementResultView* view = resultOf(sheet);
    EXPECT_EQ(child<QLabel>(view, "detectedBank")->text(), QStringLiteral("MTN MoMo"));
    EXPECT_EQ(view->chosenAccount(), momo.id);
    // Three entries: "None (unassigned)" first, then the two active wallets; the archived one is
    // not offered.
    EXPECT_EQ(child<QComboBox>(view, "importWalletPicker")->count(), 3);
    EXPECT_EQ(child<QComboBox>(view, "importWalletPicker")->itemText(0), QStringLiteral("None (unassigned)"));
    // Three rows found and one duplicate, which starts unticked, so 3 - 1 = 2 selected.
    EXPECT_EQ(child<QLabel>(view, "statementCounts")->text(),
              QStringLiteral("3 found \u00B7 1 look like duplicates \u00B7 2 selected. Edit any row below before "
                             "importing."));
    const auto& rows = view->model()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].isDup);
    EXPECT_FALSE(rows[0].include);
    EXPECT_FALSE(rows[1].isDup);
    StatementRowModel* model = view->model();
    // The Dup column reads "dup" for a flagged row; the Sign column shows "+" for income and the
    // minus sign U+2212 for an expense.
    EXPECT_EQ(model->index(0, StatementRowModel::Dup).data().toString(), QStringLiteral("dup"));
    EXPECT_EQ(model->index(1, StatementRowModel::Day).data().toString(), QStringLiteral("2026-03-03"));
    EXPECT_EQ(model->index(2, StatementRowModel::Sign).data().toString(), QStringLiteral("+"));
    EXPECT_EQ(model->index(1, StatementRowModel::Sign).data().toString(), QStringLiteral("\u2212"));
    // The unticked duplicate's include cell is drawn faded, at alpha 0.4.
    EXPECT_EQ(model->index(0, StatementRowModel::Include).data(Qt::ForegroundRole).value<QColor>().alphaF(), 0.4f);
    // The button's count follows the ticked rows: 2.
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Import 2"));
    EXPECT_TRUE(backButtonOf(sheet)->isVisible() || !sheet.isVisible());
    // Analysis only fills the model; the store still holds just the one purchase from SetUp.
    EXPECT_TRUE(store->data().transactions.size() == 1) << "the analysis changes nothing in the store";
}

TEST_F(StatementImportTest, AGuessThatMatchesNoActiveWalletLeavesNone)
{
    replyWithStatement(QStringLiteral("Bank of Nowhere"));
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet);
    EXPECT_EQ(resultOf(sheet)->chosenAccount(), std::nullopt);
    EXPECT_EQ(child<QComboBox>(resultOf(sheet), "importWalletPicker")->currentText(),
              QStringLiteral("None (unassigned)"));
}

TEST_F(StatementImportTest, SkipToggleSignButtonAndCategoryEditTheRows)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet);
    StatementResultView* view = resultOf(sheet);
    StatementRowModel* model = view->model();

    // Turning the skip toggle off ticks the duplicate too, so all three rows are selected.
    child<QCheckBox>(view, "skipDuplicatesToggle")->setChecked(false);
    EXPECT_TRUE(model->rows()[0].include);
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Import 3"));
    // Row 0 is unticked and ticked again by hand; turning the toggle back on must still untick it.
    model->setData(model->index(0, StatementRowModel::Include), Qt::Unchecked, Qt::CheckStateRole);
    model->setData(model->index(0, StatementRowModel::Include), Qt::Checked, Qt::CheckStateRole);
    child<QCheckBox>(view, "skipDuplicatesToggle")->setChecked(true);
    EXPECT_FALSE(model->rows()[0].include) << "turning it on unticks duplicates ticked by hand";
    EXPECT_TRUE(model->rows()[1].include);

    // The sign button: clicking its cell flips the type and takes the new type's first category.
    child<QTableView>(view, "statementRows")->resize(600, 300);
    const QRect cell = child<QTableView>(view, "statementRows")->visualRect(model->index(1, StatementRowModel::Sign));
    // The clicked signal is emitted directly, so the result does not depend on where the cell
    // lands on screen.
    emit child<QTableView>(view, "statementRows")->clicked(model->index(1, StatementRowModel::Sign));
    Q_UNUSED(cell);
    // The bus fare was an expense of 3.5; it becomes income with the first income category,
    // "Salary", and keeps 3.5, since the sign is held in the type and not in the amount.
    EXPECT_EQ(model->rows()[1].tx.type, TxType::Income);
    EXPECT_EQ(model->rows()[1].tx.category, QStringLiteral("Salary"));
    EXPECT_EQ(model->rows()[1].tx.amount, 3.5);
    EXPECT_EQ(model->index(1, StatementRowModel::Sign).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Tap to switch income / expense"));
    EXPECT_EQ(model->categoriesFor(1).first(), QStringLiteral("Salary"));

    // setData returns true for an accepted edit, and the row's transaction takes the new values.
    EXPECT_TRUE(model->setData(model->index(1, StatementRowModel::Category), QStringLiteral("Gifts")));
    EXPECT_TRUE(model->setData(model->index(1, StatementRowModel::Payee), QStringLiteral("Refund")));
    EXPECT_EQ(model->rows()[1].tx.category, QStringLiteral("Gifts"));
    EXPECT_EQ(model->rows()[1].tx.payee, QStringLiteral("Refund"));
}

TEST_F(StatementImportTest, EditableCellsLookEditableBeforeTheyAreClicked)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet);
    StatementResultView* view = resultOf(sheet);
    StatementRowModel* model = view->model();
    // The payee of row 0 is emptied, so the frame check below also covers an editable cell with no
    // text.
    model->setData(model->index(0, StatementRowModel::Payee), QString());
    sheet.resize(760, 600);
    sheet.show();
    QCoreApplication::processEvents();
    QTableView* table = child<QTableView>(view, "statementRows");
    // The grab is in device pixels; logical positions are multiplied by its ratio, so at a ratio
    // of 2 the logical x of 10 is read at pixel 20.
    const QImage picture = table->viewport()->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    // Whether a frame's edge runs down the cell's left side, where a plain cell shows its background.
    auto framed = [&](int column) {
        const QRect cell = table->visualRect(model->index(0, column));
        const QColor background = picture.pixelColor(int((cell.left() + 1) * scale), int((cell.top() + 1) * scale));
        int edge = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int x = cell.left() + 2; x <= cell.left() + 3; ++x) {
                const QColor c = picture.pixelColor(int(x * scale), int((cell.center().y() + dy) * scale));
                if (std::abs(c.lightness() - background.lightness()) > 12) {
                    ++edge;
                    break;
                }
            }
        }
        return edge >= 8;
    };
    EXPECT_TRUE(framed(StatementRowModel::Payee));
    EXPECT_TRUE(framed(StatementRowModel::Amount));
    // Day and Currency are expected to be drawn plain, with no frame.
    EXPECT_FALSE(framed(StatementRowModel::Day));
    EXPECT_FALSE(framed(StatementRowModel::Currency));
    // An empty payee shows the field's placeholder; the editor opened on it says the same.
    EXPECT_EQ(StatementRowDelegate::placeholderFor(StatementRowModel::Payee), QStringLiteral("Payee"));
    EXPECT_EQ(StatementRowDelegate::placeholderFor(StatementRowModel::Amount), QStringLiteral("0"));
    table->setFocus();
    // The test expects the current-index change alone, with the table focused, to open the payee
    // editor by its name.
    table->setCurrentIndex(model->index(0, StatementRowModel::Payee));
    auto* editor = test::child<QLineEdit>(table, "rowPayeeField");
    EXPECT_EQ(editor->placeholderText(), QStringLiteral("Payee"));
    // Escape leaves the cell as it was and closes its editor.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &escape);
    QCoreApplication::processEvents();
    // Escape discards the editor's text, so the payee stays as empty as it was set above.
    EXPECT_EQ(model->rows()[0].tx.payee, QString());
    sheet.hide();
}

// The sheet destroyed while it shows a cell being typed in (its window closing with the program):
// the open editor hands its text over as it goes, which must not reach rows already destroyed.
TEST_F(StatementImportTest, ClosingTheSheetWithACellBeingEditedIsSafe)
{
    replyWithStatement();
    // On the heap so the test can delete it while its editor is open.
    auto* sheet = new StatementImportSheet(*store);
    analyzeAndWait(*sheet);
    sheet->show();
    QCoreApplication::processEvents();
    QTableView* table = child<QTableView>(resultOf(*sheet), "statementRows");
    table->setFocus();
    table->setCurrentIndex(resultOf(*sheet)->model()->index(0, StatementRowModel::Payee));
    auto* editor = test::child<QLineEdit>(table, "rowPayeeField");
    QTest::keyClicks(editor, QStringLiteral("Half typed"));
    // The QPointer becomes null when the sheet is destroyed; the sheet is deleted through it.
    QPointer<StatementImportSheet> guard(sheet);
    delete guard.data();
    // Events the closing editor posted are delivered after the sheet is gone, so any reach into
    // its rows would show up here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(guard.isNull());
}

// A row's payee is typed in the editors' bounded field: a paste of 5,000 units whose emoji straddles
// the bound keeps the 3,999 before it, and that is what the row takes.
TEST_F(StatementImportTest, ARowsPayeeKeepsTheBoundOfEveryStoredText)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet);
    sheet.show();
    QCoreApplication::processEvents();
    QTableView* table = child<QTableView>(resultOf(sheet), "statementRows");
    table->setFocus();
    table->setCurrentIndex(resultOf(sheet)->model()->index(1, StatementRowModel::Payee));
    auto* editor = test::child<QLineEdit>(table, "rowPayeeField");
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
    // "Bus " is 4 units and the x run 3,995, so start is 3,999 units long.
    const QString start = QStringLiteral("Bus ") + QStringLiteral("x").repeated(3995);
    // The emoji is a surrogate pair at units 3,999 and 4,000 (from 0), and 999 more units follow:
    // 3,999 + 2 + 999 = 5,000; keeping whole characters leaves only start.
    QApplication::clipboard()->setText(start + QStringLiteral("\U0001F68C") + QStringLiteral("y").repeated(999));
    // Select all then paste, so the pasted text replaces "Bus" entirely.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text().size(), 3999);
    // The table takes the text from the event loop, once Return has closed the editor.
    QTest::keyClick(editor, Qt::Key_Return);
    // The row's payee changes only once the event loop has run after Return, so the test waits for
    // it to differ from "Bus".
    ASSERT_TRUE(waitUntil([&] { return resultOf(sheet)->model()->rows()[1].tx.payee != QStringLiteral("Bus"); }));
    EXPECT_TRUE(resultOf(sheet)->model()->rows()[1].tx.payee == start);
    sheet.hide();
}

TEST_F(StatementImportTest, ARowWithoutAFiniteAmountAboveZeroCannotBeImported)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet);
    StatementRowModel* model = resultOf(sheet)->model();
    const QModelIndex amount = model->index(1, StatementRowModel::Amount);

    // NaN and infinity are refused, and the bus fare keeps its 3.5.
    EXPECT_FALSE(model->setData(amount, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(model->setData(amount, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(model->rows()[1].tx.amount, 3.5);

    // Zero is accepted as a value but unticks the row and takes away its checkbox; only the
    // payroll row stays ticked, hence "Import 1".
    EXPECT_TRUE(model->setData(amount, 0.0));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Import 1"));
    EXPECT_EQ(model->index(1, StatementRowModel::Include).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model->flags(model->index(1, StatementRowModel::Include)) & Qt::ItemIsUserCheckable);
    // Trying to tick a zero-amount row by setData is refused as well.
    EXPECT_FALSE(model->setData(model->index(1, StatementRowModel::Include), Qt::Checked, Qt::CheckStateRole));

    // A negative amount is accepted too and unticks the last ticked row: "Import 0", and the
    // button is disabled.
    EXPECT_TRUE(model->setData(model->index(2, StatementRowModel::Amount), -10.0));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Import 0"));
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    // Called directly, past the disabled button: with no row ticked, no alert is shown and the
    // store keeps its one purchase.
    sheet.performImport();
    EXPECT_TRUE(alerts.messages.isEmpty());
    EXPECT_EQ(store->data().transactions.size(), 1);

    // A finite amount above zero ticks the row again without a hand tick.
    EXPECT_TRUE(model->setData(amount, 4.0));
    EXPECT_EQ(model->index(1, StatementRowModel::Include).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(StatementImportTest, ImportWritesTheTickedRowsAndTheAlertClosesTheSheetOnce)
{
    replyWithStatement();
    // Both the rules and the settings are marked changed; the rule matches the payee "Bus".
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) {
        CategoryRule rule;
        rule.contains = QStringLiteral("bus");
        rule.category = QStringLiteral("Transport");
        rule.subcategory = QStringLiteral("Fares");
        // Transport lists no subcategory: the rule's own lands all the same.
        d.rules = {rule};
    });
    StatementImportSheet sheet(*store);
    // open() shows the sheet, so the check below can see the dismissed alert close it.
    sheet.open();
    analyzeAndWait(sheet);
    sheet.primaryButton()->click();

    ASSERT_TRUE(waitUntil([&] { return !alerts.titles.isEmpty(); }));
    ASSERT_EQ(alerts.titles, QStringList{QStringLiteral("Imported")});
    // Two rows go in (the bus fare and the payroll) and the duplicate is the one skipped.
    EXPECT_EQ(alerts.messages.first(), QStringLiteral("Imported 2 transactions into MoMo. Skipped 1."));
    const TransactionList& all = store->data().transactions;
    ASSERT_EQ(all.size(), 3);
    // The payroll row has the latest day, so it comes first; the purchase from SetUp is third.
    EXPECT_EQ(all[0].payee, QStringLiteral("Acme Payroll")); // newest first
    EXPECT_EQ(all[1].payee, QStringLiteral("Bus"));
    EXPECT_EQ(all[1].subcategory, QStringLiteral("Fares"));
    // Imported rows take the wallet picked in the review, here the guessed MoMo.
    EXPECT_EQ(all[1].accountID, momo.id);

    // While the alert is up nothing can import again.
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    // A direct call while the alert is up; the jobs pool is drained and events settled so any
    // second import would have reached the store before the counts are checked.
    sheet.performImport();
    WorkerTask::jobsPool()->waitForDone();
    settle();
    EXPECT_EQ(store->data().transactions.size(), 3);
    EXPECT_EQ(alerts.titles.size(), 1);

    // Running the recorded callback is what closes the sheet, and it closes it as accepted.
    alerts.dismiss();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// Rows that would grow the data file past the size Quorb keeps go in not at all: the sheet says the
// size on its error line and stays open on its rows. The bound is set just above the saved file.
TEST_F(StatementImportTest, RowsPastTheKeptSizeAreRefusedOnTheSheet)
{
    replyWithStatement();
    // The data file is saved first so its size on disk is known before the bounds are set from it.
    store->saves().saveNow();
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving(); }));
    const qint64 saved = QFileInfo(store->saves().dataFilePath()).size();
    struct LoweredBounds
    {
        // The struct sets the lowered bounds for this test and resets them to (0, 0) when it
        // leaves scope, even when an ASSERT returns early.
        explicit LoweredBounds(qint64 size) { DataFile::setBoundsForTesting(size + (qint64(1) << 20), size + 500); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered(saved);
    StatementImportSheet sheet(*store);
    sheet.open();
    analyzeAndWait(sheet);
    const TransactionList before = store->data().transactions;
    sheet.primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isBusy(); }));
    settle();

    EXPECT_TRUE(alerts.titles.isEmpty());
    EXPECT_EQ(sheet.error(), QStringLiteral("This would make the data file about 1 MB, larger than the 1 MB Quorb "
                                            "keeps, so nothing was added."));
    // The store is compared with the copy taken before the click: not one of the two rows was
    // added.
    EXPECT_EQ(store->data().transactions, before);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
    // The sheet stays on its rows with Import enabled and the same count, so the user can try
    // again.
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Import 2"));
}

TEST_F(StatementImportTest, EscapeOnTheRealAlertClosesTheSheetToo)
{
    // The real presenter is used, so the alert is a QMessageBox child of the sheet.
    AlertPresenter::setForTesting(nullptr);
    replyWithStatement();
    QWidget window;
    window.show();
    auto* sheet = new StatementImportSheet(*store, &window);
    // With delete-on-close, closing deletes the sheet; the wait below accepts either a null guard
    // or a hidden sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<StatementImportSheet> guard(sheet);
    analyzeAndWait(*sheet);
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QMessageBox*>(QStringLiteral("importedAlert")) != nullptr; }));
    QMessageBox* box = test::child<QMessageBox>(sheet, "importedAlert");
    EXPECT_EQ(box->text(), QStringLiteral("Imported"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Imported 2 transactions into MoMo. Skipped 1."));
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("Done"));
    // reject() is what Escape or the title bar's close button does; the sheet must close all the
    // same.
    box->reject(); // Escape or the window's close button, not "Done"
    ASSERT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    // The rows went in when Import was clicked, before the alert showed: SetUp's purchase plus
    // two.
    EXPECT_EQ(store->data().transactions.size(), 3);
}

// The ticked rows are made ready on a worker (rules, the stored ids, the ledger with them merged
// in): the window answers meanwhile, the sheet is busy and takes no second Import, and however the
// sheet goes away before they are ready, nothing goes in.
TEST_F(StatementImportTest, ImportMakesTheRowsReadyOffTheGuiThreadAndClosingMeanwhileImportsNothing)
{
    // Each way closes the sheet while the worker is held; the loop repeats the whole import for
    // each.
    const struct
    {
        const char* name;
        std::function<void(StatementImportSheet*)> close;
    } ways[] = {
        {"Close", [](StatementImportSheet* s) { QTest::mouseClick(s->cancelButton(), Qt::LeftButton); }},
        {"Escape", [](StatementImportSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }},
        {"destroyed", [](StatementImportSheet* s) { delete s; }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        replyWithStatement();
        const TransactionList before = store->data().transactions;
        // A QPointer, since delete-on-close or the "destroyed" way deletes the sheet and the
        // checks below must see that.
        QPointer<StatementImportSheet> sheet = new StatementImportSheet(*store);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        analyzeAndWait(*sheet);
        // The gate is installed as the background job's worker probe and told to hold; the test
        // expects reached() once the job's worker gets there, and ranOnGuiThread() to say where it
        // ran.
        test::TickingGate held(&BackgroundJob::setWorkerProbeForTesting);
        held.holdUntilReleased();
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return held.reached(); })) << "the rows were made ready on the GUI thread";
        EXPECT_FALSE(held.ranOnGuiThread());
        EXPECT_TRUE(sheet->isBusy());
        EXPECT_FALSE(sheet->primaryButton()->isEnabled());
        // A direct second call while the first is held; the store must not change.
        sheet->performImport(); // a second Import while the first runs
        EXPECT_EQ(store->data().transactions, before);

        way.close(sheet);
        // The worker is let go only after the sheet is closed; the jobs pool is drained and events
        // settled, so whatever the worker produced has arrived before the store is checked.
        held.release();
        WorkerTask::jobsPool()->waitForDone();
        settle();
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(store->data().transactions, before);
        EXPECT_TRUE(alerts.titles.isEmpty());
    }
}

// What changes in the document while the rows are made ready is met at the end: a rule added
// meanwhile categorises them, and a row stored meanwhile under the same id is not stored twice.
TEST_F(StatementImportTest, ADocumentChangedWhileTheRowsAreMadeReadyIsMetWhenTheyGoIn)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    sheet.open();
    analyzeAndWait(sheet);
    // A copy of the salary row as the review holds it; storing it before the import finishes gives
    // the store a transaction with the same id.
    const Transaction salary = resultOf(sheet)->model()->rows().at(2).tx;
    {
        test::TickingGate held(&BackgroundJob::setWorkerProbeForTesting);
        held.holdUntilReleased();
        sheet.primaryButton()->click();
        ASSERT_TRUE(waitUntil([&] { return held.reached(); }));
        // The rule is added while the worker is held, after the rows were handed to it.
        store->edit(DocumentChange::Rules, [](AppData& d) {
            CategoryRule rule;
            rule.contains = QStringLiteral("bus");
            rule.category = QStringLiteral("Transport");
            rule.subcategory = QStringLiteral("Fares");
            d.rules = {rule};
        });
        store->add(salary);
        held.release();
    }
    ASSERT_TRUE(waitUntil([&] { return !alerts.titles.isEmpty(); }));
    // Only the bus fare goes in: the duplicate was unticked and the salary is now already stored.
    EXPECT_EQ(alerts.messages.first(), QStringLiteral("Imported 1 transaction into MoMo. Skipped 2."));
    const TransactionList& all = store->data().transactions;
    ASSERT_EQ(all.size(), 3);
    // The salary's id appears once, not twice.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const Transaction& t) { return t.id == salary.id; }), 1);
    const auto bus = std::find_if(all.begin(), all.end(), [](const Transaction& t) { return t.payee == "Bus"; });
    ASSERT_NE(bus, all.end());
    // The rule added meanwhile set the bus fare's subcategory.
    EXPECT_EQ(bus->subcategory, QStringLiteral("Fares"));
    EXPECT_EQ(bus->accountID, momo.id);
}

TEST_F(StatementImportTest, BackKeepsTheTextAndANewAnalysisBuildsFreshRows)
{
    replyWithStatement();
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet, QStringLiteral("rows"));
    StatementRowModel* model = resultOf(sheet)->model();
    // An edit made in the review; Back drops it with the rows.
    model->setData(model->index(1, StatementRowModel::Payee), QStringLiteral("Edited"));
    backButtonOf(sheet)->click();
    EXPECT_FALSE(sheet.isReviewing());
    EXPECT_EQ(sheet.rawText(), QStringLiteral("rows"));
    analyzeAndWait(sheet, QStringLiteral("rows"));
    // The fresh analysis builds its rows from the reply again, so row 1's payee is "Bus", not
    // "Edited".
    EXPECT_EQ(resultOf(sheet)->model()->rows()[1].tx.payee, QStringLiteral("Bus"));
}

TEST_F(StatementImportTest, AFailedAnalysisShowsItsErrorAndKeepsTheInput)
{
    ai.reply(500, R"({"error":{"message":"overloaded"}})");
    StatementImportSheet sheet(*store);
    analyzeAndWait(sheet, QStringLiteral("rows"));
    EXPECT_FALSE(sheet.isReviewing());
    // The error line carries the HTTP status and the message from the reply's error object.
    EXPECT_EQ(sheet.error(), QStringLiteral("AI service error (500): overloaded"));
    // The input is kept and Analyze stays enabled, so the same text can be sent again.
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
}

TEST_F(StatementImportTest, AChosenFileFillsTheEditorAndAnUnreadableOneShowsWhy)
{
    StatementImportSheet sheet(*store);
    sheet.show();
    // The upper-case extension is still read, and the file's mixed line ends, LF then CRLF, reach
    // the editor unchanged.
    panel.answer = writeFile(QStringLiteral("march.CSV"), "Date,Payee,Amount\n2026-03-01,Shop,4.00\r\n");
    chooseButtonOf(fileRowOf(sheet))->click();
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }));
    EXPECT_EQ(sheet.rawText(), QStringLiteral("Date,Payee,Amount\n2026-03-01,Shop,4.00\r\n")) << "as the file has it";
    EXPECT_EQ(fileRowOf(sheet)->fileName(), QStringLiteral("march.CSV"));
    EXPECT_TRUE(sheet.error().isEmpty());

    // The test expects this file refused with an error, with the chosen name shown and the earlier
    // text left in the editor.
    panel.answer = writeFile(QStringLiteral("latin.csv"), "caf\xE9\n");
    chooseButtonOf(fileRowOf(sheet))->click();
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }));
    EXPECT_FALSE(sheet.error().isEmpty());
    EXPECT_EQ(fileRowOf(sheet)->fileName(), QStringLiteral("latin.csv"));
    EXPECT_TRUE(sheet.rawText().startsWith(QStringLiteral("Date,Payee"))) << "the earlier text stays";

    // A .pdf name with bytes that are not a PDF gives the PDF message, which points to a CSV
    // export or pasting.
    panel.answer = writeFile(QStringLiteral("empty.pdf"), "not a pdf");
    chooseButtonOf(fileRowOf(sheet))->click();
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }));
    EXPECT_EQ(sheet.error(), QStringLiteral("Couldn't read text from this PDF. If it's a scanned image, export a "
                                            "CSV/Excel statement instead, or paste the rows."));

    // Cancelled: nothing changes, not even the error.
    panel.answer.reset();
    chooseButtonOf(fileRowOf(sheet))->click();
    EXPECT_FALSE(fileRowOf(sheet)->isReading());
    EXPECT_FALSE(sheet.error().isEmpty());
    EXPECT_EQ(fileRowOf(sheet)->fileName(), QStringLiteral("empty.pdf"));
}

TEST_F(StatementImportTest, ClosingAbortsTheRequestAndALateAnswerIsDropped)
{
    HeldServer held;
    // The held server replaces the fixture's fake one for this test only.
    anthropicUrl.emplace("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8()); // until the fixture puts it back
    StatementImportSheet sheet(*store);
    sheet.open();
    sheet.setRawText(QStringLiteral("rows"));
    sheet.primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return held.seen(); }));
    // Closing while the request is still held by the server.
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    // The server sees the connection dropped exactly once, which is the request aborted by the
    // close.
    ASSERT_TRUE(waitUntil([&] { return held.dropped() == 1; })) << "closing aborts the running request";
    // The connection is gone, so this answer reaches no one.
    held.release(
        anthropicReply(QJsonObject{{"bank", "Late"}, {"matched_account", ""}, {"transactions", QJsonArray{}}}));
    settle();
    // The late reply changed nothing: no review, and the detected bank label stays empty.
    EXPECT_FALSE(sheet.isReviewing());
    EXPECT_TRUE(child<QLabel>(resultOf(sheet), "detectedBank")->text().isEmpty());
}

namespace {

// A left click at the middle of a widget, pressed and released as a user's click.
void leftClick(QWidget* widget)
{
    // The events are sent with sendEvent and handled before it returns; the press carries the left
    // button in the buttons held and the release none, as a real click does.
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void pressKey(QWidget* target, int key, const QString& text = QString())
{
    // Key code and text both go in the event; with a key code of 0 only the text says what was
    // typed.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// One press and release per character, each with key code 0 and the character as its text, so the
// editor inserts exactly the given string.
void typeText(QWidget* target, const QString& text)
{
    for (QChar c : text)
        pressKey(target, 0, QString(c));
}

// A reader for the file row that holds the worker until the test lets it go or the read is
// cancelled, and says on which thread it ran.
class HeldReader
{
public:
    // Atomic because the worker thread writes them and the test thread polls them, and the reverse
    // for release.
    std::atomic<bool> entered = false;
    std::atomic<bool> release = false;
    std::atomic<bool> sawCancel = false;
    std::atomic<bool> left = false;
    std::atomic<QThread*> thread = nullptr;

    HeldReader()
    {
        // The installed reader records its thread, then polls every millisecond until release is
        // set, the cancel check fires, or 30000 milliseconds pass, so a forgotten release cannot
        // hold a worker forever.
        FileSourceRow::setReaderForTesting([this](const QString& path, const StatementText::CancelCheck& cancelled) {
            thread = QThread::currentThread();
            entered = true;
            QElapsedTimer guard;
            guard.start();
            while (!release && guard.elapsed() < 30000) {
                if (cancelled()) {
                    sawCancel = true;
                    break;
                }
                QThread::msleep(1);
            }
            // The real read runs after the hold with the same cancel check, so a read that was not
            // cancelled gives exactly the file's text.
            StatementText::FileText read = StatementText::readFile(path, cancelled);
            left = true;
            return read;
        });
    }
    ~HeldReader()
    {
        // release is set first so a worker still in its loop leaves it; only then can the wait for
        // left end.
        release = true;
        // The worker refers to this object: it must be done before the object goes.
        if (entered)
            waitUntil([this] { return left.load(); }, 30000);
        // The reader is taken out only after the worker is done, so later tests read files the
        // normal way.
        FileSourceRow::setReaderForTesting({});
    }
};

} // namespace

// The file arrives from the event loop once it is read: clicking "Choose file…" returns at once.
TEST_F(StatementImportTest, AChosenFileIsDeliveredLaterWhileTheSheetShowsItIsBusy)
{
    StatementImportSheet sheet(*store);
    sheet.show();
    panel.answer = writeFile(QStringLiteral("march.csv"), "Date,Payee,Amount\n2026-03-01,Shop,4.00\n");
    // The click returns before the read: the editor is still empty, the sheet busy, and the file's
    // name already shown.
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    EXPECT_TRUE(sheet.rawText().isEmpty());
    EXPECT_TRUE(sheet.isBusy());
    EXPECT_EQ(fileRowOf(sheet)->fileName(), QStringLiteral("march.csv"));
    ASSERT_TRUE(waitUntil([&] { return !sheet.rawText().isEmpty(); }, 10000));
    EXPECT_EQ(sheet.rawText(), QStringLiteral("Date,Payee,Amount\n2026-03-01,Shop,4.00\n"));
    // Once the text arrives the sheet is idle again and Analyze is enabled for the loaded text.
    EXPECT_FALSE(sheet.isBusy());
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
}

// A statement of one unbroken line (a CSV written without line ends, a block of encoded text) is
// laid out in time linear in its length: wrapped only at word boundaries, each line of the editor
// looked for a break through the whole rest of the run, and 400,000 characters held the window for
// ten seconds. Such a run is wrapped anywhere, and then only there: a statement of words keeps its
// word wrap.
TEST_F(StatementImportTest, AChosenFileOfOneUnbrokenLineShowsWithoutHoldingTheWindow)
{
    const struct
    {
        const char* name;
        QByteArray text;
        QTextOption::WrapMode wrap;
    } cases[] = {
        {"one unbroken line", QByteArray(400000, 'x'), QTextOption::WrapAnywhere},
        {"rows of words", QByteArray("2026-03-01 Bakery 3.20\n").repeated(2000),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatementImportSheet sheet(*store);
        sheet.resize(700, 600);
        sheet.show();
        auto* editor = test::child<QPlainTextEdit>(sheet, "statementText");
        panel.answer = writeFile(QStringLiteral("statement.csv"), c.text);
        leftClick(chooseButtonOf(fileRowOf(sheet)));
        // The wait allows up to 60000, more than the other file reads, for the long single line.
        ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }, 60000));
        // An immediate repaint makes the editor lay out what it shows now, inside the test.
        editor->viewport()->repaint();
        QCoreApplication::processEvents();

        // The text is all ASCII, so its byte count equals the editor's character count.
        EXPECT_EQ(editor->toPlainText().size(), c.text.size());
        EXPECT_EQ(editor->wordWrapMode(), c.wrap);
        // fromLatin1 gives the same string the file holds, because every byte is ASCII.
        EXPECT_EQ(sheet.rawText(), QString::fromLatin1(c.text)) << "the text itself is as the file has it";
    }
}

TEST_F(StatementImportTest, AChosenFileIsReadOffTheGuiThreadAndTheSheetStaysUsable)
{
    HeldReader reader;
    StatementImportSheet sheet(*store);
    sheet.show();
    auto* editor = test::child<QPlainTextEdit>(sheet, "statementText");
    panel.answer = writeFile(QStringLiteral("april.txt"), "2026-04-01\tBakery\t3.20\n");
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    ASSERT_TRUE(waitUntil([&] { return reader.entered.load(); }, 10000));
    // The reader ran neither on the test's thread nor on the application's thread.
    EXPECT_NE(reader.thread.load(), QThread::currentThread());
    EXPECT_NE(reader.thread.load(), qApp->thread());

    // While the worker holds the file, the window answers input; only the analysis waits.
    EXPECT_TRUE(sheet.isBusy());
    editor->setFocus();
    // Typing reaches the editor while the worker holds the file, but Analyze stays disabled while
    // the sheet is busy.
    typeText(editor, QStringLiteral("typed"));
    EXPECT_EQ(sheet.rawText(), QStringLiteral("typed"));
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());

    // Once let go, the file's text replaces what was typed meanwhile.
    reader.release = true;
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }, 10000));
    EXPECT_EQ(sheet.rawText(), QStringLiteral("2026-04-01\tBakery\t3.20\n"));
    EXPECT_FALSE(sheet.isBusy());
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
    // The read finished without the cancel check ever firing.
    EXPECT_FALSE(reader.sawCancel.load());
}

TEST_F(StatementImportTest, ClosingWhileAFileIsReadStopsTheWorkerAndDropsTheText)
{
    const struct
    {
        const char* name;
        std::function<void(StatementImportSheet&)> close;
    } ways[] = {
        {"Close button", [](StatementImportSheet& s) { leftClick(s.cancelButton()); }},
        {"Escape", [](StatementImportSheet& s) { pressKey(&s, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        // A new reader each round; its destructor at the round's end waits for that round's
        // worker.
        HeldReader reader;
        StatementImportSheet sheet(*store);
        sheet.open();
        panel.answer = writeFile(QStringLiteral("may.csv"), "late,text\n");
        leftClick(chooseButtonOf(fileRowOf(sheet)));
        ASSERT_TRUE(waitUntil([&] { return reader.entered.load(); }, 10000)) << way.name;
        // Each way closes the sheet while the reader is held; the row stops reading at once,
        // before the worker has left.
        way.close(sheet);
        EXPECT_FALSE(sheet.isVisible()) << way.name;
        EXPECT_FALSE(fileRowOf(sheet)->isReading()) << way.name;
        ASSERT_TRUE(waitUntil([&] { return reader.left.load(); }, 10000)) << way.name;
        // The worker leaves its loop through the cancel check, not through release.
        EXPECT_TRUE(reader.sawCancel.load()) << way.name << ": the worker stops at its next check";
        // What the worker read is on its way once the worker is done; it must go nowhere.
        WorkerTask::jobsPool()->waitForDone();
        settle();
        EXPECT_TRUE(sheet.rawText().isEmpty()) << way.name;
        EXPECT_TRUE(sheet.error().isEmpty()) << way.name;
    }
}

// A later choice replaces a read still running: the first worker stops, only the later text arrives.
TEST_F(StatementImportTest, ChoosingAgainReplacesARunningRead)
{
    // One reader serves both reads, so its flags are shared: entered is set by the first read and
    // sawCancel by whichever is cancelled.
    HeldReader reader;
    StatementImportSheet sheet(*store);
    sheet.show();
    panel.answer = writeFile(QStringLiteral("first.csv"), "first\n");
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    ASSERT_TRUE(waitUntil([&] { return reader.entered.load(); }, 10000));
    panel.answer = writeFile(QStringLiteral("second.csv"), "second\n");
    // The second choice starts while the first read is still held; the test expects it to cancel
    // the first.
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    ASSERT_TRUE(waitUntil([&] { return reader.sawCancel.load(); }, 10000)) << "the first read is cancelled";
    EXPECT_TRUE(sheet.isBusy());
    // Release lets the second read, still waiting in its loop, go on to the real read.
    reader.release = true;
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }, 10000));
    // The first read's result is on its way once its worker is done; it must change nothing.
    WorkerTask::jobsPool()->waitForDone();
    settle();
    // Only the second file's text and name remain, and the sheet is idle.
    EXPECT_EQ(sheet.rawText(), QStringLiteral("second\n"));
    EXPECT_EQ(fileRowOf(sheet)->fileName(), QStringLiteral("second.csv"));
    EXPECT_FALSE(sheet.isBusy());
}

// A file that takes long to read brings up the busy sheet over the import: it names the file, and
// its Cancel stops the worker at its next check and drops what it read; the import stays open.
TEST_F(StatementImportTest, AFileThatTakesLongToReadShowsABusySheetWhoseCancelStopsIt)
{
    HeldReader reader;
    StatementImportSheet sheet(*store);
    sheet.show();
    panel.answer = writeFile(QStringLiteral("june.csv"), "late,text\n");
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    ASSERT_TRUE(waitUntil([&] { return reader.entered.load(); }, 10000));
    SheetDialog* progress = nullptr;
    // The busy sheet is a child dialog that shows up after the read has started, so it is polled
    // for until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        progress = sheet.findChild<SheetDialog*>(QStringLiteral("fileReadProgress"));
        return progress && progress->isVisible();
    }));
    EXPECT_EQ(test::child<QLabel>(progress, "fileReadFile")->text(),
              QStringLiteral("Reading \u201Cjune.csv\u201D\u2026"));

    // Cancel on the busy sheet ends the read at once: the row stops reading and the import sheet
    // is idle before the worker has left.
    leftClick(test::child<QPushButton>(progress, "fileReadCancel"));
    EXPECT_FALSE(fileRowOf(sheet)->isReading());
    EXPECT_FALSE(sheet.isBusy());
    ASSERT_TRUE(waitUntil([&] { return reader.left.load(); }, 10000));
    EXPECT_TRUE(reader.sawCancel.load()) << "the worker stops at its next check";
    WorkerTask::jobsPool()->waitForDone();
    settle();
    EXPECT_TRUE(sheet.rawText().isEmpty());
    EXPECT_TRUE(sheet.error().isEmpty());
    EXPECT_TRUE(sheet.isVisible()) << "only the read is cancelled";
}

// A reader that fails on its worker (memory runs out on a large file) says so; the sheet is idle.
TEST_F(StatementImportTest, AReadThatFailsOnItsWorkerSaysSo)
{
    // The reader throws std::bad_alloc on the worker instead of returning text.
    FileSourceRow::setReaderForTesting(
        [](const QString&, const StatementText::CancelCheck&) -> StatementText::FileText { throw std::bad_alloc(); });
    StatementImportSheet sheet(*store);
    sheet.show();
    panel.answer = writeFile(QStringLiteral("year.csv"), "Date,Payee,Amount\n");
    leftClick(chooseButtonOf(fileRowOf(sheet)));
    const bool ended = waitUntil([&] { return !fileRowOf(sheet)->isReading(); }, 10000);
    // The reader is taken out before the ASSERT, so a failed wait cannot leave it installed for
    // later tests.
    FileSourceRow::setReaderForTesting({});
    ASSERT_TRUE(ended);
    settle();
    // The thrown allocation failure reaches the sheet as this error, and the editor stays empty.
    EXPECT_EQ(sheet.error(), QStringLiteral("There was not enough memory to finish it."));
    EXPECT_FALSE(sheet.isBusy());
    EXPECT_TRUE(sheet.rawText().isEmpty());
}

// The spreadsheet import assistant against fake AI and Google Sheets services on 127.0.0.1.
#include "ImportsFixture.h"

#include "gui/imports/AssistantResultView.h"
#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/SuggestedBudgetModel.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/EmptyHint.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace kv;
using namespace kv::test;

namespace {

// A shared-spreadsheet address with document id abc123 and a gid fragment of 42; the Google Sheet
// test expects the export request to carry both of these, as
// /spreadsheets/d/abc123/export?format=csv&gid=42.
const QString kSheetLink = QStringLiteral("https://docs.google.com/spreadsheets/d/abc123/edit#gid=42");

// Builds one budget entry in the shape the fake AI returns it: the subcategory is always empty and
// the note defaults to empty, so a test only sets the parts it checks.
QJsonObject budget(const QString& category, double limit, const QString& note = QString())
{
    return {{"category", category}, {"subcategory", ""}, {"monthly_limit", limit}, {"note", note}};
}

// Builds one transaction entry with a fixed date, no currency and the category "Other"; the type
// defaults to "Expense", and passing "Income" is what makes the result table show the amount with
// a leading plus sign.
QJsonObject sheetTx(const QString& payee, double amount, const QString& type = QStringLiteral("Expense"))
{
    return {{"date", "2026-03-01"}, {"payee", payee}, {"amount", amount},   {"currency", ""},
            {"type", type},         {"note", ""},     {"category", "Other"}};
}

class AssistantTest : public ImportsFixture
{
protected:
    // Queues a 200 answer on the fake AI service, wrapped by anthropicReply; the summary is fixed,
    // and the results test reads it back as the summary label's text.
    void reply(const QJsonArray& budgets, const QJsonArray& transactions)
    {
        ai.reply(200,
                 anthropicReply(QJsonObject{
                     {"summary", "A monthly household plan"}, {"budgets", budgets}, {"transactions", transactions}}));
    }
    // Clicking the primary button starts the analysis. The wait ends only when the sheet is no
    // longer busy, with a 10000 ms limit, so the download, the AI call or an early error has
    // finished before the caller checks anything.
    void analyzeAndWait(ImportAssistantSheet& sheet)
    {
        sheet.primaryButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !sheet.isBusy(); }, 10000));
    }
    // The source is switched to Paste first because the source mode decides which text counts and
    // whether the loaded line shows.
    void paste(ImportAssistantSheet& sheet, const QString& text)
    {
        sourceOf(sheet)->setSource(AssistantSourcePicker::Source::Paste);
        sourceOf(sheet)->setRawText(text);
    }
};

} // namespace

// Clearing the key must hide the analyse button and show only the setup hint; the heading and the
// fixed 620x560 size stay the same as with a key.
TEST_F(AssistantTest, WithoutAKeyOnlyTheHintShows)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
    ImportAssistantSheet sheet(*store);
    sheet.show();
    auto* hint = test::child<AISetupHint>(sheet, "assistantKeyHint");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(test::child<QLabel>(hint, "aiSetupSentence")
                    ->text()
                    .contains(QStringLiteral("build budgets from a spreadsheet")));
    EXPECT_FALSE(sheet.primaryButton()->isVisible());
    EXPECT_EQ(sheet.heading(), QStringLiteral("Make sense of a spreadsheet"));
    EXPECT_EQ(sheet.size(), QSize(620, 560));
}

// The picker starts on File with the button disabled; each mode is then checked for when it
// enables the analysis.
TEST_F(AssistantTest, TheThreeSourcesShareOneTextAndDecideWhenAnalysisMayStart)
{
    ImportAssistantSheet sheet(*store);
    sheet.show();
    AssistantSourcePicker* source = sourceOf(sheet);
    EXPECT_EQ(AssistantSourcePicker::sourceTitles(),
              (QStringList{QStringLiteral("File"), QStringLiteral("Google Sheet"), QStringLiteral("Paste")}));
    EXPECT_EQ(source->source(), AssistantSourcePicker::Source::File);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());

    // File: a loaded file enables the analysis, and its text shows in the Paste editor.
    panel.answer = writeFile(QStringLiteral("BUDGET.csv"), "Item,Amount\r\nRent,1200\r\n");
    chooseButtonOf(child<FileSourceRow>(source, "assistantFileRow"))->click();
    ASSERT_TRUE(waitUntil([&] { return !child<FileSourceRow>(source, "assistantFileRow")->isReading(); }));
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
    EXPECT_TRUE(child<QLabel>(source, "assistantLoaded")->isVisible());
    EXPECT_EQ(child<QLabel>(source, "assistantLoaded")->text(), AssistantSourcePicker::loadedText(source->rawText()));
    // The expectation counts a CR LF line end as one character: "a", the line end and "b" give 3.
    EXPECT_EQ(AssistantSourcePicker::loadedText(QStringLiteral("a\r\nb")), QStringLiteral("Loaded 3 characters."));

    // Google Sheet: only a shared-spreadsheet address with a document id enables it.
    source->setSource(AssistantSourcePicker::Source::Link);
    EXPECT_TRUE(child<QLabel>(source, "assistantLoaded")->isVisible())
        << "the loaded text counts in every mode but Paste";
    // Each address is paired with whether it may enable the analysis: an empty one, a foreign host
    // and a spreadsheet path with no id all fail, and only the full shared link passes.
    const struct
    {
        QString link;
        bool enabled;
    } links[] = {{"", false},
                 {"https://example.com/d/x", false},
                 {"https://docs.google.com/spreadsheets/d/", false},
                 {kSheetLink, true}};
    for (const auto& c : links) {
        source->setLink(c.link);
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), c.enabled) << c.link.toStdString();
    }

    // Paste: spaces and tabs alone are nothing; the loaded line hides.
    source->setSource(AssistantSourcePicker::Source::Paste);
    EXPECT_FALSE(child<QLabel>(source, "assistantLoaded")->isVisible());
    // Whitespace of spaces and tabs alone keeps the button disabled, but a single newline enables
    // it, so the rule is not a plain trim-and-check-empty.
    source->setRawText(QStringLiteral(" \t "));
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    source->setRawText(QStringLiteral("\n"));
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
}

// Unlike pasted whitespace, a file of spaces still enables the button once loaded; the emptiness
// is caught only at the analysis, before any request reaches the AI.
TEST_F(AssistantTest, AFileOfSpacesLoadsButTheAnalysisFindsNothingToAnalyze)
{
    ImportAssistantSheet sheet(*store);
    panel.answer = writeFile(QStringLiteral("blank.txt"), "    ");
    chooseButtonOf(fileRowOf(sheet))->click();
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }));
    ASSERT_TRUE(sheet.primaryButton()->isEnabled());
    analyzeAndWait(sheet);
    EXPECT_EQ(sheet.error(), QStringLiteral("Nothing to analyze."));
    EXPECT_TRUE(ai.requests().isEmpty());
}

TEST_F(AssistantTest, AGoogleSheetIsDownloadedAtTheAnalysisAndItsTextAnalysed)
{
    // The sheet answer is queued before the link is set; the test then checks that nothing is
    // requested until the analysis starts.
    sheets.reply(200, "Category,Limit\nRent,1200\n", "text/csv");
    reply(QJsonArray{budget("Rent", 1200)}, QJsonArray{});
    ImportAssistantSheet sheet(*store);
    sourceOf(sheet)->setSource(AssistantSourcePicker::Source::Link);
    sourceOf(sheet)->setLink(kSheetLink);
    EXPECT_TRUE(sheets.requests().isEmpty()) << "nothing is fetched before the analysis";
    analyzeAndWait(sheet);
    ASSERT_EQ(sheets.requests().size(), 1);
    EXPECT_EQ(sheets.lastRequest().target, "/spreadsheets/d/abc123/export?format=csv&gid=42");
    // The downloaded CSV replaces the picker's raw text, and that same text is what the AI request
    // body carries.
    EXPECT_EQ(sourceOf(sheet)->rawText(), QStringLiteral("Category,Limit\nRent,1200\n"));
    ASSERT_EQ(ai.requests().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(ai.lastRequest().body).contains(QStringLiteral("Rent,1200")));
    EXPECT_TRUE(sheet.isReviewing());
}

// Both failures run on one sheet, one after the other. A whitespace-only download stops with
// "Nothing to analyze." but still leaves its text in the picker.
TEST_F(AssistantTest, AnEmptyDownloadOrAFailedOneEndsWithItsMessage)
{
    ImportAssistantSheet sheet(*store);
    sourceOf(sheet)->setSource(AssistantSourcePicker::Source::Link);
    sourceOf(sheet)->setLink(kSheetLink);
    sheets.reply(200, " \t", "text/csv");
    analyzeAndWait(sheet);
    EXPECT_EQ(sheet.error(), QStringLiteral("Nothing to analyze."));
    EXPECT_EQ(sourceOf(sheet)->rawText(), QStringLiteral(" \t"));

    // This answer replaces the earlier one, so the second analysis gets a 403. Its message names
    // the status and asks for link sharing, and the AI service is never called in either run.
    sheets.reply(403, "denied", "text/plain");
    analyzeAndWait(sheet);
    EXPECT_EQ(sheet.error(),
              QStringLiteral("AI service error (403): Could not read the sheet. Make sure it's shared as "
                             "'anyone with the link can view'."));
    EXPECT_TRUE(ai.requests().isEmpty());
}

TEST_F(AssistantTest, ResultsListBudgetsAndTheTransactionsBeforeTheirSwitch)
{
    // Two budgets and two transactions (one expense, one income), so the counts, the plural titles
    // and the signed amount can all be checked.
    reply(QJsonArray{budget("Rent", 1200, "flat"), budget("Food", 300)},
          QJsonArray{sheetTx("Market", 12), sheetTx("Salary", 900, "Income")});
    ImportAssistantSheet sheet(*store);
    sheet.show();
    paste(sheet, QStringLiteral("Rent 1200\nFood 300"));
    analyzeAndWait(sheet);
    ASSERT_TRUE(sheet.isReviewing());
    AssistantResultView* view = resultOf(sheet);
    EXPECT_EQ(child<QLabel>(view, "assistantSummary")->text(), QStringLiteral("A monthly household plan"));
    EXPECT_EQ(child<QLabel>(view, "assistantSummary")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(child<EmptyHint>(view, "assistantEmpty")->isVisible());
    EXPECT_EQ(test::child<QLabel>(view, "suggestedBudgetsTitle")->text(), QStringLiteral("Suggested budgets (2)"));
    SuggestedBudgetModel* budgets = view->budgetModel();
    EXPECT_EQ(budgets->pickedCount(), 2);
    // The category shows after an icon character, the limit as currency per month, and the note
    // through its own role.
    EXPECT_EQ(budgets->index(0).data().toString(), QStringLiteral("\U0001F3E0 Rent"));
    EXPECT_EQ(budgets->index(0).data(SuggestedBudgetModel::LimitTextRole).toString(), QStringLiteral("$1,200.00/mo"));
    EXPECT_EQ(budgets->index(0).data(SuggestedBudgetModel::NoteRole).toString(), QStringLiteral("flat"));

    // Every transaction the AI found is on screen, read-only, above the switch that takes them.
    QTableView* list = child<QTableView>(view, "sheetTransactions");
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Market"));
    // Row 1 is the "Income" transaction, so its amount column shows a plus sign.
    EXPECT_EQ(list->model()->index(1, 3).data().toString(), QStringLiteral("+$900.00"));
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->model()->flags(list->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(child<QCheckBox>(view, "alsoImportTransactions")->text(),
              QStringLiteral("Also import 2 transactions found in the sheet"));
    QLayout* layout = view->layout();
    // The transaction list comes before the checkbox in the view's layout, so the user sees the
    // rows before choosing to take them.
    EXPECT_LT(layout->indexOf(list), layout->indexOf(child<QCheckBox>(view, "alsoImportTransactions")));

    // Choosing: a click anywhere on a row flips it once; Select all / Deselect all.
    EXPECT_EQ(child<QPushButton>(view, "selectAllBudgets")->text(), QStringLiteral("Deselect all"));
    emit child<QListView>(view, "suggestedBudgets")->clicked(budgets->index(1));
    EXPECT_EQ(budgets->pickedCount(), 1);
    EXPECT_EQ(child<QPushButton>(view, "selectAllBudgets")->text(), QStringLiteral("Select all"));
    child<QPushButton>(view, "selectAllBudgets")->click();
    EXPECT_EQ(budgets->pickedCount(), 2);
    child<QPushButton>(view, "selectAllBudgets")->click();
    EXPECT_EQ(budgets->pickedCount(), 0);
    // With no budgets picked, the button stays enabled only while the transactions checkbox is on;
    // unchecking it leaves nothing to import.
    EXPECT_TRUE(sheet.primaryButton()->isEnabled()) << "the transactions alone can be imported";
    child<QCheckBox>(view, "alsoImportTransactions")->setChecked(false);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
}

TEST_F(AssistantTest, ImportAppendsTheChosenBudgetsAndTransactionsAndSaysSo)
{
    // Case one keeps both budgets and skips the transactions. Case two drops the second budget and
    // takes both transactions, which also checks the singular "budget" in the summary.
    const struct
    {
        bool deselectSecond;
        bool takeTransactions;
        QString summary;
        int budgets;
        int transactions;
    } cases[] = {
        {false, false, "Added 2 budgets.", 2, 0},
        {true, true, "Added 1 budget and 2 transactions.", 1, 2},
    };
    for (const auto& c : cases) {
        // A fresh store per case starts each run from one existing Rent budget and a key set,
        // since without a key only the hint shows.
        TempStore fresh;
        fresh->edit(DocumentChange::Budgets | DocumentChange::Settings, [](AppData& d) {
            d.settings.apiKey = QStringLiteral("sk-test");
            Budget rent;
            rent.category = QStringLiteral("Rent");
            d.budgets = {rent};
        });
        reply(QJsonArray{budget("Rent", 1200), budget("Food", 300)},
              QJsonArray{sheetTx("Market", 12), sheetTx("Salary", 900, "Income")});
        ImportAssistantSheet sheet(*fresh);
        sheet.open();
        paste(sheet, QStringLiteral("rows"));
        analyzeAndWait(sheet);
        if (c.deselectSecond)
            resultOf(sheet)->budgetModel()->toggleRow(1);
        resultOf(sheet)->setImportTransactions(c.takeTransactions);
        alerts.messages.clear();
        sheet.primaryButton()->click();
        ASSERT_EQ(alerts.messages, QStringList{c.summary});
        EXPECT_EQ(fresh->data().budgets.size(), 1 + c.budgets) << "appended beside the existing Rent budget";
        // Index 1 is the imported Rent next to the existing one at index 0, so a category that
        // already exists is added again, not merged.
        EXPECT_EQ(fresh->data().budgets[1].category, QStringLiteral("Rent"));
        EXPECT_EQ(fresh->data().transactions.size(), c.transactions);

        // Nothing goes in twice, and any way the alert goes closes the sheet.
        sheet.performImport();
        EXPECT_EQ(fresh->data().budgets.size(), 1 + c.budgets);
        // Dismissing the summary alert is enough to close the sheet.
        alerts.dismiss();
        EXPECT_FALSE(sheet.isVisible());
    }
}

// An answer with no budgets and no transactions shows the empty hint in place of the list and
// checkbox, and leaves nothing to import.
TEST_F(AssistantTest, AResultWithNothingShowsTheHintAndCannotImport)
{
    reply(QJsonArray{}, QJsonArray{});
    ImportAssistantSheet sheet(*store);
    sheet.show();
    paste(sheet, QStringLiteral("???"));
    analyzeAndWait(sheet);
    AssistantResultView* view = resultOf(sheet);
    EXPECT_TRUE(child<EmptyHint>(view, "assistantEmpty")->isVisible());
    EXPECT_FALSE(child<QListView>(view, "suggestedBudgets")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(view, "alsoImportTransactions")->isVisible());
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    // Going back returns to the source step with the pasted text and the Paste mode kept, so the
    // user can edit and retry.
    backButtonOf(sheet)->click();
    EXPECT_FALSE(sheet.isReviewing());
    EXPECT_EQ(sourceOf(sheet)->rawText(), QStringLiteral("???"));
    EXPECT_EQ(sourceOf(sheet)->source(), AssistantSourcePicker::Source::Paste);
}

TEST_F(AssistantTest, ClosingAbortsTheAnalysisAndALateAnswerIsDropped)
{
    HeldServer held;
    // The AI address is pointed at a server that holds the request open; the fixture restores the
    // variable afterwards.
    anthropicUrl.emplace("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8()); // until the fixture puts it back
    ImportAssistantSheet sheet(*store);
    sheet.open();
    paste(sheet, QStringLiteral("rows"));
    sheet.primaryButton()->click();
    // The test waits until the held server has the request, so the reject lands while the analysis
    // is still in flight.
    ASSERT_TRUE(waitUntil([&] { return held.seen(); }));
    sheet.reject();
    // One dropped connection shows that closing the sheet aborted the request and did not just
    // ignore its answer.
    ASSERT_TRUE(waitUntil([&] { return held.dropped() == 1; }));
    // The connection is gone, so this answer reaches no one.
    held.release(anthropicReply(QJsonObject{{"summary", "late"}, {"budgets", QJsonArray{budget("Rent", 5)}}}));
    // Pending events are run so that a late answer would show up as a review step or stored
    // budgets if it had got through.
    settle();
    EXPECT_FALSE(sheet.isReviewing());
    EXPECT_TRUE(store->data().budgets.isEmpty());
}

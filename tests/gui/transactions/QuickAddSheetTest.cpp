// The AI quick-add sheet and the ledger's "AI Quick Add" button, against a fake Anthropic service
// on 127.0.0.1 and a scripted dictation service.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeAIProviders.h"
#include "FakeHttpServer.h"
#include "FakeSpeech.h"
#include "HeldServer.h"
#include "OpenSheet.h"
#include "ScopedEnv.h"
#include "TestStore.h"

#include "core/ai/AITasks.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/MicButton.h"
#include "platform/speech/SpeechService.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;
using kv::test::anthropicReply;
using kv::test::FakeHttpServer;
using kv::test::FakeSpeech;
using kv::test::HeldServer;
using kv::test::ScopedEnv;
using kv::test::utc;

namespace {

// The model the settings select; the request test checks that the body's "model" field equals it,
// so the sheet sends the configured default model unchanged.
const QString kModel = QStringLiteral("claude-haiku-4-5");

// Builds the JSON object that a fake AI reply carries. Payee and amount vary per test, while
// category, type and date stay fixed as Dining, Expense and the day before the fixture's clock.
// Leaving out the note gives an empty string, which is the case where the preview drops its note
// row.
QJsonObject answer(const QString& payee, double amount, const QString& note = QString())
{
    return {{"payee", payee},    {"amount", amount},     {"category", "Dining"},
            {"type", "Expense"}, {"date", "2026-03-04"}, {"note", note}};
}

// Setup shared by every sheet test: a fixed clock, a local fake HTTP server that the AI URL
// variable points at, a scripted speech service and a temporary store. Members are built in
// declaration order and destroyed in reverse, so the store goes first and the clock last.
class QuickAddTest : public ::testing::Test
{
protected:
    // Fixes the clock at a single instant on 5 March 2026 for each test, so nothing the sheet
    // reads from the clock varies between runs.
    ScopedClock clock{utc(2026, 3, 5, 15)};
    FakeHttpServer server;
    // Optional because the fake server's base URL exists only once the server is built. SetUp
    // fills it, and TearDown resets it so the override ends before the server it names is
    // destroyed.
    std::optional<ScopedEnv> anthropicUrl;
    FakeSpeech speech;
    test::TempStore store;

    // Points the AI URL at the fake server, then writes a key, the default model and EUR as base
    // currency in one settings edit. Tests that need other keys edit the settings again after
    // this.
    void SetUp() override
    {
        // Every request the sheet makes in these tests reaches the fake server through this
        // variable, which is how tests read the request bodies and headers it records.
        anthropicUrl.emplace("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
        store->edit(DocumentChange::Settings, [](AppData& d) {
            // This key is what the request test expects in the x-api-key header. Clearing it is
            // how two tests remove access to the default model.
            d.settings.apiKey = QStringLiteral("sk-test");
            d.settings.defaultModel = kModel;
            // EUR is the currency that understood() reads with and that the preview amounts are
            // checked against.
            d.settings.baseCurrency = QStringLiteral("EUR");
        });
    }
    void TearDown() override { anthropicUrl.reset(); }

    // True only when the named child exists and would be visible if the sheet were shown.
    // isVisibleTo lets most tests check layout states on a sheet that is never shown. A missing
    // child counts as not shown rather than crashing.
    static bool shown(QWidget& sheet, const char* name)
    {
        QWidget* w = test::child<QWidget>(sheet, name);
        return w && w->isVisibleTo(&sheet);
    }
    // Unlike shown(), this dereferences the lookup with no null check, so the named label must
    // exist.
    static QString textOf(QWidget& sheet, const char* name) { return test::child<QLabel>(sheet, name)->text(); }
    // The sentence field, found by its object name like every other control here.
    static QLineEdit* field(QWidget& sheet) { return test::child<QLineEdit>(sheet, "quickAddText"); }
    // A parse runs while the sheet's progress runs.
    static bool busy(QWidget& sheet) { return test::child<BusyIndicator>(sheet, "quickAddProgress")->isRunning(); }
    // What the AI understood shows in the preview, until Try Again or a new sentence's parse.
    static bool previewShown(QWidget& sheet) { return shown(sheet, "quickAddPreview"); }

    // Parses `sentence` and waits for the answer.
    void parseAndWait(QuickAddSheet& sheet, const QString& sentence)
    {
        // Setting the text alone is enough to enable Parse for a sentence that is not blank, as
        // the opening test's cases show.
        field(sheet)->setText(sentence);
        // A fatal assertion inside a helper returns only from the helper, so callers check
        // previewShown or the error line themselves afterwards.
        test::child<QPushButton>(sheet, "quickAddParse")->click();
        ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
    }

    // The transaction the AI's `reply` describes, in the base currency, as the sheet reads it.
    static Transaction understood(const QJsonObject& reply)
    {
        // Turns the reply object into compact JSON and reads it with the same reader and base
        // currency the sheet uses. Tests can then compare the stored transaction against what the
        // reader yields instead of a hand-built value.
        const QString text = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        Result<Transaction> read = aitasks::readQuickAdd(text, QStringLiteral("EUR"));
        // A failed read is recorded as a test failure, yet a default Transaction is still
        // returned, so the caller's comparisons run and fail instead of the helper stopping.
        EXPECT_TRUE(read.ok());
        return read.ok() ? std::move(read).value() : Transaction{};
    }
};

} // namespace

// The sheet opens in its editing state. Only Cancel, Parse and the mic are present, and the texts
// are fixed. Parse is enabled only for a sentence with characters other than spaces and tabs.
TEST_F(QuickAddTest, OpensEmptyWithItsTextsAndParseDisabledUntilThereIsASentence)
{
    // A transcript said before the sheet exists must not reach the field. The empty-field check
    // below relies on this earlier dictation.
    speech.say(QStringLiteral("left over from an earlier dictation"));
    QuickAddSheet sheet(*store, &speech);

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("AI Quick Add"));
    EXPECT_EQ(textOf(sheet, "quickAddTitle"), QStringLiteral("AI Quick Add"));
    QLabel* hint = test::child<QLabel>(sheet, "quickAddHint");
    // Markdown format is what puts the examples in italics. The rendering below checks that it
    // changes nothing else, such as the dollar sign or the quotes.
    EXPECT_EQ(hint->textFormat(), Qt::MarkdownText);
    EXPECT_EQ(hint->text(), QStringLiteral("Describe the transaction in plain English \u2014 type it or dictate it. "
                                           "Examples: *\"spent $42.50 at Trader Joe's yesterday\"*, *\"got paid "
                                           "3200 salary\"*, *\"lunch with Oru, 24 bucks\"*."));
    // The asterisks only set the examples in italics; the dollar amount and quotes stay as written.
    QTextDocument rendered;
    // Renders the label text the way markdown format does, so the visible sentence can be compared
    // with the asterisks gone.
    rendered.setMarkdown(hint->text());
    EXPECT_EQ(rendered.toPlainText().trimmed(),
              QStringLiteral("Describe the transaction in plain English \u2014 type it or dictate it. Examples: "
                             "\"spent $42.50 at Trader Joe's yesterday\", \"got paid 3200 salary\", \"lunch with "
                             "Oru, 24 bucks\"."));
    QLineEdit* field = test::child<QLineEdit>(sheet, "quickAddText");
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g. coffee at Blue Bottle this morning, $6.50"));
    EXPECT_EQ(field->text(), QString()) << "the transcript at opening does not fill the field";
    // The sheet's width comes from its own public constant, not from the layout.
    EXPECT_EQ(sheet.width(), QuickAddSheet::kWidth);

    EXPECT_TRUE(shown(sheet, "quickAddCancel"));
    EXPECT_TRUE(shown(sheet, "quickAddParse"));
    EXPECT_EQ(test::child<QPushButton>(sheet, "quickAddParse")->text(), QStringLiteral("Parse with AI"));
    // As the default button while editing, Parse is what Return on the dialog triggers.
    EXPECT_TRUE(test::child<QPushButton>(sheet, "quickAddParse")->isDefault());
    // Everything tied to a parse result, a running parse or a dictation failure stays hidden until
    // that happens.
    for (const char* hidden : {"quickAddTryAgain", "quickAddAdd", "quickAddProgress", "quickAddPreview",
                               "quickAddError", "quickAddSpeechError"})
        EXPECT_FALSE(shown(sheet, hidden)) << hidden;
    // The mic is only checked to exist here. Its accessible name is checked on the sheet the page
    // opens.
    EXPECT_NE(test::child<MicButton>(sheet, "quickAddMic"), nullptr);

    // Only spaces and tabs count as no sentence.
    const struct
    {
        QString text;
        bool enabled;
    } cases[] = {{"", false}, {"  \t ", false}, {" coffee 4 ", true}, {"\n", true}};
    // A lone newline counts as a sentence, so an empty string and runs of spaces and tabs are the
    // only disabled cases.
    for (const auto& c : cases) {
        field->setText(c.text);
        EXPECT_EQ(test::child<QPushButton>(sheet, "quickAddParse")->isEnabled(), c.enabled) << c.text.toStdString();
    }

    // Every control a user can reach carries a name.
    for (QWidget* w : sheet.findChildren<QWidget*>()) {
        // Only direct children that take focus and would be visible are checked. Widgets nested
        // inside the preview group and hidden ones are skipped.
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(&sheet) && w->parentWidget() == &sheet) {
            EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        }
    }
}

TEST_F(QuickAddTest, ParseSendsTheSentenceAsTypedAndShowsWhatTheAIUnderstood)
{
    // A custom expense category must appear in the system prompt, so the request carries the
    // user's own categories along with the sentence.
    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.customExpenseCategories = {QStringLiteral("Pets")}; });
    // The payee carries markup so the preview can be checked to show it as literal text.
    server.reply(200, anthropicReply(answer(QStringLiteral("<b>Bistro</b>"), 24, QStringLiteral("with Oru"))));
    QuickAddSheet sheet(*store, &speech);
    // Leading and trailing spaces are kept: the sheet sends the sentence as typed, not trimmed.
    field(sheet)->setText(QStringLiteral("  lunch with Oru, 24 bucks "));
    test::child<QPushButton>(sheet, "quickAddParse")->click();

    // Busy: the progress shows and nothing can start a second parse.
    EXPECT_TRUE(busy(sheet));
    // These run straight after the click, before any event is processed, so the click itself puts
    // the sheet into its busy state.
    EXPECT_TRUE(shown(sheet, "quickAddProgress"));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "quickAddParse")->isEnabled());
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));

    ASSERT_EQ(server.requests().size(), 1);
    // The first message's content is the sentence exactly as typed, spaces included.
    const QJsonObject body = QJsonDocument::fromJson(server.lastRequest().body).object();
    EXPECT_EQ(body["model"].toString(), kModel);
    EXPECT_EQ(body["messages"].toArray().at(0).toObject()["content"].toString(),
              QStringLiteral("  lunch with Oru, 24 bucks "));
    EXPECT_TRUE(body["system"].toString().contains(QStringLiteral("Pets")));
    EXPECT_EQ(server.lastRequest().header("x-api-key"), "sk-test");

    ASSERT_TRUE(previewShown(sheet));
    EXPECT_FALSE(shown(sheet, "quickAddError"));
    EXPECT_TRUE(shown(sheet, "quickAddPreview"));
    EXPECT_EQ(test::child<QGroupBox>(sheet, "quickAddPreview")->title(), QStringLiteral("Looks right?"));
    EXPECT_EQ(textOf(sheet, "previewPayeeCaption"), QStringLiteral("Payee"));
    EXPECT_EQ(textOf(sheet, "previewPayee"), QStringLiteral("<b>Bistro</b>"));
    // Plain text format keeps the payee's tags from being rendered as bold.
    EXPECT_EQ(test::child<QLabel>(sheet, "previewPayee")->textFormat(), Qt::PlainText);
    // The amount shows after the EUR symbol with two decimals: the answer's 24 becomes "24.00".
    EXPECT_EQ(textOf(sheet, "previewAmount"), Currencies::symbol(QStringLiteral("EUR")) + QStringLiteral("24.00"));
    // The category shows as its emoji, a space, then the name.
    EXPECT_EQ(textOf(sheet, "previewCategory"),
              Categories::emoji(QStringLiteral("Dining")) + QStringLiteral(" Dining"));
    EXPECT_EQ(textOf(sheet, "previewType"), QStringLiteral("Expense"));
    EXPECT_EQ(textOf(sheet, "previewDate"), QStringLiteral("2026-03-04"));
    EXPECT_TRUE(shown(sheet, "previewNote"));
    EXPECT_EQ(textOf(sheet, "previewNote"), QStringLiteral("with Oru"));

    // Once a preview shows, Parse and the progress give way to Try Again and Add Transaction, and
    // Add becomes the default button.
    EXPECT_FALSE(shown(sheet, "quickAddParse"));
    EXPECT_FALSE(shown(sheet, "quickAddProgress"));
    EXPECT_TRUE(shown(sheet, "quickAddTryAgain"));
    EXPECT_TRUE(shown(sheet, "quickAddAdd"));
    EXPECT_TRUE(test::child<QPushButton>(sheet, "quickAddAdd")->isDefault());
    EXPECT_EQ(test::child<QPushButton>(sheet, "quickAddAdd")->text(), QStringLiteral("Add Transaction"));
    EXPECT_TRUE(store->data().transactions.isEmpty()) << "nothing is written before Add Transaction";
}

TEST_F(QuickAddTest, TheNoteRowIsLeftOutForAnEmptyNote)
{
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));
    ASSERT_TRUE(previewShown(sheet));
    // Both the value and its caption hide, while the date row stays, so only the note row is left
    // out.
    EXPECT_FALSE(shown(sheet, "previewNote"));
    EXPECT_FALSE(shown(sheet, "previewNoteCaption"));
    EXPECT_TRUE(shown(sheet, "previewDate"));
}

TEST_F(QuickAddTest, AddTransactionAddsTheParsedTransactionOnceAndUnchanged)
{
    // An account and a rule that matches the payee are set up only to show that adding applies
    // neither. The stored category stays Dining despite the rule for Cafe.
    Account wallet;
    wallet.name = QStringLiteral("Checking");
    CategoryRule rule;
    rule.contains = QStringLiteral("Cafe");
    rule.category = QStringLiteral("Coffee");
    store->edit(DocumentChange::Accounts | DocumentChange::Rules, [&](AppData& d) {
        d.accounts = {wallet};
        d.rules = {rule};
    });
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));
    ASSERT_TRUE(previewShown(sheet));
    // The expected value comes from the same reader the sheet uses, so any change made on the way
    // to the store shows up as a difference.
    Transaction parsed = understood(answer(QStringLiteral("Cafe"), 4.5));

    int changes = 0;
    // Counts document changes while the sheet lives. Using the sheet as context object ties the
    // connection to its lifetime.
    QObject::connect(&*store, &AppStore::documentChanged, &sheet, [&] { ++changes; });
    // Stop calls are counted before the click, so a rise afterwards comes from the add itself.
    const int stopsBefore = speech.stops;
    test::child<QPushButton>(sheet, "quickAddAdd")->click();

    ASSERT_EQ(store->data().transactions.size(), 1);
    // The store assigns its own id, so the expected value takes it before the whole-value
    // comparison.
    parsed.id = store->data().transactions.first().id;
    EXPECT_EQ(store->data().transactions.first(), parsed) << "no rule, wallet, tag or person is applied";
    EXPECT_EQ(store->data().transactions.first().category, QStringLiteral("Dining"));
    EXPECT_GE(changes, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_GT(speech.stops, stopsBefore) << "adding ends dictation";
}

TEST_F(QuickAddTest, CancelAddsNothingAlsoDuringAParse)
{
    // The held server answers only when released, which keeps a parse running for as long as the
    // test needs.
    HeldServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    // Two rounds: a cancel while editing, and a cancel after the request has reached the server.
    for (const bool duringParse : {false, true}) {
        QuickAddSheet sheet(*store, &speech);
        field(sheet)->setText(QStringLiteral("coffee 4.50"));
        if (duringParse) {
            sheet.parse();
            // Waiting until the server has seen the request makes sure cancel interrupts a request
            // that was really sent.
            ASSERT_TRUE(kv::test::waitUntil([&] { return held.seen(); }));
        }
        const int stopsBefore = speech.stops;
        test::child<QPushButton>(sheet, "quickAddCancel")->click();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_GT(speech.stops, stopsBefore) << "cancel ends dictation";
        if (duringParse) {
            // Cancel ends the request: once its connection is gone, no answer can arrive.
            ASSERT_TRUE(kv::test::waitUntil([&] { return held.dropped() == 1; }));
            // The answer is released only after the connection is gone, so it has nowhere to
            // arrive. The settle below lets any late event run before the checks.
            held.release(anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
        }
        kv::test::settle();
        EXPECT_FALSE(previewShown(sheet)) << "the answer to a closed sheet is dropped";
        EXPECT_TRUE(store->data().transactions.isEmpty());
    }
}

TEST_F(QuickAddTest, AFailedParseShowsTheErrorAndKeepsTheSentence)
{
    // A 500 status with a JSON error body; the sheet is expected to combine the status and the
    // message into one line.
    server.reply(500, R"({"error":{"message":"overloaded"}})");
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));

    ASSERT_TRUE(shown(sheet, "quickAddError"));
    EXPECT_EQ(textOf(sheet, "quickAddError"), QStringLiteral("AI service error (500): overloaded"));
    EXPECT_TRUE(shown(sheet, "quickAddError"));
    // Plain text, so a service message containing markup shows as written.
    EXPECT_EQ(test::child<QLabel>(sheet, "quickAddError")->textFormat(), Qt::PlainText);
    // The failed sentence stays in the field to be edited and sent again.
    EXPECT_EQ(field(sheet)->text(), QStringLiteral("coffee 4.50"));
    EXPECT_TRUE(shown(sheet, "quickAddParse")) << "back to editing";
    EXPECT_TRUE(test::child<QPushButton>(sheet, "quickAddParse")->isEnabled());
    EXPECT_FALSE(shown(sheet, "quickAddPreview"));

    // A new parse clears the error line as it starts.
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    // The error line hides on the click itself, before the second reply arrives.
    test::child<QPushButton>(sheet, "quickAddParse")->click();
    EXPECT_FALSE(shown(sheet, "quickAddError"));
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
    EXPECT_TRUE(shown(sheet, "quickAddPreview"));
}

TEST_F(QuickAddTest, WithoutAKeyForTheModelTheSheetSaysSoAndSendsNothing)
{
    // The default model's key is cleared and only a key for another provider is left, so no key
    // matches the selected model.
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.apiKey.clear();
        d.settings.openAIKey = QStringLiteral("sk-openai");
    });
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));
    EXPECT_EQ(textOf(sheet, "quickAddError"),
              QStringLiteral("No AI key set for this model. Add a Claude, OpenAI, or Gemini key in Settings \u2192 AI "
                             "providers, or pick a model you have a key for."));
    // The key check happens before sending, so the fake server records nothing. parseAndWait still
    // returns because the sheet never stays busy.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QuickAddTest, TryAgainDropsThePreviewAtOnceAndAFailureReturnsToEditing)
{
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));
    ASSERT_TRUE(previewShown(sheet));

    // The second reply fails, so the test also covers where a failure after Try Again leaves the
    // sheet.
    server.reply(500, R"({"error":{"message":"down"}})");
    // The field changes before Try Again, so the request body shows that Try Again sends the
    // current text, not the earlier sentence.
    field(sheet)->setText(QStringLiteral("coffee 5.50"));
    test::child<QPushButton>(sheet, "quickAddTryAgain")->click();
    // Right after the click, before the reply: the preview is gone, the progress shows, and Parse
    // is back but disabled.
    EXPECT_FALSE(previewShown(sheet));
    EXPECT_FALSE(shown(sheet, "quickAddPreview"));
    EXPECT_TRUE(shown(sheet, "quickAddProgress"));
    EXPECT_TRUE(shown(sheet, "quickAddParse"));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "quickAddParse")->isEnabled());
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));

    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body)
                  .object()["messages"]
                  .toArray()
                  .at(0)
                  .toObject()["content"]
                  .toString(),
              QStringLiteral("coffee 5.50"));
    // The failure returns the sheet to editing: Parse shows, Try Again is gone, and the error line
    // carries the new message.
    EXPECT_TRUE(shown(sheet, "quickAddParse"));
    EXPECT_FALSE(shown(sheet, "quickAddTryAgain"));
    EXPECT_EQ(textOf(sheet, "quickAddError"), QStringLiteral("AI service error (500): down"));
}

// Parse and Try Again keep the keyboard through the parse they start. Try Again gives way to Parse
// while the new parse runs (the preview goes at once), so the keyboard goes with it to Parse and
// comes back to Try Again with the new preview; a failed parse leaves it on Parse.
TEST_F(QuickAddTest, ParseAndTryAgainKeepTheKeyboardThroughTheParse)
{
    // The sheet must be shown and be the active window, or focusWidget would not report the
    // buttons.
    QuickAddSheet sheet(*store, &speech);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(kv::test::waitUntil([&] { return sheet.isActiveWindow(); }));
    field(sheet)->setText(QStringLiteral("coffee 4.50"));
    auto* parse = test::child<QPushButton>(sheet, "quickAddParse");
    auto* tryAgain = test::child<QPushButton>(sheet, "quickAddTryAgain");
    // Gives the button tab focus, then sends a space press and release straight to it. A push
    // button clicks on the release, the way a keyboard user would press it.
    const auto spacePressed = [](QPushButton* button) {
        button->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), button);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &up);
    };
    // Each step lists the button pressed, the reply status, the button expected to hold the
    // keyboard while busy, and the one expected after.
    const struct
    {
        const char* name;
        QPushButton* pressed;
        int status;
        QPushButton* during;
        QPushButton* after;
    } steps[] = {
        {"Parse", parse, 200, parse, tryAgain},
        {"Try Again", tryAgain, 200, parse, tryAgain},
        {"Try Again, failing", tryAgain, 500, parse, parse},
    };
    // The steps run in order on one sheet, so the second and third start from the preview the step
    // before left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        server.reply(step.status, step.status == 200 ? anthropicReply(answer(QStringLiteral("Cafe"), 4.5))
                                                     : QByteArray(R"({"error":{"message":"down"}})"));
        spacePressed(step.pressed);
        ASSERT_TRUE(busy(sheet));
        // While busy, the focused button is visible but disabled, which is how it keeps the
        // keyboard without starting another parse.
        EXPECT_TRUE(step.during->isVisible());
        EXPECT_FALSE(step.during->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), step.during);
        ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
        EXPECT_TRUE(step.after->isVisible());
        EXPECT_TRUE(step.after->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), step.after);
    }
}

TEST_F(QuickAddTest, ReturnInTheFieldParsesAgainAndNeverAddsThePreview)
{
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));

    // A failing second parse from the field keeps the preview, with the error line under it.
    server.reply(500, R"({"error":{"message":"busy"}})");
    // Return in the field with a preview showing starts a second parse instead of adding the
    // preview.
    QLineEdit* field = test::child<QLineEdit>(sheet, "quickAddText");
    test::pressReturn(field);
    EXPECT_TRUE(busy(sheet));
    // During this parse the preview stays and Add stays enabled, while Try Again is disabled.
    EXPECT_TRUE(shown(sheet, "quickAddPreview"));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "quickAddTryAgain")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(sheet, "quickAddAdd")->isEnabled());
    // A second Return while busy sends nothing, so the request count afterwards is two rather than
    // three.
    test::pressReturn(field); // ignored while busy
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(store->data().transactions.isEmpty());
    ASSERT_TRUE(previewShown(sheet)) << "the first answer stays to be added";
    EXPECT_EQ(textOf(sheet, "previewPayee"), QStringLiteral("Cafe"));
    // The preview still shows the first answer: 4.5 as "4.50" after the EUR symbol.
    EXPECT_EQ(textOf(sheet, "previewAmount"), Currencies::symbol(QStringLiteral("EUR")) + QStringLiteral("4.50"));
    EXPECT_TRUE(shown(sheet, "quickAddError"));

    // A successful one replaces it.
    server.reply(200, anthropicReply(answer(QStringLiteral("Bakery"), 3)));
    // A successful second parse from the field replaces the preview and clears the error line, yet
    // still stores nothing.
    test::pressReturn(field);
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
    EXPECT_EQ(textOf(sheet, "previewPayee"), QStringLiteral("Bakery"));
    EXPECT_FALSE(shown(sheet, "quickAddError"));
    EXPECT_TRUE(store->data().transactions.isEmpty());

    // Return in an empty field still parses: only a running parse stops it.
    QuickAddSheet blank(*store, &speech);
    // A fresh sheet with an empty field: Return starts a parse even though the Parse button is
    // disabled for an empty sentence.
    test::pressReturn(test::child<QLineEdit>(blank, "quickAddText"));
    EXPECT_TRUE(busy(blank));
}

TEST_F(QuickAddTest, WhileAParseFromTheFieldRunsAddTransactionAddsThePreviewShown)
{
    server.reply(200, anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    QuickAddSheet sheet(*store, &speech);
    parseAndWait(sheet, QStringLiteral("coffee 4.50"));
    ASSERT_TRUE(previewShown(sheet));
    // Built from the first answer, which is the preview on screen when Add is clicked.
    Transaction shownTx = understood(answer(QStringLiteral("Cafe"), 4.5));
    // The second reply differs in payee and amount, so storing it instead would fail the
    // comparison below.
    server.reply(200, anthropicReply(answer(QStringLiteral("Other"), 9)));
    test::pressReturn(test::child<QLineEdit>(sheet, "quickAddText"));
    ASSERT_TRUE(busy(sheet));
    test::child<QPushButton>(sheet, "quickAddAdd")->click();
    // Adding closes the sheet and ends the second parse with it.
    kv::test::settle();
    // Only one transaction is stored, and it equals the first answer: the running parse's reply
    // never replaces what was added.
    ASSERT_EQ(store->data().transactions.size(), 1);
    shownTx.id = store->data().transactions.first().id;
    EXPECT_EQ(store->data().transactions.first(), shownTx);
}

TEST_F(QuickAddTest, DictationReplacesTheSentenceAndParsingStopsIt)
{
    QuickAddSheet sheet(*store, &speech);
    QLineEdit* field = test::child<QLineEdit>(sheet, "quickAddText");
    // Typed as key events, so the field holds text from the user before dictation starts.
    test::typeInto(field, QStringLiteral("typed"));
    EXPECT_EQ(field->text(), QStringLiteral("typed"));

    // Starting dictation does not clear what was typed; only a transcript replaces the field.
    test::child<MicButton>(sheet, "quickAddMic")->click();
    EXPECT_EQ(speech.starts, 1);
    EXPECT_EQ(field->text(), QStringLiteral("typed")) << "the reset to empty leaves the field alone";
    speech.say(QStringLiteral("lunch"));
    EXPECT_EQ(field->text(), QStringLiteral("lunch"));
    test::typeInto(field, QStringLiteral(" x"));
    speech.say(QStringLiteral("lunch with Oru"));
    EXPECT_EQ(field->text(), QStringLiteral("lunch with Oru")) << "typing during dictation is overwritten";
    EXPECT_TRUE(test::child<QPushButton>(sheet, "quickAddParse")->isEnabled());

    server.reply(200, anthropicReply(answer(QStringLiteral("Bistro"), 24)));
    const int stopsBefore = speech.stops;
    // Parsing called directly stops dictation exactly once and leaves the service not recording.
    sheet.parse();
    EXPECT_EQ(speech.stops, stopsBefore + 1);
    EXPECT_FALSE(speech.isRecording());
    ASSERT_TRUE(kv::test::waitUntil([&] { return !busy(sheet); }));
    // The request carries the last transcript, not the text typed during dictation.
    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body)
                  .object()["messages"]
                  .toArray()
                  .at(0)
                  .toObject()["content"]
                  .toString(),
              QStringLiteral("lunch with Oru"));
}

TEST_F(QuickAddTest, ADictationFailureShowsInRedAndTypingStillWorks)
{
    QuickAddSheet sheet(*store, &speech);
    // The failure arrives without any start, and the red line shows its message as plain text.
    speech.fail(QStringLiteral("No microphone input available."));
    EXPECT_TRUE(shown(sheet, "quickAddSpeechError"));
    EXPECT_EQ(textOf(sheet, "quickAddSpeechError"), QStringLiteral("No microphone input available."));
    EXPECT_EQ(test::child<QLabel>(sheet, "quickAddSpeechError")->textFormat(), Qt::PlainText);
    test::typeInto(test::child<QLineEdit>(sheet, "quickAddText"), QStringLiteral("tea 2"));
    EXPECT_EQ(field(sheet)->text(), QStringLiteral("tea 2"));
    speech.start(); // a new start clears the message
    EXPECT_FALSE(shown(sheet, "quickAddSpeechError"));
}

TEST_F(QuickAddTest, AReplyAfterTheSheetClosedIsDropped)
{
    HeldServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    // The page opens its own sheet, which deletes itself on closing.
    TransactionsPage view(*store);

    // The page's sheet deletes itself on closing; one kept alive must ignore the answer too.
    QPointer<QuickAddSheet> presented = view.openQuickAdd();
    // A sheet the page owns and a sheet built directly both start a request to the held server.
    field(*presented)->setText(QStringLiteral("coffee 4.50"));
    presented->parse();
    QuickAddSheet kept(*store, &speech);
    field(kept)->setText(QStringLiteral("tea 2"));
    kept.parse();
    // Both requests must reach the server before closing, so closing interrupts two live requests.
    ASSERT_TRUE(kv::test::waitUntil([&] { return held.asked() == 2; }));

    presented->reject();
    kept.reject();
    // Closing ends both requests: once their connections are gone, no answer can arrive.
    ASSERT_TRUE(kv::test::waitUntil([&] { return held.dropped() == 2; }));
    // Both connections are gone before release, so neither sheet can receive this answer.
    held.release(anthropicReply(answer(QStringLiteral("Cafe"), 4.5)));
    // The page's sheet is deleted after closing, so its pointer goes null. The kept sheet lives on
    // the stack until the test ends.
    ASSERT_TRUE(kv::test::waitUntil([&] { return presented.isNull(); }));
    kv::test::settle();
    EXPECT_FALSE(previewShown(kept));
    EXPECT_TRUE(store->data().transactions.isEmpty());
    // After deletion the page holds no sheet by that name.
    EXPECT_FALSE(test::hasChild<QuickAddSheet>(view, QStringLiteral("quickAddSheet")));
}

TEST_F(QuickAddTest, TheLedgerButtonNeedsAKeyAndOpensAFreshSheetWithThePagesSpeech)
{
    // With no key at all, the quick-add button starts disabled while the plain add button stays
    // enabled.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
    TransactionsPage view(*store);
    QPushButton* button = test::child<QPushButton>(view, "quickAddButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("quickAddButton"));
    EXPECT_EQ(button->text(), QStringLiteral("AI Quick Add"));
    EXPECT_EQ(button->toolTip(),
              QStringLiteral("Describe a transaction in plain English (or dictate it) and AI fills in the details"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(view, "addTransactionButton")->isEnabled());

    // Any one of the three keys enables it.
    for (const char* which : {"google", "openai", "anthropic"}) {
        // Each round clears all three keys before setting one, so the enabled state comes from
        // that single key alone.
        store->edit(DocumentChange::Settings, [&](AppData& d) {
            d.settings.apiKey.clear();
            d.settings.openAIKey.clear();
            d.settings.googleKey.clear();
            // Picks, by name, the key field to set in the settings being edited.
            QString& key = QByteArray(which) == "google"   ? d.settings.googleKey
                           : QByteArray(which) == "openai" ? d.settings.openAIKey
                                                           : d.settings.apiKey;
            key = QStringLiteral("k");
        });
        EXPECT_TRUE(button->isEnabled()) << which;
    }

    button->click();
    // Finds the sheet the click opened by its object name under the page.
    QPointer<QuickAddSheet> sheet = test::openSheet<QuickAddSheet>(view, "quickAddSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Asking the page to open quick add again returns the sheet already open.
    EXPECT_EQ(view.openQuickAdd(), sheet.data()) << "one sheet at a time";
    auto* mic = test::child<MicButton>(sheet, "quickAddMic");
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->accessibleName(), QStringLiteral("Dictate with your voice"));
    // Text typed before closing, to check that the next sheet starts empty.
    field(*sheet)->setText(QStringLiteral("coffee"));
    sheet->reject();
    ASSERT_TRUE(kv::test::waitUntil([&] { return sheet.isNull(); }));
    // The dictation service is the page's own child, so closing the sheet leaves it in place for
    // the next one.
    EXPECT_NE(test::child<SpeechService>(view, "ledgerDictation"), nullptr) << "the page's service outlives the sheet";

    button->click();
    // The second click opens a new sheet, since the first is deleted: its field is empty and no
    // preview shows.
    QuickAddSheet* fresh = test::openSheet<QuickAddSheet>(view, "quickAddSheet");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(field(*fresh)->text(), QString());
    EXPECT_FALSE(previewShown(*fresh));
    fresh->reject();
}

// A screen reader reads the hint as the sentence it shows, without the asterisks that set its
// examples in italics, and with the field it explains: a text tied to no control is read again
// with the sheet around it, before each of the sheet's errors. Errors leave it and the field as
// they were.
TEST_F(QuickAddTest, TheHintIsReadAsPlainTextWithTheFieldItExplains)
{
    // Every parse fails, so each round ends with the error line showing.
    server.reply(500, R"({"error":{"message":"overloaded"}})");
    QuickAddSheet sheet(*store, &speech);
    sheet.show();
    QLabel* hint = test::child<QLabel>(sheet, "quickAddHint");
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(hint);
    const QString plain = QStringLiteral("Describe the transaction in plain English \u2014 type it or dictate it. "
                                         "Examples: \"spent $42.50 at Trader Joe's yesterday\", \"got paid 3200 "
                                         "salary\", \"lunch with Oru, 24 bucks\".");
    QAccessibleInterface* sentence = QAccessible::queryAccessibleInterface(field(sheet));
    // Two rounds, before any error and after one, check that errors change neither the hint's
    // reading nor its tie to the field.
    for (int parse = 0; parse < 2; ++parse) {
        SCOPED_TRACE(parse);
        EXPECT_EQ(reading->text(QAccessible::Name), plain);
        // The hint labels the field, and the field reports the hint as its label, one relation
        // each way.
        const auto explains = reading->relations(QAccessible::Labelled);
        ASSERT_EQ(explains.size(), 1);
        EXPECT_EQ(explains.first().first, sentence);
        const auto explained = sentence->relations(QAccessible::Label);
        ASSERT_EQ(explained.size(), 1);
        EXPECT_EQ(explained.first().first, reading);
        // The field has its own short name, separate from the full hint text.
        EXPECT_EQ(sentence->text(QAccessible::Name), QStringLiteral("Describe the transaction"));
        parseAndWait(sheet, QStringLiteral("coffee 4.50"));
        EXPECT_TRUE(shown(sheet, "quickAddError"));
    }
}

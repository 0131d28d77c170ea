/*
 * Builds the Reports page over the fixture's store and figures and checks what it shows: the month
 * tiles, the averages and year-over-year tiles, the two trend charts for each range, the tiles'
 * ledger drilldown, the subscription audit card, the saved reports card with its reader sheet, and
 * the AI monthly report. Most tests call seed() before building the page, because the page reads
 * the document when it is built. The audit fills in one event after the page, so tests that read
 * it call settle() first. The monthly report tests send their request to a FakeHttpServer, whose
 * address is put in an environment variable during SetUp.
 */
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "KitShown.h"
#include "OpenSheet.h"
#include "ReportsFixture.h"
#include "ScopedEnv.h"

#include "core/finance/Snapshot.h"
#include "gui/reports/ReportContentView.h"
#include "gui/reports/ReportReaderSheet.h"
#include "gui/reports/ReportTiles.h"
#include "gui/reports/ReportsPage.h"
#include "gui/reports/SavedReportsCard.h"
#include "gui/reports/SubscriptionAuditCard.h"
#include "gui/reports/TrendCharts.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QChartView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QToolButton>

#include <optional>

using namespace kv;
using namespace kv::test;

namespace {

// Gathers each tile's value text in row order, so a whole row can be checked against one
// QStringList.
QStringList tileValues(TileRow* row)
{
    // Empty for a row with no tiles, which then compares equal to an empty list.
    QStringList values;
    for (int i = 0; i < row->count(); ++i)
        values << row->tile(i)->value();
    return values;
}

// Checks what a freshly built page shows with no interaction: the default range, the current
// month's tiles and the charts.
TEST_F(ReportsTest, OpensAtTwelveMonthsWithTheMonthTilesChartsAndYearOverYear)
{
    seed();
    ReportsPage view(*store, figures);
    // The page opens on the 12-month range; the next two checks tie that to segment 4 and its
    // label.
    EXPECT_EQ(test::shownRange(view), reports::ReportRange::Months12);
    EXPECT_EQ(test::child<SegmentedControl>(view, "reportsRange")->currentIndex(), 4);
    EXPECT_EQ(test::child<SegmentedControl>(view, "reportsRange")->segment(4)->text(), "12 months");

    ReportContentView* content = test::child<ReportContentView>(view, "reportContent");
    // "This month" is December 2026 in the seeded data, so these tiles show December's income and
    // spending.
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthIn")->value(), "$3,000.00");
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthOut")->value(), "$135.00");
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthIn")->toolTip(), "See this month's income transactions");
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthOut")->toolTip(),
              "See this month's expense transactions");
    // Spending months December 135, November 15, October 15; income only in December.
    EXPECT_EQ(tileValues(test::child<TileRow>(content, "reportTiles")), (QStringList{"$55.00", "$2,945.00"}));

    // Each chart line has one point per month of the range, in order, so back() is the current
    // month.
    HistoryChartCard* history = test::child<HistoryChartCard>(content, "reportHistoryCard");
    EXPECT_EQ(history->title(), "Income vs spending \u2014 12 months");
    ASSERT_EQ(test::linePoints(history->chart(), "Income").size(), 12);
    EXPECT_EQ(test::linePoints(history->chart(), "Income").back().y(), 3000);
    EXPECT_EQ(test::linePoints(history->chart(), "Spending").back().y(), 135);
    EXPECT_EQ(test::linePoints(history->chart(), "Spending").at(10).y(), 15); // November: 7.50 euros at 2
    // Rent has no spending within 12 months; it appears only in the 24-month case of the next
    // test.
    EXPECT_EQ(test::lineNames(test::child<CategoryChartCard>(content, "reportCategoryCard")->chart()),
              (QStringList{"Groceries", "Subscriptions"}));
    // A category line also has one point per month: 12 here.
    EXPECT_EQ(test::child<CategoryChartCard>(content, "reportCategoryCard")->points(1).size(), 12);

    // 165 this year against 500: 67 % less, in green with the arrow pointing down.
    TileRow* yoy = test::child<TileRow>(content, "reportYearOverYearTiles");
    // 165 / 3 = 55 is the first averages tile above; here 165 against 500 gives (165 - 500) / 500
    // = -0.67, which is shown as -67%.
    EXPECT_EQ(tileValues(yoy), (QStringList{"$165.00", "$500.00", "-67%"}));
    // Less spending than last year is tinted positive, while the current spending tile itself is
    // tinted negative.
    EXPECT_EQ(yoy->shown(2).tint, Theme::positive());
    EXPECT_EQ(yoy->shown(2).icon, "arrow.down.right");
    EXPECT_EQ(yoy->shown(0).tint, Theme::negative());
}

// Clicks each range segment and checks that only the charts follow the range.
TEST_F(ReportsTest, ChoosingARangeRedrawsTheChartsAndLeavesTheTiles)
{
    seed();
    ReportsPage view(*store, figures);
    // One row per range: segment index, expected history title, number of points and category line
    // names; segment 4 is the default and is checked above.
    const struct
    {
        // Index into the segmented control and into reports::allRanges(), which the loop expects
        // to share one order.
        int index;
        const char* title;
        // Days for the 7- and 30-day ranges, months for the others.
        int points;
        // Empty for 7 days, because the seeded data has no spending in that week.
        QStringList categories;
    } cases[] = {
        {0, "Income vs spending \u2014 7 days", 7, {}},
        {1, "Income vs spending \u2014 30 days", 30, {"Groceries", "Subscriptions"}},
        {2, "Income vs spending \u2014 3 months", 3, {"Groceries", "Subscriptions"}},
        {5, "Income vs spending \u2014 24 months", 24, {"Rent", "Groceries", "Subscriptions"}},
    };
    // The same page is reused, so each click must redraw from the state the previous click left.
    for (const auto& c : cases) {
        test::child<SegmentedControl>(view, "reportsRange")->segment(c.index)->click();
        // The shown range follows the clicked segment through allRanges().
        EXPECT_EQ(test::shownRange(view), reports::allRanges().at(c.index));
        // The card is looked up again on each pass rather than held, so a card rebuilt by the page
        // would still be the one checked.
        HistoryChartCard* history = test::child<HistoryChartCard>(view, "reportHistoryCard");
        EXPECT_EQ(history->title(), c.title);
        EXPECT_EQ(test::linePoints(history->chart(), "Income").size(), c.points) << c.title;
        EXPECT_EQ(test::lineNames(test::child<CategoryChartCard>(view, "reportCategoryCard")->chart()), c.categories)
            << c.title;
        // The month tiles and the year-over-year change stay the same for every range.
        EXPECT_EQ(test::child<TileButton>(view, "reportThisMonthIn")->value(), "$3,000.00");
        EXPECT_EQ(tileValues(test::child<TileRow>(view, "reportYearOverYearTiles")).last(), "-67%");
    }
}

// A month tile click sets the store's transaction drilldown to that month and to the tile's
// transaction type.
TEST_F(ReportsTest, MonthTilesAskTheLedgerForThisMonthsIncomeOrExpenses)
{
    seed();
    ReportsPage view(*store, figures);
    const struct
    {
        // The tile to click.
        TileButton* tile;
        // The transaction type name expected in the drilldown.
        const char* type;
    } cases[] = {{test::child<TileButton>(view, "reportThisMonthIn"), "Income"},
                 {test::child<TileButton>(view, "reportThisMonthOut"), "Expense"}};
    for (const auto& c : cases) {
        // Cleared before each click, so the second case cannot pass on the value the first case
        // left.
        store->navigation().setTxDrilldown(std::nullopt);
        c.tile->click();
        ASSERT_TRUE(store->navigation().txDrilldown().has_value()) << c.type;
        // The span runs from the start of December 2026 to the start of January 2027, with the
        // month's name as its label.
        EXPECT_EQ(*store->navigation().txDrilldown(),
                  (TxDrilldown{c.type, utc(2026, 12, 1, 0), utc(2027, 1, 1, 0), QStringLiteral("December 2026")}));
    }
}

// With no seed() call the document is empty: every figure is zero and both cards show their empty
// texts.
TEST_F(ReportsTest, AnEmptyDocumentShowsZerosAndBothHints)
{
    ReportsPage view(*store, figures);
    settle(); // the audit comes an event after the page
    ReportContentView* content = test::child<ReportContentView>(view, "reportContent");
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthIn")->value(), "$0.00");
    EXPECT_EQ(test::child<TileButton>(content, "reportThisMonthOut")->value(), "$0.00");
    EXPECT_EQ(tileValues(test::child<TileRow>(content, "reportTiles")), (QStringList{"$0.00", "$0.00"}));
    // The 12-month chart still has all 12 points, each at zero, rather than none.
    ASSERT_EQ(test::linePoints(test::child<HistoryChartCard>(content, "reportHistoryCard")->chart(), "Income").size(),
              12);
    // Income and spending points are joined into one list, so one loop checks both lines.
    for (const QPointF& p :
         test::linePoints(test::child<HistoryChartCard>(content, "reportHistoryCard")->chart(), "Income") +
             test::linePoints(test::child<HistoryChartCard>(content, "reportHistoryCard")->chart(), "Spending"))
        EXPECT_EQ(p.y(), 0);
    // With no spending there are no category lines at all.
    EXPECT_TRUE(test::lineNames(test::child<CategoryChartCard>(content, "reportCategoryCard")->chart()).isEmpty());
    TileRow* yoy = test::child<TileRow>(content, "reportYearOverYearTiles");
    // No change in spending shows "+0%" with the up arrow, yet with the positive tint.
    EXPECT_EQ(tileValues(yoy), (QStringList{"$0.00", "$0.00", "+0%"}));
    EXPECT_EQ(yoy->shown(2).tint, Theme::positive());
    EXPECT_EQ(yoy->shown(2).icon, "arrow.up.right");

    // The audit's empty text is only checked after the settle() above.
    EXPECT_EQ(test::auditSummary(*test::child<SubscriptionAuditCard>(view, "subscriptionAudit")),
              "No recurring subscription-like charges detected. Add subscriptions under "
              "Recurring, or import more history.");
    EXPECT_EQ(test::shownRows(*test::child<SubscriptionAuditCard>(view, "subscriptionAudit"), "subscriptionRow").size(),
              0);
    // The saved reports card shows its hint when the document has no reports.
    EXPECT_FALSE(
        test::child<QLabel>(test::child<SavedReportsCard>(view, "savedReports"), "savedReportsEmpty")->isHidden());
    EXPECT_EQ(test::child<QLabel>(test::child<SavedReportsCard>(view, "savedReports"), "savedReportsEmpty")->text(),
              "Click \u201cAI Monthly Report\u201d to generate a written "
              "summary of your finances, saved here for later.");
    // No key at all: the AI report cannot be asked for.
    EXPECT_FALSE(test::child<BusyButton>(view, "reportsAIMonthlyReport")->isEnabled());
    // Setting googleKey alone enables the button on the same page, without building it again.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.googleKey = QStringLiteral("g-key"); });
    EXPECT_TRUE(test::child<BusyButton>(view, "reportsAIMonthlyReport")->isEnabled());
}

// The audit groups expenses by payee and lists a group whose amounts lie close together.
TEST_F(ReportsTest, TheAuditListsChargesOfOnePayeeAtNearlyTheSameAmount)
{
    seed();
    ReportsPage view(*store, figures);
    // Taken before settle(), while the card is still empty.
    SubscriptionAuditCard* audit = test::child<SubscriptionAuditCard>(view, "subscriptionAudit");
    // The page shows at once with its content; the audit, which groups every expense by payee,
    // comes an event later and says nothing meanwhile.
    EXPECT_EQ(test::child<TileButton>(view, "reportThisMonthOut")->value(), "$135.00");
    // Until the audit runs, the card shows no rows, no empty text and no summary.
    EXPECT_TRUE(test::shownRows(*audit, "subscriptionRow").isEmpty());
    EXPECT_TRUE(test::child<QLabel>(audit, "subscriptionAuditEmpty")->isHidden());
    EXPECT_TRUE(test::child<QLabel>(audit, "subscriptionSummary")->isHidden());
    settle();
    // Three Streamly charges of $15.00 each make one group, summed as $15.00 a month.
    EXPECT_EQ(test::auditSummary(*audit), "Detected 1 likely recurring charges \u2014 $15.00 / month ");
    ASSERT_EQ(test::shownRows(*audit, "subscriptionRow").size(), 1);
    // The row gives the payee, the charge count with the last date, and the monthly amount.
    EXPECT_EQ(test::auditRowTexts(*audit, 0),
              (QStringList{"Streamly", "3\u00d7 \u00b7 last Dec 5, 2026", "$15.00/mo"}));

    // A fourth charge far off the others breaks the spread rule.
    store->add(makeTx(TxType::Expense, 60, utc(2026, 12, 10), QStringLiteral("STREAMLY")));
    // The STREAMLY charge joins the Streamly group, so the payee match ignores case. The audit
    // updates on the add itself, with no settle() needed.
    EXPECT_EQ(test::shownRows(*audit, "subscriptionRow").size(), 0);
    EXPECT_TRUE(test::auditSummary(*audit).startsWith("No recurring subscription-like charges detected."));
}

namespace {

// Notes, at the first paint of a widget, what `look` says then.
class FirstPaint : public QObject
{
public:
    // Installs the filter on the given widget; `look` is called later, at that widget's first
    // paint.
    FirstPaint(QWidget* widget, std::function<bool()> look)
        : m_look(std::move(look))
    {
        widget->installEventFilter(this);
    }
    // Empty until the widget has painted once; after that it holds what `look` returned then.
    std::optional<bool> seen() const { return m_seen; }

protected:
    // Always returns false, so the paint still reaches the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first paint is recorded; later paints leave m_seen as it is.
        if (event->type() == QEvent::Paint && !m_seen)
            m_seen = m_look();
        return false;
    }

private:
    // The condition checked at the first paint.
    std::function<bool()> m_look;
    // Stays empty if no paint event arrives.
    std::optional<bool> m_seen;
};

} // namespace

// Chosen in a window on screen, the page is drawn with its content first; the audit, a pass over
// every expense of its own, comes after that drawing instead of holding it back.
TEST_F(ReportsTest, TheAuditComesAfterThePageIsFirstDrawn)
{
    // Whether the audit had run is recorded at the first paint of a month tile.
    seed();
    // A shown and settled window makes the page's first paint follow soon after its own show().
    QWidget window;
    window.resize(1100, 900);
    window.show();
    settle();
    // The window parents the page and deletes it.
    auto* view = new ReportsPage(*store, figures, &window);
    view->resize(window.size());
    SubscriptionAuditCard* audit = test::child<SubscriptionAuditCard>(view, "subscriptionAudit");
    // True at the first paint would mean the audit rows were already there when the page was first
    // drawn.
    const FirstPaint drawn(test::child<TileButton>(view, "reportThisMonthOut"),
                           [&] { return !test::shownRows(*audit, "subscriptionRow").isEmpty(); });
    // FirstPaint is set up before show(), so the first paint is not missed.
    view->show();
    // Waits until the audit has filled its rows, by which time the first paint has happened.
    ASSERT_TRUE(waitUntil([&] { return !test::shownRows(*audit, "subscriptionRow").isEmpty(); }));
    ASSERT_TRUE(drawn.seen().has_value()) << "the page was not drawn";
    // False means the page was drawn before the audit filled in.
    EXPECT_FALSE(*drawn.seen()) << "the audit ran before the page was drawn";
}

// Saved reports are listed newest first by creation time, while the stored order is left as it is.
TEST_F(ReportsTest, SavedReportsShowNewestFirstOpenInTheReaderAndDeleteOneByOne)
{
    // Its body mixes markdown with raw HTML, for the reader check below.
    const SavedReport march = makeReport("March 2026 Report", utc(2026, 3, 2), "**Spent** less. <b>raw</b>");
    const SavedReport auto_ = makeReport("November 2026 Report (auto)", utc(2026, 12, 1, 8));
    const SavedReport april = makeReport("April 2026 Report", utc(2026, 4, 2));
    // Stored oldest, newest, middle; the page sorts by creation time, so the auto report from 1
    // December comes first.
    store->edit(DocumentChange::Reports, [&](AppData& d) { d.reports = {march, auto_, april}; });
    ReportsPage view(*store, figures);
    SavedReportsCard* saved = test::child<SavedReportsCard>(view, "savedReports");
    EXPECT_TRUE(test::child<QLabel>(saved, "savedReportsEmpty")->isHidden());
    ASSERT_EQ(test::shownRows(*saved, "savedReportRow").size(), 3);
    EXPECT_EQ(test::savedReportTitle(*saved, 0), "November 2026 Report (auto)");
    EXPECT_EQ(test::savedReportTitle(*saved, 1), "April 2026 Report");
    EXPECT_EQ(test::savedReportTitle(*saved, 2), "March 2026 Report");

    // Row 2 in shown order is the March report.
    test::savedReportRead(*saved, 2)->click();
    ReportReaderSheet* reader = test::openSheet<ReportReaderSheet>(view, "reportReaderSheet");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->heading(), "March 2026 Report");
    // The reader opens at 600 by 560.
    EXPECT_EQ(reader->size(), QSize(600, 560));
    // The markdown is rendered, so the asterisks go, while the raw HTML shows as literal text.
    EXPECT_EQ(test::child<QTextBrowser>(reader, "reportReaderBody")->toPlainText(), "Spent less. <b>raw</b>");
    // The bold markdown becomes font-weight:700 in the browser's HTML.
    EXPECT_TRUE(test::child<QTextBrowser>(reader, "reportReaderBody")->toHtml().contains("font-weight:700"));
    reader->primaryButton()->click();
    // The sheet closes only once events are processed after the click.
    QCoreApplication::processEvents();
    EXPECT_EQ(test::openSheet<ReportReaderSheet>(view, "reportReaderSheet"), nullptr);

    // Rows are indexed in shown order, so row 1 is April, not the second stored report.
    test::savedReportDelete(*saved, 1)->click(); // April
    ASSERT_EQ(store->data().reports.size(), 2);
    EXPECT_EQ(store->data().reports[0], march); // the stored order stays
    EXPECT_EQ(store->data().reports[1], auto_);
    QCoreApplication::processEvents(); // the clicked row goes once its click is over
    ASSERT_EQ(test::shownRows(*saved, "savedReportRow").size(), 2);
    // These two deletes at row 0 remove the two reports that are left.
    test::savedReportDelete(*saved, 0)->click();
    test::savedReportDelete(*saved, 0)->click();
    EXPECT_TRUE(store->data().reports.isEmpty());
    // Once no reports are left, the empty hint shows again.
    EXPECT_FALSE(test::child<QLabel>(saved, "savedReportsEmpty")->isHidden());
}

// Points the Anthropic address at a local fake server and gives the seeded document a key and a
// default model, so a report can be requested.
class MonthlyReportTest : public ReportsTest
{
protected:
    // Holds the canned reply and records each request the page sends.
    FakeHttpServer server;
    // Optional, so TearDown can end the variable's scope before the base fixture tears down.
    std::optional<ScopedEnv> anthropicUrl;

    void SetUp() override
    {
        ReportsTest::SetUp();
        // Set after the base SetUp and before any page is built, so requests go to the fake
        // server.
        anthropicUrl.emplace("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
        seed();
        store->edit(DocumentChange::Settings, [](AppData& d) {
            d.settings.apiKey = QStringLiteral("sk-ant");
            d.settings.defaultModel = QStringLiteral("claude-opus-4-8");
        });
    }
    void TearDown() override
    {
        // Reset first, so the variable's scope ends before the base fixture is taken down.
        anthropicUrl.reset();
        ReportsTest::TearDown();
    }
};

TEST_F(MonthlyReportTest, TheReplyIsSavedAsWrittenUnderThisMonthsTitle)
{
    // The reply text has leading and trailing newlines, which the test later expects to be kept.
    server.reply(200, R"({"content":[{"type":"text","text":"\n# Summary\n**Good** month.\n\n"}]})");
    ReportsPage view(*store, figures);
    // Taken before the click, so the expected prompt uses the same document the request was built
    // from.
    const QString snapshot = Snapshot::financialContext(store->data());
    test::child<BusyButton>(view, "reportsAIMonthlyReport")->click();
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(view, "reportsAIMonthlyReport")));
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(view, "reportsAIMonthlyReport")));
    // While the request runs, the button shows busy and cannot be pressed again.
    EXPECT_FALSE(test::child<BusyButton>(view, "reportsAIMonthlyReport")->isEnabled());
    // The report is stored asynchronously, after the reply comes in.
    ASSERT_TRUE(waitUntil([&] { return !store->data().reports.isEmpty(); }));

    const QJsonObject body = QJsonDocument::fromJson(server.lastRequest().body).object();
    // The request body is JSON read back from the fake server's last request.
    EXPECT_EQ(body.value("max_tokens").toInt(), 2500);
    EXPECT_EQ(body.value("system").toString(), reports::monthlyReportSystemText());
    // The first message carries the prompt built from the month name and the snapshot.
    EXPECT_EQ(body.value("messages").toArray().at(0).toObject().value("content").toString(),
              reports::monthlyReportPrompt("December 2026", snapshot));
    const SavedReport report = store->data().reports.back();
    EXPECT_EQ(report.title, "December 2026 Report");
    // The body is stored exactly as received, newlines included.
    EXPECT_EQ(report.body, "\n# Summary\n**Good** month.\n\n");
    // The creation time is 13 December 2026 15:30, the test's current moment.
    EXPECT_EQ(report.created, utc(2026, 12, 13, 15, 30));
    EXPECT_FALSE(test::showsBusy(test::child<BusyButton>(view, "reportsAIMonthlyReport")));
    EXPECT_TRUE(test::child<BusyButton>(view, "reportsAIMonthlyReport")->isEnabled());
    EXPECT_EQ(test::savedReportTitle(*test::child<SavedReportsCard>(view, "savedReports"), 0), "December 2026 Report");
    // A successful report sets no error.
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(MonthlyReportTest, AFailureGoesToTheErrorAlertAndStoresNothing)
{
    // An error status with a JSON error message.
    server.reply(529, R"({"error":{"message":"Overloaded"}})");
    ReportsPage view(*store, figures);
    // Called directly, rather than by clicking the button.
    view.generateMonthlyReport();
    ASSERT_TRUE(waitUntil([&] { return !test::showsBusy(test::child<BusyButton>(view, "reportsAIMonthlyReport")); }));
    // The error text puts the HTTP status in parentheses, followed by the server's message.
    EXPECT_EQ(store->lastError(), "AI service error (529): Overloaded");
    EXPECT_TRUE(store->data().reports.isEmpty());

    // The default model's provider has no key while another has one: refused before any request.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.defaultModel = QStringLiteral("gpt-4o"); });
    // Cleared, so the next check sees only the error from the second attempt.
    store->setLastError(std::nullopt);
    view.generateMonthlyReport();
    // Even a request refused before sending ends the busy state.
    ASSERT_TRUE(waitUntil([&] { return !test::showsBusy(test::child<BusyButton>(view, "reportsAIMonthlyReport")); }));
    EXPECT_EQ(store->lastError(),
              "No AI key set for this model. Add a Claude, OpenAI, or Gemini key in Settings \u2192 AI providers, "
              "or pick a model you have a key for.");
    EXPECT_TRUE(store->data().reports.isEmpty());
}

// The request outlives the page that started it.
TEST_F(MonthlyReportTest, LeavingThePageDoesNotLoseTheReport)
{
    server.reply(200, R"({"content":[{"type":"text","text":"Kept."}]})");
    auto* view = new ReportsPage(*store, figures);
    view->generateMonthlyReport();
    // Deleted while the request is still running.
    delete view;
    ASSERT_TRUE(waitUntil([&] { return !store->data().reports.isEmpty(); }));
    settle();
    // After settle(), the report has been appended only once.
    ASSERT_EQ(store->data().reports.size(), 1); // appended once
    EXPECT_EQ(store->data().reports[0].body, "Kept.");
}

// The request belongs to the store, which keeps its busy state: a page built while it runs (the
// section chosen again) shows the button busy, and its press sends no second request.
TEST_F(MonthlyReportTest, APageBuiltWhileTheReportIsWrittenShowsItBusy)
{
    server.reply(200, R"({"content":[{"type":"text","text":"Once."}]})");
    auto first = std::make_unique<ReportsPage>(*store, figures);
    test::child<BusyButton>(*first, "reportsAIMonthlyReport")->click();
    // The first page is destroyed while its request is still running.
    first.reset();
    ReportsPage again(*store, figures);
    auto* button = test::child<BusyButton>(again, "reportsAIMonthlyReport");
    EXPECT_TRUE(test::showsBusy(button));
    EXPECT_FALSE(button->isEnabled());
    // Pressing again during the request must not start another one.
    again.generateMonthlyReport();
    ASSERT_TRUE(waitUntil([&] { return !test::showsBusy(button); }));
    settle();
    // Only one request reached the server.
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(store->data().reports.size(), 1);
    EXPECT_TRUE(button->isEnabled());
}

// Checks the controls' accessible names and the charts' text descriptions on a page that is shown.
TEST_F(ReportsTest, EveryControlHasANameAndTheChartsDescribeTheirFigures)
{
    seed();
    store->edit(DocumentChange::Reports,
                [](AppData& d) { d.reports = {makeReport("March 2026 Report", utc(2026, 3, 2))}; });
    ReportsPage view(*store, figures);
    view.resize(1000, 640);
    view.show();
    QCoreApplication::processEvents();
    // More than 10 controls, so the check that all are named below is not trivially met.
    EXPECT_GT(countControls(&view), 10);
    // On failure, the unnamed controls are listed.
    EXPECT_TRUE(unnamedControls(&view).isEmpty()) << unnamedControls(&view).join(", ").toStdString();
    // The description lists months separated by "; ", and the last section is December.
    EXPECT_EQ(test::child<QChartView>(view, "reportHistoryChart")->accessibleDescription().section("; ", -1),
              "Dec 2026: income $3,000.00, spending $135.00");
    // Each category gets its total and its highest month. Subscriptions has 15 in each of October,
    // November and December, 45 in all, and October, the earliest of the equal months, is named.
    EXPECT_EQ(test::child<QChartView>(view, "reportCategoryChart")->accessibleDescription(),
              "Groceries: $120.00, highest $120.00 in Dec 2026; Subscriptions: $45.00, highest $15.00 in Oct 2026");
    EXPECT_EQ(test::child<TileButton>(view, "reportThisMonthIn")->accessibleName(), "This month in");
    EXPECT_EQ(test::child<TileButton>(view, "reportThisMonthIn")->accessibleDescription(), "$3,000.00");
    EXPECT_EQ(test::savedReportDelete(*test::child<SavedReportsCard>(view, "savedReports"), 0)->accessibleName(),
              "Delete report");
}

} // namespace

// Ten-digit months and averages in the place the page has in a window of either size: every tile
// shows every digit (four in a row step down to two by two), and the page is never wider than its
// window.
TEST_F(ReportsTest, TenDigitFiguresShowEveryDigitInTheirTiles)
{
    // Transactions and settings change in one edit, so the page sees a single change.
    store->edit(DocumentChange::Transactions | DocumentChange::Settings, [](AppData& d) {
        d.settings.baseCurrency = QStringLiteral("KES");
        // Six months, December back to July 2026, each with a ten-digit expense and an income.
        for (int m = 0; m < 6; ++m) {
            d.transactions.append(makeTx(TxType::Expense, 2302222230.83, utc(2026, 12 - m, 3), QStringLiteral("Naivas"),
                                         QStringLiteral("Groceries")));
            d.transactions.append(makeTx(TxType::Income, 7012358.15, utc(2026, 12 - m, 4), QStringLiteral("Acme"),
                                         QStringLiteral("Salary")));
        }
        // Every transaction is set to KES, the base currency, so amounts are shown without
        // conversion.
        d.transactions.changeEach([](Transaction& t) { t.currency = QStringLiteral("KES"); });
    });
    ReportsPage page(*store, figures);
    // The page is checked at two sizes, with the same page resized.
    for (const QSize place : {QSize(786, 590), QSize(1226, 850)}) {
        page.resize(place);
        page.show();
        QCoreApplication::processEvents();
        // Posted layout requests are flushed, so the labels have their final widths before they
        // are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The tiles' value labels, found by object name.
        const QList<FitLabel*> values = page.findChildren<FitLabel*>(QStringLiteral("tileValue"));
        ASSERT_GE(values.size(), 4);
        for (const FitLabel* value : values) {
            // Tiles not visible in the page are skipped.
            if (value->isVisibleTo(&page)) {
                // Equal texts mean the label shows every digit, with nothing elided.
                EXPECT_EQ(value->shownText(), value->text()) << place.width();
            }
        }
        auto* scroll = page.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // The content fits inside the viewport's width, so the page never needs to scroll
        // sideways.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << place.width();
    }
}

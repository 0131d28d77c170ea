// The Reports page brought up to date from each change of the document shows what a page opened
// afresh on the same document shows, while what a change left as it was (a chart's lines, its
// axes) stays in place.
#include "ChildByName.h"
#include "EventLoop.h"
#include "ReportsFixture.h"

#include "core/model/Clock.h"
#include "core/store/LedgerNotices.h"
#include "gui/reports/ReportContentView.h"
#include "gui/reports/ReportTiles.h"
#include "gui/reports/ReportsPage.h"
#include "gui/reports/SubscriptionAuditCard.h"
#include "gui/reports/TrendCharts.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAbstractButton>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

#include <functional>
#include <memory>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

const QUuid kWalletA = QUuid::createUuid();
const QUuid kWalletB = QUuid::createUuid();

// Two years and a bit of varied spending and income up to the test's today (13 December 2026):
// several categories, currencies and wallets, and steady charges the audit finds.
QList<Transaction> history()
{
    static const QStringList categories{QStringLiteral("Food"),   QStringLiteral("Rent"),   QStringLiteral("Travel"),
                                        QStringLiteral("Fun"),    QStringLiteral("Health"), QStringLiteral("Other"),
                                        QStringLiteral("Clothes")};
    static const QStringList currencies{QStringLiteral("USD"), QStringLiteral("EUR")};
    QRandomGenerator g(11);
    QList<Transaction> out;
    for (int i = 0; i < 400; ++i) {
        const QDateTime date = utc(2026, 12, 13).addSecs(-qint64(g.bounded(26 * 30 * 24)) * 3600);
        const int kind = g.bounded(10);
        const TxType type = kind < 7 ? TxType::Expense : kind < 9 ? TxType::Income : TxType::Transfer;
        Transaction t =
            makeTx(type, double(g.bounded(100, 90000)) / 100, date, QStringLiteral("Payee %1").arg(g.bounded(15)),
                   categories.at(g.bounded(int(categories.size()))), currencies.at(g.bounded(int(currencies.size()))));
        t.accountID = g.bounded(2) == 0 ? kWalletA : kWalletB;
        if (i % 9 == 0) {
            t.type = TxType::Expense;
            t.payee = i % 2 == 0 ? QStringLiteral("Streamly") : QStringLiteral("STREAMLY");
            t.currency = QStringLiteral("USD");
            t.amount = 12.99;
        }
        out.append(t);
    }
    return out;
}

const QValueAxis* amountAxis(const DateLineChart& chart)
{
    return qobject_cast<const QValueAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
}

// What the page shows, the figures and the axes alike, in a form two pages can be compared by.
QStringList shown(ReportsPage& page)
{
    auto* content = test::child<ReportContentView>(&page, "reportContent");
    QStringList out;
    out << test::child<TileButton>(content, "reportThisMonthIn")->value()
        << test::child<TileButton>(content, "reportThisMonthOut")->value();
    for (TileRow* row :
         {test::child<TileRow>(content, "reportTiles"), test::child<TileRow>(content, "reportYearOverYearTiles")}) {
        for (int i = 0; i < row->count(); ++i)
            out << row->tile(i)->value() + QLatin1Char('|') + row->shown(i).icon;
    }
    const auto points = [](const QList<QPointF>& list) {
        QStringList texts;
        for (const QPointF& p : list)
            texts << QString::number(p.x(), 'f', 0) + QLatin1Char(':') + QString::number(p.y(), 'f', 2);
        return texts.join(QLatin1Char(' '));
    };
    const auto axes = [](const DateLineChart& chart) {
        const QValueAxis* amounts = amountAxis(chart);
        QStringList texts{QString::number(amounts->min()), QString::number(amounts->max()),
                          QString::number(amounts->tickCount()), amounts->labelFormat()};
        for (const auto& [at, label] : test::dateMarks(chart))
            texts << QString::number(at, 'f', 0) + QLatin1Char('=') + label;
        return texts.join(QLatin1Char(' '));
    };
    auto* history = test::child<HistoryChartCard>(content, "reportHistoryCard");
    out << history->title() << points(test::linePoints(history->chart(), "Income"))
        << points(test::linePoints(history->chart(), "Spending")) << axes(history->chart());
    auto* categories = test::child<CategoryChartCard>(content, "reportCategoryCard");
    out << test::lineNames(categories->chart()).join(QLatin1Char(','));
    for (int i = 0; i < test::lineNames(categories->chart()).size(); ++i)
        out << points(categories->points(i));
    out << axes(categories->chart());
    auto* audit = test::child<SubscriptionAuditCard>(&page, "subscriptionAudit");
    out << test::auditSummary(*audit);
    for (int i = 0; i < test::shownRows(*audit, "subscriptionRow").size(); ++i)
        out << test::auditRowTexts(*audit, i).join(QLatin1Char('|'));
    return out;
}

Transaction nth(AppStore& store, qsizetype i)
{
    return store.data().transactions.at(i);
}

struct Edit
{
    const char* name;
    std::function<void(AppStore&)> apply;
};

const QList<Edit>& edits()
{
    static const QList<Edit> table{
        {"add into a category of its own",
         [](AppStore& s) {
             s.add(makeTx(TxType::Expense, 4000, utc(2026, 12, 10), QStringLiteral("Far Away"),
                          QStringLiteral("Flights")));
         }},
        {"delete", [](AppStore& s) { s.deleteTransactions({nth(s, 4).id}); }},
        {"edit amount",
         [](AppStore& s) {
             Transaction t = nth(s, 2);
             t.amount += 12.34;
             s.update(t);
         }},
        {"edit amount by a cent",
         [](AppStore& s) {
             Transaction t = nth(s, 3);
             t.amount += 0.01;
             s.update(t);
         }},
        {"edit date into another month",
         [](AppStore& s) {
             Transaction t = nth(s, 5);
             t.date = t.date.addDays(-95);
             s.update(t);
         }},
        {"edit currency",
         [](AppStore& s) {
             Transaction t = nth(s, 6);
             t.currency = t.currency == QStringLiteral("EUR") ? QStringLiteral("USD") : QStringLiteral("EUR");
             s.update(t);
         }},
        {"edit type",
         [](AppStore& s) {
             Transaction t = nth(s, 7);
             t.type = t.type == TxType::Income ? TxType::Expense : TxType::Income;
             s.update(t);
         }},
        {"edit wallet",
         [](AppStore& s) {
             Transaction t = nth(s, 8);
             t.accountID = t.accountID == kWalletA ? kWalletB : kWalletA;
             s.update(t);
         }},
        {"a charge far above the rest raises the amounts' marks",
         [](AppStore& s) {
             s.add(
                 makeTx(TxType::Expense, 250000, utc(2026, 11, 3), QStringLiteral("Builder"), QStringLiteral("House")));
         }},
        {"and its deletion lowers them again",
         [](AppStore& s) {
             for (const Transaction& t : s.data().transactions) {
                 if (t.payee == QStringLiteral("Builder")) {
                     s.deleteTransactions({t.id});
                     return;
                 }
             }
         }},
        {"a steady charge made irregular",
         [](AppStore& s) {
             for (Transaction t : s.data().transactions) {
                 if (t.payee == QStringLiteral("STREAMLY")) {
                     t.amount = 99;
                     s.update(t);
                     return;
                 }
             }
         }},
        {"delete with undo offered", [](AppStore& s) { s.notices().deleteWithUndo({nth(s, 1).id}); }},
        {"undo the deletion", [](AppStore& s) { s.notices().undoDelete(); }},
        {"exchange rate",
         [](AppStore& s) {
             s.edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("EUR")] = 1.5; });
         }},
        {"a budget edited",
         [](AppStore& s) { s.edit(DocumentChange::Budgets, [](AppData& d) { d.budgets.clear(); }); }},
        {"a whole document put in place",
         [](AppStore& s) {
             AppData doc = s.data();
             doc.transactions[10].amount += 700;
             doc.transactions.removeAt(11);
             s.setData(doc);
         }},
    };
    return table;
}

class ReportsUpdateTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [](AppData& d) {
            d.fxRates[QStringLiteral("EUR")] = 1.1;
            d.transactions = history();
        });
        // The list newest first, as a loaded document holds it.
        store->update(store->data().transactions.front());
    }
};

TEST_F(ReportsUpdateTest, AfterEachEditThePageShowsWhatAFreshPageShows)
{
    for (const int segment : {4, 1}) {
        ReportsPage page(*store, figures);
        page.resize(1000, 900);
        test::child<SegmentedControl>(&page, "reportsRange")->segment(segment)->click();
        // The audit comes an event after the page.
        test::settle();
        for (const Edit& edit : edits()) {
            SCOPED_TRACE(std::string(edit.name) + " at range " + std::to_string(segment));
            edit.apply(*store);
            page.grab();
            ReportsPage fresh(*store, figures);
            fresh.resize(1000, 900);
            test::child<SegmentedControl>(&fresh, "reportsRange")->segment(segment)->click();
            test::settle();
            fresh.grab();
            EXPECT_EQ(shown(page), shown(fresh));
        }
    }
}

// A re-categorise over two years of months comes in as one change, whose figures are summed anew on
// a worker: the open page keeps what it showed, summing no month itself on the GUI thread, until
// they are in, and then shows what a page opened afresh shows.
TEST_F(ReportsUpdateTest, AChangeOverManyMonthsWaitsForTheWorkersFiguresThenShowsWhatAFreshPageShows)
{
    ReportsPage page(*store, figures);
    page.resize(1000, 900);
    test::settle();
    page.grab();
    const QStringList before = shown(page);
    const int summed = figures.monthsComputed();
    QSet<QUuid> others;
    for (const Transaction& t : store->data().transactions) {
        if (t.category == QStringLiteral("Other"))
            others.insert(t.id);
    }
    ASSERT_GT(others.size(), 24);

    store->bulkRecategorize(others, QStringLiteral("Groceries"));
    ASSERT_TRUE(figures.isRebuilding());
    page.grab();
    EXPECT_EQ(figures.monthsComputed(), summed) << "the page summed the months the worker sums";
    EXPECT_EQ(shown(page), before);

    ASSERT_TRUE(test::waitUntil([&] { return !figures.isRebuilding(); }));
    test::settle();
    page.grab();
    ReportsPage fresh(*store, figures);
    fresh.resize(1000, 900);
    test::settle();
    fresh.grab();
    EXPECT_EQ(shown(page), shown(fresh));
    EXPECT_NE(shown(page), before);
}

// The year-over-year tiles of the Reports page the window shows.
QString lastTwelveMonthsShown(MainWindow& window)
{
    auto* page = window.findChild<ReportsPage*>();
    return page ? test::child<TileRow>(page, "reportYearOverYearTiles")->tile(0)->value() : QString();
}

// Expenses added one after another through File ▸ Quick Add while Reports is on screen: the open
// page's "Last 12 mo spend" takes each in as the page chosen again a moment later does. The clock
// stands still while the add is stored and the page redraws, as a real one does within a
// millisecond, and moves on between the adds.
TEST_F(ReportsUpdateTest, QuickAddsOnTheOpenPageCountInTheLastTwelveMonthsAsOnThePageChosenAgain)
{
    QDateTime clockNow = utc(2026, 12, 13, 15, 30).addMSecs(23456);
    Clock::setSourceForTesting([&clockNow] { return clockNow; });
    struct RestoreClock
    {
        ~RestoreClock() { Clock::setSourceForTesting({}); }
    } restore;
    registerReportsPage();
    MainWindow::Options options;
    options.quickAddInMenu = true;
    MainWindow window(*store, figures, options);
    StartUp::showPageNow(window);
    window.select(Section::Reports);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // File, then Quick Add…, by the pointer.
    auto* file = test::child<QMenu>(&window, "fileMenu");
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(test::child<QAction>(&window, "quickAddAction")).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::shownOrNull<QWidget>(&window, "quickAddWindow") != nullptr; }));
    auto* amount = test::child<MoneyField>(&window, "amountField");

    const QStringList amounts{QStringLiteral("40.36"),   QStringLiteral("12.99"), QStringLiteral("7.50"),
                              QStringLiteral("1250.00"), QStringLiteral("0.01"),  QStringLiteral("99.95")};
    for (const QString& typed : amounts) {
        SCOPED_TRACE(typed.toStdString());
        clockNow = clockNow.addMSecs(61500);
        const qsizetype before = store->data().transactions.size();
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, typed);
        QTest::keyClick(amount, Qt::Key_Return);
        ASSERT_EQ(store->data().transactions.size(), before + 1);
        const QString open = lastTwelveMonthsShown(window);

        clockNow = clockNow.addMSecs(750);
        window.select(Section::Dashboard);
        window.select(Section::Reports);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(open, lastTwelveMonthsShown(window));
    }
}

// An edited amount that moves no category out of the top five and no axis mark: the lines stay
// the same objects and the axes are not set again (each setting lays the chart out anew).
TEST_F(ReportsUpdateTest, AnEditThatMovesNoMarkKeepsTheLinesAndTheAxes)
{
    ReportsPage page(*store, figures);
    page.resize(1000, 900);
    page.grab();
    auto* categories = test::child<CategoryChartCard>(&page, "reportCategoryCard");
    auto* history = test::child<HistoryChartCard>(&page, "reportHistoryCard");
    const QList<QAbstractSeries*> lines = categories->chart().chart()->series();
    ASSERT_EQ(lines.size(), 5);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const DateLineChart* chart : {&history->chart(), &categories->chart()}) {
        spies.push_back(std::make_unique<QSignalSpy>(amountAxis(*chart), &QValueAxis::labelFormatChanged));
        spies.push_back(std::make_unique<QSignalSpy>(amountAxis(*chart), &QValueAxis::rangeChanged));
        const auto* dates = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(dates, nullptr);
        spies.push_back(std::make_unique<QSignalSpy>(dates, &QCategoryAxis::categoriesChanged));
    }
    const QList<QPointF> before = test::linePoints(history->chart(), "Spending");

    Transaction t = store->data().transactions.at(3);
    ASSERT_EQ(t.type, TxType::Expense);
    t.amount += 0.01;
    store->update(t);
    page.grab();

    EXPECT_NE(test::linePoints(history->chart(), "Spending"), before); // the figures did move
    EXPECT_EQ(categories->chart().chart()->series(), lines);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
}

// The lines of both charts are drawn in the colour the translucent separator shows over the
// card, solid: the picture is the one the separator gives, but where lines cross.
TEST_F(ReportsUpdateTest, ChartLinesShowTheSeparatorOverTheCardInASolidColour)
{
    ReportsPage page(*store, figures);
    page.resize(1000, 900);
    const QColor separator = Theme::separator();
    ASSERT_LT(separator.alpha(), 255);
    for (const DateLineChart* chart : {&test::child<HistoryChartCard>(&page, "reportHistoryCard")->chart(),
                                       &test::child<CategoryChartCard>(&page, "reportCategoryCard")->chart()}) {
        QChartView* view = chart->view();
        const QImage solid = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (QAbstractAxis* axis : chart->chart()->axes()) {
            EXPECT_EQ(axis->gridLineColor().alpha(), 255);
            EXPECT_EQ(axis->linePenColor().alpha(), 255);
            axis->setGridLineColor(separator);
            axis->setLinePenColor(separator);
        }
        const QImage translucent = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(solid.size(), translucent.size());
        qint64 differing = 0;
        for (int y = 0; y < solid.height(); ++y) {
            for (int x = 0; x < solid.width(); ++x) {
                const QRgb a = solid.pixel(x, y);
                const QRgb b = translucent.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                    std::abs(qBlue(a) - qBlue(b)) > 2)
                    ++differing;
            }
        }
        // Only where lines cross or lie on each other (each axis line on the other axis' first grid
        // line) does the translucent colour show twice: at most a line's width along each edge.
        EXPECT_LT(differing, 2 * (qint64(solid.width()) + solid.height()));
    }
}

} // namespace

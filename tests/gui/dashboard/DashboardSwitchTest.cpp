// The Dashboard in the main window as the user goes to another section and back: the page comes
// back as one built anew (whether or not the window kept it), with the figures of now, whatever
// changed or how late it got while another section showed, and its shortcut works only while it is
// on screen.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "DashboardFixture.h"
#include "EventLoop.h"
#include "HeldPool.h"
#include "MenuDriving.h"
#include "ReduceMotion.h"

#include "core/model/WorkerTask.h"
#include "gui/dashboard/HeroCard.h"
#include "gui/dashboard/IncomeCard.h"
#include "gui/dashboard/SpendingCard.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

// A click on the section's row of the sidebar.
void choose(MainWindow& window, Section section)
{
    auto* sidebar = child<Sidebar>(window, "sidebar");
    QListWidgetItem* item = sidebar->itemFor(section);
    sidebar->scrollToItem(item);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(item).center());
    backInTheLoop();
    settle();
}

// The wheel turned down over the page's column, as far as it goes.
void scrollToTheEnd(DashboardPage& page)
{
    auto* scroll = child<QScrollArea>(page, "dashboardScroll");
    QWidget* viewport = scroll->viewport();
    const QPointF at = QPointF(viewport->rect().center());
    for (int turn = 0; turn < 50 && scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum();
         ++turn) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

// What the page shows, in reading order: each widget on screen in it with the text or fill it draws
// now (a figure counting toward its value draws another), the charts' figures, and how far the
// column is scrolled.
QStringList shown(DashboardPage& page)
{
    struct Item
    {
        QPoint at;
        QString text;
    };
    QList<Item> items;
    for (QWidget* w : page.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&page))
            continue;
        QString text;
        if (auto* fit = qobject_cast<FitLabel*>(w))
            text = fit->shownText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* bar = qobject_cast<ProgressBar*>(w))
            text = QString::number(bar->drawnFraction());
        else if (auto* ring = qobject_cast<Ring*>(w))
            text = QString::number(ring->drawnProgress());
        else if (auto* pill = qobject_cast<HeroPill*>(w))
            text = pill->text();
        else
            continue;
        const QPoint at = w->mapTo(&page, QPoint(0, 0));
        items.append({at, QStringLiteral("%1 %2 \"%3\" (%4,%5) %6x%7")
                              .arg(w->objectName(), text, w->accessibleName())
                              .arg(at.x())
                              .arg(at.y())
                              .arg(w->width())
                              .arg(w->height())});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::pair(a.at.y(), a.at.x()) < std::pair(b.at.y(), b.at.x());
    });
    QStringList lines;
    for (const Item& item : std::as_const(items))
        lines << item.text;
    lines << QStringLiteral("spending ") + child<SpendingBars>(page, "spendingBars")->amountTexts().join(u' ');
    auto* income = child<IncomeCard>(page, "incomeCard");
    lines << QStringLiteral("income ") + income->monthLabels().join(u' ');
    for (double value : income->incomeValues())
        lines << QString::number(value);
    lines
        << QStringLiteral("scrolled %1").arg(child<QScrollArea>(page, "dashboardScroll")->verticalScrollBar()->value());
    return lines;
}

struct AwayCase
{
    const char* name;
    // What happens while another section shows: the document or the clock moves on.
    std::function<void(AppStore&, QDateTime&)> meanwhile;
};

void PrintTo(const AwayCase& c, std::ostream* out)
{
    *out << c.name;
}

// The real window with the Dashboard registered, over a month of spending, a wallet with a
// nine-digit balance, a budget over its limit and a wish; the clock moves as a test says.
class DashboardInWindow : public DashboardTest
{
protected:
    void SetUp() override
    {
        PageRegistry::clearForTesting();
        registerDashboardPage();
        Clock::setSourceForTesting([this] { return m_now; });
        Account main;
        main.name = QStringLiteral("Main");
        main.openingBalance = 123456789;
        store->edit(DocumentChange::allParts(), [&](AppData& d) {
            d.accounts = {main};
            for (int day = 1; day <= 19; ++day) {
                d.transactions.append(makeTx(QStringLiteral("Shop %1").arg(day), 10.0 * day, TxType::Expense,
                                             utc(2026, 3, 20 - day, 9),
                                             day % 2 ? QStringLiteral("Groceries") : QStringLiteral("Dining")));
            }
            d.transactions.append(makeTx(QStringLiteral("Salary"), 4200, TxType::Income, utc(2026, 2, 27)));
            Budget food;
            food.category = QStringLiteral("Groceries");
            food.monthlyLimit = 800;
            d.budgets = {food};
            WishlistItem bike;
            bike.name = QStringLiteral("Bike");
            bike.price = 900;
            bike.saved = 300;
            d.wishlist = {bike};
        });
    }
    void TearDown() override
    {
        window.reset();
        PageRegistry::clearForTesting();
    }

    void open()
    {
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(*window);
        ASSERT_TRUE(showActive(window.get()));
    }

    QDateTime m_now = utc(2026, 3, 20, 15);
    std::unique_ptr<MainWindow> window;
};

class DashboardComeBack : public DashboardInWindow, public ::testing::WithParamInterface<AwayCase>
{
};

} // namespace

// The dashboard scrolled to its end and left for the Calendar; meanwhile the document or the clock
// moves on; chosen again, it shows what a page built anew shows then: every figure of now at rest
// (no count or fill still running toward it), the greeting of the hour, the column at its top.
TEST_P(DashboardComeBack, ShowsWhatAPageBuiltAnewShows)
{
    ReduceMotion motionOn("0");
    open();
    choose(*window, Section::Dashboard);
    auto* page = currentPage<DashboardPage>(*window);
    ASSERT_NE(page, nullptr);
    scrollToTheEnd(*page);
    ASSERT_GT(child<QScrollArea>(*page, "dashboardScroll")->verticalScrollBar()->value(), 0);
    const QStringList left = shown(*page);

    choose(*window, Section::Calendar);
    ASSERT_EQ(window->shownSection(), Section::Calendar);
    GetParam().meanwhile(*store, m_now);
    settle();
    choose(*window, Section::Dashboard);
    page = currentPage<DashboardPage>(*window);
    ASSERT_NE(page, nullptr);

    DashboardPage fresh(*store, figures);
    fresh.resize(page->size());
    fresh.show();
    settle();
    const QStringList expected = shown(fresh);
    EXPECT_NE(shown(*page), left);
    EXPECT_EQ(shown(*page).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, DashboardComeBack,
    ::testing::Values(AwayCase{"Nothing", [](AppStore&, QDateTime&) {}},
                      AwayCase{"ATransactionIsAdded",
                               [](AppStore& store, QDateTime&) {
                                   // Paid from the wallet: net worth moves too.
                                   store.edit(DocumentChange::Transactions, [](AppData& d) {
                                       Transaction market = makeTx(QStringLiteral("Market"), 640, TxType::Expense,
                                                                   utc(2026, 3, 20, 10), QStringLiteral("Groceries"));
                                       market.accountID = d.accounts.at(0).id;
                                       d.transactions.prepend(market);
                                   });
                               }},
                      AwayCase{"AWishAndABudgetChange",
                               [](AppStore& store, QDateTime&) {
                                   store.edit(DocumentChange::Wishlist | DocumentChange::Budgets, [](AppData& d) {
                                       d.wishlist[0].saved = 850;
                                       d.budgets[0].monthlyLimit = 200;
                                   });
                               }},
                      AwayCase{"TheEveningComes", [](AppStore&, QDateTime& now) { now = utc(2026, 3, 20, 19); }},
                      AwayCase{"AMonthTurns", [](AppStore&, QDateTime& now) { now = utc(2026, 4, 2, 9); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another device's edits all over the ledger come in while another section shows (a merged save, a
// reload): the figures are summed anew on a worker. Chosen again meanwhile, the page waits for them
// rather than summing every month itself, then shows what a page built anew shows.
TEST_F(DashboardInWindow, ChosenWhileItsFiguresAreSummedOnAWorkerItWaitsForThem)
{
    QList<QUuid> rents;
    store->edit(DocumentChange::Transactions, [&rents](AppData& d) {
        for (int back = 1; back <= 14; ++back) {
            Transaction rent = makeTx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 3, 5).addMonths(-back),
                                      QStringLiteral("Housing"));
            rents.append(rent.id);
            d.transactions.append(rent);
        }
    });
    open();
    choose(*window, Section::Dashboard);
    choose(*window, Section::Calendar);
    const int summed = figures.monthsComputed();
    {
        HeldPool jobs(WorkerTask::jobsPool());
        store->editTracked([&rents](AppData& d) -> std::optional<DocumentChange> {
            const QSet<QUuid> ids(rents.cbegin(), rents.cend());
            d.transactions.changeEach([&](Transaction& t) {
                if (ids.contains(t.id))
                    t.amount += 25;
            });
            return DocumentChange::transactions({}, {}, ids);
        });
        ASSERT_TRUE(figures.isRebuilding());
        choose(*window, Section::Dashboard);
        ASSERT_NE(currentPage<DashboardPage>(*window), nullptr);
        EXPECT_EQ(figures.monthsComputed(), summed) << "the page summed months itself";
    }
    ASSERT_TRUE(waitUntil([this] { return !figures.isRebuilding(); }));
    settle();
    auto* page = currentPage<DashboardPage>(*window);
    DashboardPage fresh(*store, figures);
    fresh.resize(page->size());
    fresh.show();
    settle();
    EXPECT_EQ(shown(*page).join(u'\n').toStdString(), shown(fresh).join(u'\n').toStdString());
}

// Ctrl+N adds a transaction while the Dashboard shows, and does nothing on another section's page,
// though the window keeps the dashboard.
TEST_F(DashboardInWindow, CtrlNOnlyWhileTheDashboardShows)
{
    SheetProbe probe;
    open();
    choose(*window, Section::Calendar);
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(probe.editorCount, 0);

    choose(*window, Section::Dashboard);
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(probe.editorCount, 1);
    EXPECT_NE(shownChild<QDialog>(currentPage<DashboardPage>(*window), "probeEditor"), nullptr);
}

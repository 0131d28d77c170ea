// The first row lies under the filter bar while nothing is selected, the bulk bar and the undo
// banner take room only while they show, the filter bar is one line at every window width, and the
// filter pickers never move when a value is picked. And an empty result says so.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "TestStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/transactions/UndoBanner.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FitLabel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>

#include <algorithm>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::runTimersFor;
using kv::test::settle;
using kv::test::tx;
using kv::test::utc;

namespace {

class LedgerLayoutTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;

    // Nets of very different widths under different filters, wallets and tags for every picker.
    void seed()
    {
        Account checking;
        checking.name = QStringLiteral("Everyday Checking Account");
        Account cash;
        cash.name = QStringLiteral("Cash");
        store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [&](AppData& d) {
            d.accounts = {checking, cash};
            Transaction salary =
                tx(QStringLiteral("Employer"), 123456.78, TxType::Income, utc(2026, 3, 4), QStringLiteral("Salary"));
            salary.accountID = checking.id;
            salary.tags = {QStringLiteral("reimbursable-from-the-company")};
            Transaction coffee =
                tx(QStringLiteral("Cafe"), 4.5, TxType::Expense, utc(2026, 3, 5, 9), QStringLiteral("Dining"));
            coffee.accountID = cash.id;
            coffee.tags = {QStringLiteral("q1")};
            d.transactions = {coffee, salary, tx(QStringLiteral("Market"), 9876.5, TxType::Expense, utc(2026, 3, 3))};
        });
    }

    static QRect placeIn(QWidget* widget, QWidget* page)
    {
        return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
    }

    // Longer than any timer a widget of the bar starts on its own.
    static constexpr int kWidgetTimersMs = 60;
};

// Every width a widget is resized to, in order.
class WidthLog : public QObject
{
public:
    explicit WidthLog(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    QList<int> widthsOf(QWidget* widget) const { return m_widths.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_widths[watched].append(static_cast<QResizeEvent*>(event)->size().width());
        return false;
    }

private:
    QHash<QObject*, QList<int>> m_widths;
};

} // namespace

// With nothing selected and no banner the first row lies right under the filter bar: the bulk bar
// and the undo banner take room only while they show, the banner over the bar, and the banner
// reads whole. A click that selects holds the bar back while a double click may still follow.
TEST_F(LedgerLayoutTest, TheFirstRowLiesUnderTheFilterBarAndTheBarsTakeRoomOnlyWhileTheyShow)
{
    seed();
    TransactionsPage view(*store);
    // The ledger's share of a 1000 × 640 window beside the sidebar.
    view.resize(780, 600);
    view.show();
    settle();
    QListView* list = test::ledgerList(view);
    QWidget* filterBar = test::child<QWidget>(view, "ledgerFilterBar");
    QWidget* divider = test::child<QWidget>(view, "ledgerDivider");
    auto* banner = test::child<UndoBanner>(view, "undoBanner");
    auto* bar = test::child<BulkBar>(view, "bulkBar");
    const auto firstRowTop = [&] {
        return list->viewport()->mapTo(&view, list->visualRect(test::ledgerModel(view)->index(0)).topLeft()).y();
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool banner;
        bool bar;
    };
    const QList<Step> steps = {
        {"nothing shown", [] {}, false, false},
        {"rows selected", [&] { view.setSelection({store->data().transactions.at(0).id}); }, false, true},
        {"a deletion beside the selection",
         [&] { store->notices().setUndoBanner(QStringLiteral("Deleted 1 transaction")); }, true, true},
        {"selection cleared, banner alone", [&] { test::child<QPushButton>(view, "bulkClearSelection")->click(); },
         true, false},
        {"banner closed", [&] { store->notices().setUndoBanner(std::nullopt); }, false, false},
        {"rows selected again", [&] { view.setSelection({store->data().transactions.at(1).id}); }, false, true},
        {"selection cleared again", [&] { test::child<QPushButton>(view, "bulkClearSelection")->click(); }, false,
         false},
    };
    for (const Step& step : steps) {
        step.act();
        settle();
        SCOPED_TRACE(step.what);
        EXPECT_EQ(banner->isVisible(), step.banner);
        EXPECT_EQ(bar->isVisible(), step.bar);
        // Between the filter bar and the divider only what shows; the divider lies right above the list.
        int between = 0;
        if (step.banner)
            between += banner->height();
        if (step.bar)
            between += bar->height();
        EXPECT_EQ(placeIn(divider, &view).top(), placeIn(filterBar, &view).bottom() + 1 + between);
        EXPECT_EQ(placeIn(list, &view).top(), placeIn(divider, &view).bottom() + 1);
        EXPECT_EQ(firstRowTop(), placeIn(list, &view).top());
        if (step.bar) {
            EXPECT_EQ(placeIn(bar, &view).bottom() + 1, placeIn(divider, &view).top());
        }
        if (step.banner) {
            EXPECT_EQ(placeIn(banner, &view).bottom() + 1 + (step.bar ? bar->height() : 0),
                      placeIn(divider, &view).top());
            auto* text = test::child<FitLabel>(banner, "undoBannerText");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->shownText(), QStringLiteral("Deleted 1 transaction"));
            EXPECT_EQ(banner->width(), view.width());
        }
    }

    // A click on a row: nothing moves until a second click could no longer make it a double click
    // (the look at half the interval is timed from before the click, so it comes first however
    // slowly this runs).
    const int restTop = firstRowTop();
    const QRect row = list->visualRect(test::ledgerModel(view)->index(1));
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const auto click = [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center()); };
    const auto shown = [&] { return std::pair(bar->isVisible(), firstRowTop()); };
    EXPECT_EQ(test::seenBefore(interval / 2, click, shown), std::pair(false, restTop));
    EXPECT_EQ(test::ledgerSelection(view).size(), 1);
    EXPECT_TRUE(test::seenBefore(
        interval + kWidgetTimersMs, [] {}, [&] { return bar->isVisible(); }));
    settle();
    EXPECT_EQ(firstRowTop(), restTop + bar->height());
}

// Where the bar has room for every picker, nothing moves whatever value is picked. Where it has
// not, a picker set to a value widens to show it, the search and the neutral pickers giving the
// room, and never leaves the place it had, so the pointer stays on it; set back to its neutral
// entry, everything is where it was.
TEST_F(LedgerLayoutTest, PickersKeepTheirPlaceAndWidthWhateverValueIsPicked)
{
    seed();
    for (const int width : {790, 1230}) {
        SCOPED_TRACE(width);
        TransactionsPage view(*store);
        view.resize(width, 600);
        view.show();
        // Every check waits out the timers the widgets start (QComboBox resizes itself 20 ms after
        // its entries change), so a late jump is always seen, never only on a loaded machine.
        runTimersFor(kWidgetTimersMs);
        const QList<QWidget*> controls = {
            test::child<QLineEdit>(view, "ledgerSearch"), test::child<QComboBox>(view, "categoryFilter"),
            test::child<QComboBox>(view, "walletFilter"), test::child<QComboBox>(view, "tagFilter"),
            test::child<QComboBox>(view, "typeFilter"),
        };
        for (QWidget* control : controls)
            ASSERT_TRUE(control && control->isVisible());
        auto places = [&] {
            QList<QRect> out;
            for (QWidget* control : controls)
                out.append(placeIn(control, &view));
            return out;
        };
        const QList<QRect> before = places();
        QSet<QString> nets{test::ledgerNet(view)};

        for (int c = 1; c < controls.size(); ++c) {
            auto* box = static_cast<QComboBox*>(controls.at(c));
            for (int i = box->count() - 1; i >= 0; --i) {
                box->setCurrentIndex(i);
                runTimersFor(kWidgetTimersMs);
                const std::string picked = box->objectName().toStdString() + " " + box->itemText(i).toStdString();
                const QList<QRect> now = places();
                if (width >= 1230 || i == 0) {
                    EXPECT_EQ(now, before) << picked;
                } else {
                    EXPECT_TRUE(now.at(c).contains(before.at(c))) << picked;
                    EXPECT_GE(box->width(), std::min(box->sizeHint().width(), box->maximumWidth())) << picked;
                    for (qsizetype k = 0; k < now.size(); ++k)
                        EXPECT_EQ(now.at(k).y(), before.at(k).y()) << picked;
                }
                nets.insert(test::ledgerNet(view));
            }
        }
        // The walk went through totals of very different widths.
        EXPECT_GE(nets.size(), 3);
    }
}

// A squeezed picker keeps the width its row gives it, also when its entries change: it is never
// stretched to its longest entry over its neighbour, not even until the next relayout.
TEST_F(LedgerLayoutTest, PickersTakeOnlyTheWidthTheirRowGives)
{
    seed();
    TransactionsPage view(*store);
    view.resize(790, 600);
    view.show();
    settle();
    QList<QWidget*> pickers;
    for (const char* name : {"categoryFilter", "walletFilter", "tagFilter", "typeFilter"}) {
        auto* box = test::child<QComboBox>(view, QString::fromLatin1(name));
        ASSERT_TRUE(box->isVisible()) << name;
        pickers.append(box);
    }
    WidthLog log(pickers);

    // Entries change for the category, wallet and tag pickers; then every pending timer runs.
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [](AppData& d) {
        Account travel;
        travel.name = QStringLiteral("Travel card with a long name");
        Transaction trip =
            tx(QStringLiteral("Airline"), 640, TxType::Expense, utc(2026, 3, 2), QStringLiteral("Travel"));
        trip.accountID = travel.id;
        trip.tags = {QStringLiteral("a-trip-to-the-mountains-in-spring")};
        d.accounts.append(travel);
        d.transactions.append(trip);
    });
    runTimersFor(250);

    int squeezed = 0;
    for (QWidget* picker : std::as_const(pickers)) {
        SCOPED_TRACE(picker->objectName().toStdString());
        if (picker->width() < picker->sizeHint().width())
            ++squeezed;
        for (const int width : log.widthsOf(picker))
            EXPECT_EQ(width, picker->width());
    }
    EXPECT_GE(squeezed, 2); // the narrow window leaves the pickers less than their entries ask
}

// The filter bar as the ledger's page shows it in the window: the search, then the pickers titled
// "Category", "Wallet", "Tag" and "Type" (each title beside its picker and naming it), the
// drill-down's period chip as the sixth item, and the net at the end; the neutral entries read
// "All", "All wallets", "All tags" and "All". All of it on one line at every window width from the
// smallest up, with names as long as a user types them and a nine-digit net: the search field and
// the pickers shrink (and elide what they show) before anything wraps.
TEST_F(LedgerLayoutTest, TheFilterBarReadsSearchTitledPickersPeriodAndNetOnOneLine)
{
    seed();
    const QString longName = QStringLiteral("A category name as long as seventy characters, typed in by a user..");
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [&](AppData& d) {
        Account wide;
        wide.name = QStringLiteral("A wallet name as long as seventy characters, typed in by a user......");
        Transaction large =
            tx(QStringLiteral("Sale of the house"), 987654321.98, TxType::Income, utc(2026, 3, 2), longName);
        large.accountID = wide.id;
        large.tags = {QStringLiteral("a-tag-as-long-as-seventy-characters-typed-in-by-a-user-------------")};
        d.accounts.append(wide);
        d.transactions.append(large);
    });
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    const auto restore = qScopeGuard([] { PageRegistry::clearForTesting(); });
    LedgerFigures figures(*store);
    for (const int width : {MainWindow::kMinimumWidth, 1100, 1280, 1440}) {
        SCOPED_TRACE(width);
        MainWindow window(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        window.resize(width, MainWindow::kMinimumHeight);
        ASSERT_TRUE(test::showActive(&window));
        store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("Income"), utc(2026, 1, 1, 0, 0),
                                                       utc(2027, 1, 1, 0, 0), QStringLiteral("September 2026")});
        runTimersFor(kWidgetTimersMs);
        auto* view = test::currentPage<TransactionsPage>(window);
        auto* bar = test::child<QWidget>(*view, "ledgerFilterBar");

        struct Picker
        {
            const char* name;
            const char* title;
            QStringList firstEntries;
        };
        const Picker pickers[] = {
            {"categoryFilter", "Category", {QStringLiteral("All")}},
            {"walletFilter", "Wallet", {QStringLiteral("All wallets"), QStringLiteral("Everyday Checking Account")}},
            {"tagFilter", "Tag", {QStringLiteral("All tags")}},
            {"typeFilter",
             "Type",
             {QStringLiteral("All"), QStringLiteral("Expense"), QStringLiteral("Income"), QStringLiteral("Transfer")}},
        };
        QList<QWidget*> order{test::child<QLineEdit>(*view, "ledgerSearch")};
        for (const Picker& p : pickers) {
            SCOPED_TRACE(p.name);
            auto* box = test::child<QComboBox>(*view, p.name);
            auto* title = test::child<QLabel>(*view, QString::fromLatin1(p.name) + QStringLiteral("Title"));
            ASSERT_TRUE(title->isVisible());
            EXPECT_EQ(title->text(), QString::fromLatin1(p.title));
            EXPECT_EQ(title->buddy(), box);
            EXPECT_EQ(box->accessibleName(), QString::fromLatin1(p.title));
            QStringList entries;
            for (int i = 0; i < p.firstEntries.size(); ++i)
                entries << box->itemText(i);
            EXPECT_EQ(entries, p.firstEntries);
            // The title reads whole.
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
            order << title << box;
        }
        auto* chip = test::child<Chip>(*view, "periodChip");
        ASSERT_TRUE(chip->isVisible());
        EXPECT_TRUE(bar->isAncestorOf(chip));
        EXPECT_FALSE(test::child<QWidget>(*view, "ledgerTitleRow")->isAncestorOf(chip));
        order << chip;
        auto* net = test::child<QLabel>(*view, "netLabel");
        ASSERT_TRUE(net->text().contains(QStringLiteral("987,777,778.76"))) << net->text().toStdString();
        EXPECT_GE(net->width(), net->fontMetrics().horizontalAdvance(net->text())) << "the net is cut";
        order << net;

        // One line, left to right, inside the bar, and the bar no taller than that line.
        const QRect line = placeIn(order.constFirst(), bar);
        int tallest = 0;
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QRect here = placeIn(order.at(i), bar);
            SCOPED_TRACE(order.at(i)->objectName().toStdString());
            EXPECT_TRUE(bar->rect().contains(here));
            EXPECT_LE(std::abs(here.center().y() - line.center().y()), 2) << "not on the first line";
            if (i > 0) {
                EXPECT_LT(placeIn(order.at(i - 1), bar).right(), here.left()) << "overlaps the one before";
            }
            tallest = std::max(tallest, here.height());
        }
        const QMargins margins = bar->layout()->contentsMargins();
        EXPECT_LE(bar->height(), tallest + margins.top() + margins.bottom());
        store->navigation().setTxDrilldown(std::nullopt);
    }
}

TEST_F(LedgerLayoutTest, ASearchWithoutMatchShowsTheNoMatchText)
{
    seed();
    TransactionsPage view(*store);
    view.resize(800, 600);
    view.show();
    settle();
    QLineEdit* search = test::child<QLineEdit>(view, "ledgerSearch");
    search->setFocus();
    for (const QChar c : QStringLiteral("zzq")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(search, &key);
        settle();
    }
    ASSERT_EQ(test::ledgerModel(view)->filteredCount(), 0);
    EXPECT_TRUE((test::ledgerEmptyHint(view) != nullptr));
    EXPECT_FALSE(test::ledgerList(view)->isVisible());
    auto* hint = test::child<EmptyHint>(view, "ledgerEmpty");
    ASSERT_NE(hint, nullptr);
    auto* text = test::child<QLabel>(hint, "emptyHintText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), TransactionsPage::noMatchText());
    // On screen, inside the page, tall enough for its line.
    const QRect shown = placeIn(text, &view);
    EXPECT_TRUE(view.rect().contains(shown)) << shown.y() << " " << shown.height();
    EXPECT_GE(shown.height(), text->fontMetrics().height());

    // Back to matching rows, and once more to none.
    search->clear();
    settle();
    EXPECT_TRUE(test::ledgerList(view)->isVisible());
    search->setText(QStringLiteral("nothing like this"));
    settle();
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), TransactionsPage::noMatchText());
}

// A double click on any list row or card acts on what its first click chose: the row or card
// under the pointer opens its editor where it has one, a list that selects on a click keeps that
// row selected, nothing moves under the pointer between the two clicks, and nothing else takes the
// second click. (The ledger's own rows are checked with the ledger.)
#include "ChildByName.h"
#include "CurrentPage.h"
#include "FinanceTestUtil.h"
#include "OpenSheet.h"
#include "TempStore.h"
#include "UserDoubleClick.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/calendar/CalendarPage.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/pages/AllPages.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/DoubleClickGate.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

const QString kClickedCategory = QStringLiteral("Dining");

QDateTime middayOn(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// One list or grid, built over a store with two records or more, and where its second one is.
struct ClickedScreen
{
    std::unique_ptr<QWidget> page;
    QWidget* target = nullptr; // the widget under the pointer (a card, a row, a list's viewport)
    QPoint at;                 // where on it
    QString record;            // the name an editor opened on it shows; empty: it opens none
    // For a list that selects on a click: whether its selection is the clicked row alone.
    std::function<bool()> selectsTheClickedRow;
};

struct DoubleClickCase
{
    const char* name;
    std::function<ClickedScreen(AppStore&, LedgerFigures&)> build;
};

// Lays `page` out as it is on screen, in the ledger's share of a 1000 × 640 window.
template <typename Page>
Page* showPage(ClickedScreen& screen, Page* page)
{
    screen.page.reset(page);
    page->resize(780, 600);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    QApplication::setActiveWindow(page);
    QCoreApplication::processEvents();
    return page;
}

// Scrolls the page so that `widget` shows whole, as a user does before clicking it.
void bringIntoView(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    }
    QCoreApplication::processEvents();
}

// The middle of a list's row, on its viewport.
void atListRow(ClickedScreen& s, QAbstractItemView* list, int row)
{
    s.target = list->viewport();
    s.at = list->visualRect(list->model()->index(row, 0)).center();
}

const DoubleClickCase kDoubleClickCases[] = {
    {"the calendar's day list",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Transactions, [](AppData& d) {
             d.transactions = {expenseAt(QStringLiteral("Cafe"), 4, middayOn(2026, 3, 5), kClickedCategory),
                               expenseAt(QStringLiteral("Market"), 30, middayOn(2026, 3, 5), kClickedCategory),
                               expenseAt(QStringLiteral("Kiosk"), 2, middayOn(2026, 3, 5), kClickedCategory)};
         });
         ClickedScreen s;
         auto* page = showPage(s, new CalendarPage(store, figures));
         auto* list = test::child<QListWidget>(page, "dayDetailList");
         atListRow(s, list, 1);
         // A day's rows open no editor: they act only through their menu.
         s.selectsTheClickedRow = [list] {
             return list->selectedItems().size() == 1 && list->row(list->selectedItems().at(0)) == 1;
         };
         return s;
     }},
    {"the contacts list",
     [](AppStore& store, LedgerFigures&) {
         store.edit(DocumentChange::Contacts, [](AppData& d) {
             d.contacts.clear();
             for (const char* name : {"Ada", "Bob", "Cy"}) {
                 Contact c;
                 c.name = QString::fromLatin1(name);
                 c.source = QStringLiteral("manual");
                 d.contacts.append(c);
             }
         });
         ClickedScreen s;
         auto* page = showPage(s, new ContactsPage(store));
         auto* list = test::child<QListView>(page, "contactsList");
         atListRow(s, list, 1);
         // Its rows select nothing and open no editor: they act only through their menu.
         s.selectsTheClickedRow = [list] { return list->selectionModel()->selectedIndexes().isEmpty(); };
         return s;
     }},
    {"a budget row",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Budgets, [](AppData& d) {
             d.budgets.clear();
             for (const char* category : {"Dining", "Groceries", "Transport"}) {
                 Budget b;
                 b.category = QString::fromLatin1(category);
                 b.monthlyLimit = 100;
                 d.budgets.append(b);
             }
         });
         ClickedScreen s;
         auto* row = showPage(s, new BudgetsPage(store, figures))->row(1);
         s.target = row;
         s.at = row->rect().center();
         s.record = store.data().budgets.at(1).category;
         return s;
     }},
    {"a goal row",
     [](AppStore& store, LedgerFigures&) {
         store.edit(DocumentChange::Goals, [](AppData& d) {
             d.goals.clear();
             for (const char* name : {"House", "Bike", "Trip"}) {
                 SavingsGoal g;
                 g.name = QString::fromLatin1(name);
                 g.target = 100;
                 g.currency = QStringLiteral("USD");
                 d.goals.append(g);
             }
         });
         ClickedScreen s;
         auto* row = showPage(s, new GoalsPage(store))->row(1);
         s.target = row;
         s.at = row->rect().center();
         s.record = QStringLiteral("Bike");
         return s;
     }},
    {"a recurring row",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Recurring, [](AppData& d) {
             d.recurring.clear();
             for (const char* name : {"Rent", "Gym", "Phone"}) {
                 RecurringRule r;
                 r.name = QString::fromLatin1(name);
                 r.amount = 30;
                 r.nextDate = middayOn(2026, 4, 1);
                 d.recurring.append(r);
             }
         });
         ClickedScreen s;
         auto* row = showPage(s, new RecurringPage(store, figures))->row(1);
         s.target = row;
         // Beside its switch, which a click toggles.
         s.at = QPoint(row->width() / 3, row->height() / 2);
         s.record = QStringLiteral("Gym");
         return s;
     }},
    {"a wallet card",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Accounts, [](AppData& d) {
             d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100),
                           wallet(QStringLiteral("Cash"), AccountType::Cash, 20),
                           wallet(QStringLiteral("Savings"), AccountType::Savings, 900)};
         });
         ClickedScreen s;
         auto* card =
             test::children<WalletCard>(showPage(s, new WalletsPage(store, figures)), QStringLiteral("walletCard"))
                 .at(1);
         bringIntoView(card);
         s.target = card;
         s.at = card->rect().center();
         s.record = QStringLiteral("Cash");
         return s;
     }},
    {"a holding card",
     [](AppStore& store, LedgerFigures&) {
         store.edit(DocumentChange::Holdings, [](AppData& d) {
             d.holdings.clear();
             for (const char* name : {"Apple", "Bonds", "Gold"}) {
                 Holding h;
                 h.name = QString::fromLatin1(name);
                 h.quantity = 1;
                 h.currentPrice = 10;
                 h.currency = QStringLiteral("USD");
                 d.holdings.append(h);
             }
         });
         ClickedScreen s;
         auto* card =
             test::children<HoldingCard>(showPage(s, new InvestmentsPage(store)), QStringLiteral("holdingCard")).at(1);
         bringIntoView(card);
         s.target = card;
         s.at = card->rect().center();
         s.record = QStringLiteral("Bonds");
         return s;
     }},
};

class DoubleClickTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    TempStore store;
    LedgerFigures figures{*store};
};

} // namespace

TEST_F(DoubleClickTest, ADoubleClickActsOnTheRowOrCardItsFirstClickChose)
{
    for (const DoubleClickCase& c : kDoubleClickCases) {
        for (const DoubleClickWay& way : kDoubleClickWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            ClickedScreen s = c.build(*store, figures);
            ASSERT_NE(s.target, nullptr);
            const QRect before = QRect(s.target->mapTo(s.page.get(), QPoint(0, 0)), s.target->size());
            const AppData document = store->data();

            userDoubleClick(s.target, s.at, way);

            const QList<QDialog*> sheets = sheetsOpenOver(s.page.get());
            if (s.record.isEmpty()) {
                EXPECT_TRUE(sheets.isEmpty()) << sheets.value(0)->windowTitle().toStdString();
            } else {
                ASSERT_EQ(sheets.size(), 1);
                EXPECT_TRUE(sheetEdits(sheets.at(0), s.record)) << sheets.at(0)->windowTitle().toStdString();
            }
            if (s.selectsTheClickedRow) {
                EXPECT_TRUE(s.selectsTheClickedRow());
            }
            // Nothing moved under the pointer, and the second click changed nothing of the document.
            EXPECT_EQ(QRect(s.target->mapTo(s.page.get(), QPoint(0, 0)), s.target->size()), before);
            EXPECT_TRUE(store->data() == document);
            for (QDialog* sheet : sheets)
                sheet->reject();
            s.page.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A search hit opens its section on the first click and closes the search; the second click of a
// double click lands on the page that came up under the pointer and must not act there (open a
// card's editor, select a row).
TEST_F(DoubleClickTest, ADoubleClickOnASearchHitOpensItsSectionAndNothingOnIt)
{
    registerAllPages();
    store->edit(DocumentChange::Accounts | DocumentChange::Transactions | DocumentChange::Budgets, [](AppData& d) {
        d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100),
                      wallet(QStringLiteral("Cash drawer"), AccountType::Cash, 20)};
        for (int i = 0; i < 12; ++i)
            d.transactions.append(
                expenseAt(QStringLiteral("Kiosk %1").arg(i), 4 + i, middayOn(2026, 3, 5 - i / 4), kClickedCategory));
        Budget b;
        b.category = QStringLiteral("Groceries");
        b.monthlyLimit = 100;
        d.budgets = {b};
    });
    struct SearchCase
    {
        const char* query;
        Section section;
        QSize window; // where the card or row lies in view
        // What lies under the pointer on the section's page: a card or row the second click would act on.
        std::function<QWidget*(MainWindow&)> under;
    };
    const SearchCase cases[] = {
        {"Cash drawer", Section::Accounts, QSize(1440, 900), // its cards lie below the fold at 1000 × 640
         [](MainWindow& w) {
             return static_cast<QWidget*>(
                 test::children<WalletCard>(currentPage(w), QStringLiteral("walletCard")).at(1));
         }},
        {"Kiosk 3", Section::Transactions, QSize(1000, 640),
         [](MainWindow& w) { return test::child<QListView>(currentPage(w), "ledgerList")->viewport(); }},
        {"Groceries", Section::Budgets, QSize(1000, 640),
         [](MainWindow& w) { return static_cast<QWidget*>(currentPage<BudgetsPage>(w)->row(0)); }},
    };
    for (const SearchCase& c : cases) {
        for (const DoubleClickWay& way : kDoubleClickWays) {
            if (way.gapMs == 0)
                continue; // QTest's double click stays in the one window
            SCOPED_TRACE(std::string(c.query) + ", " + way.name);
            MainWindow window(*store, figures, MainWindow::Options{});
            StartUp::showPageNow(window);
            window.resize(c.window);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // Where the card or row lies once its section shows.
            window.select(c.section);
            QCoreApplication::processEvents();
            QWidget* target = c.under(window);
            const QPoint spot = target->mapToGlobal(target->rect().center());
            window.select(Section::Dashboard);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QSignalSpy built(&window, &MainWindow::pageBuilt);

            window.openSearch();
            auto* search = window.findChild<GlobalSearchView*>();
            ASSERT_NE(search, nullptr);
            search->queryField()->setText(QString::fromLatin1(c.query));
            auto* hits = test::child<QListView>(search, "searchHits");
            ASSERT_GT(hits->model()->rowCount(), 0);
            // The user moved the search so that its first hit lies over that card or row.
            const QRect hit = hits->visualRect(hits->model()->index(0, 0));
            search->move(search->pos() + spot - hits->viewport()->mapToGlobal(hit.center()));
            QCoreApplication::processEvents();
            const AppData document = store->data();

            userDoubleClick(hits->viewport(), hits->viewport()->mapFromGlobal(spot), way);

            EXPECT_EQ(window.shownSection(), c.section);
            EXPECT_EQ(built.size(), 1); // opened once
            EXPECT_TRUE(sheetsOpenOver(&window).isEmpty());
            EXPECT_TRUE(store->data() == document);
            if (auto* ledger = window.findChild<QListView*>(QStringLiteral("ledgerList"))) {
                EXPECT_TRUE(ledger->selectionModel()->selectedIndexes().isEmpty());
            }
            for (QDialog* sheet : sheetsOpenOver(&window))
                sheet->reject();
        }
    }
}

// A window that comes up between two quick clicks at one spot takes the second as a click of its
// own: a hit chosen, the search opened again at once and its hit at the same place clicked.
TEST_F(DoubleClickTest, AWindowThatCameUpAfterTheFirstClickTakesTheSecondAsItsOwnClick)
{
    registerAllPages();
    store->edit(DocumentChange::Accounts | DocumentChange::Budgets, [](AppData& d) {
        d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100)};
        Budget b;
        b.category = QStringLiteral("Groceries");
        b.monthlyLimit = 100;
        d.budgets = {b};
    });
    MainWindow window(*store, figures, MainWindow::Options{});
    StartUp::showPageNow(window);
    window.resize(1000, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto search = [&](const QString& query) {
        window.openSearch();
        auto* view = window.findChild<GlobalSearchView*>();
        view->queryField()->setText(query);
        auto* hits = test::child<QListView>(view, "searchHits");
        return hits;
    };
    QListView* hits = search(QStringLiteral("Checking"));
    const QPoint spot = hits->viewport()->mapToGlobal(hits->visualRect(hits->model()->index(0, 0)).center());
    const auto again = [&] {
        // Ctrl+F and a query typed as fast as a script types them; the new search sits where the old one did.
        QListView* next = search(QStringLiteral("Groceries"));
        QCoreApplication::processEvents();
        ASSERT_EQ(next->viewport()->mapToGlobal(next->visualRect(next->model()->index(0, 0)).center()), spot);
    };

    userDoubleClick(hits->viewport(), hits->viewport()->mapFromGlobal(spot), kDoubleClickWays[1], again);

    EXPECT_EQ(window.shownSection(), Section::Budgets);
    EXPECT_EQ(window.findChild<GlobalSearchView*>(), nullptr);
    EXPECT_TRUE(sheetsOpenOver(&window).isEmpty());
}

// A card whose window came up between two quick clicks at one spot takes the second as the first
// click of its own, a press: it opens no editor, for it never had the double click's first press.
TEST_F(DoubleClickTest, ACardThatCameUpBetweenTheClicksTakesTheSecondAsAPressAndOpensNothing)
{
    QObject owner;
    new DoubleClickGate(&owner);
    const Account account = wallet(QStringLiteral("Cash"), AccountType::Cash, 20);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {account}; });
    QWidget before;
    before.setObjectName(QStringLiteral("closedOnTheFirstClick"));
    before.resize(320, 220);
    before.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&before));
    const QPoint spot = before.mapToGlobal(before.rect().center());
    WalletCard card(*store, account, 20);
    card.resize(before.size());
    QSignalSpy edits(&card, &WalletCard::editRequested);
    const auto cardComesUp = [&] {
        before.hide();
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        // Where the pointer rests: a window's frame, if the platform gives it one, moves it a little.
        card.move(card.pos() + spot - card.mapToGlobal(card.rect().center()));
        QCoreApplication::processEvents();
        ASSERT_EQ(card.mapToGlobal(card.rect().center()), spot);
    };

    userDoubleClick(&before, before.rect().center(), kDoubleClickWays[1], cardComesUp);

    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(edits.size(), 0);
    EXPECT_TRUE(sheetsOpenOver(&card).isEmpty());
}

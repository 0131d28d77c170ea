// What a screen reader reaches on the ledger: every control has a name, every row says what it
// paints, and day headers are headings that cannot be selected.
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "CurrentPage.h"
#include "EditorDriving.h"
#include "EventLoop.h"
#include "FakeSpeech.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "TestStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/TransactionRowPainter.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// The typographic minus sign U+2212, which rows and day headings put before amounts that take
// money out; the expectations below join it to the amount as plain text.
const QString kMinus(QChar(0x2212));

// Each test gets a fresh store and a clock pinned to a Thursday afternoon, so the words a row uses
// for its day ("Today", "Yesterday", a weekday, a date with its year) are fixed.
class LedgerAccessibilityTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;
    // Members are built in the order they are declared, and the figures are built from the store,
    // so this line must stay below the store.
    LedgerFigures figures{*store};
    Account checking;
    Account savings;

    // Names the two accounts before any test seeds them, so a row's wallet and the transfer's two
    // ends read as Checking and Savings.
    void SetUp() override
    {
        checking.name = QStringLiteral("Checking");
        savings.name = QStringLiteral("Savings");
    }

    // A ledger with everything the page can show: wallets, tags, people, foreign money, splits.
    void seedCrowded()
    {
        // One edit changes three parts of the document at once. The four transactions land on four
        // days relative to the pinned clock: 5 March (today), 4 March (yesterday), Monday 2 March,
        // and 30 December of the year before, which is why that date carries its year.
        store->edit(DocumentChange::Transactions | DocumentChange::Accounts | DocumentChange::FxRates, [&](AppData& d) {
            d.accounts = {checking, savings};
            // At this rate the hotel's €100 reads as about $110.00, in its row's description and
            // in its day's net.
            d.fxRates.insert(QStringLiteral("EUR"), 1.1);
            Transaction coffee =
                tx(QStringLiteral("Blue Bottle"), 6.5, TxType::Expense, utc(2026, 3, 5, 9), QStringLiteral("Dining"));
            coffee.subcategory = QStringLiteral("Coffee");
            coffee.accountID = checking.id;
            coffee.tags = {QStringLiteral("work"), QStringLiteral("q1")};
            coffee.companions = {QStringLiteral("Mara")};
            Transaction pay =
                tx(QStringLiteral("Acme"), 900, TxType::Income, utc(2026, 3, 4), QStringLiteral("Salary"));
            // Only this transaction is cleared, so its row is the one that must never say
            // "Pending".
            pay.cleared = true;
            // A transfer with no description: its row reads "Transfer" and "Checking → Savings"
            // with no sign, and its day's net stays +$0.00.
            Transaction move = tx(QString(), 50, TxType::Transfer, utc(2026, 3, 2));
            move.accountID = checking.id;
            move.transferAccountID = savings.id;
            Transaction trip =
                tx(QStringLiteral("Hotel"), 100, TxType::Expense, utc(2025, 12, 30), QStringLiteral("Travel"));
            trip.currency = QStringLiteral("EUR");
            // One part carrying the whole amount is enough for the row to be described as split
            // across categories.
            trip.splits = {Split{QUuid::createUuid(), QStringLiteral("Travel"), {}, 100}};
            d.transactions = {coffee, pay, move, trip};
        });
    }

    // The accessible interface of the page's ledger list, where rows and headings are its
    // children.
    static QAccessibleInterface* listInterface(TransactionsPage& view)
    {
        return QAccessible::queryAccessibleInterface(test::ledgerList(view));
    }
};

} // namespace

// Seeds the ledger, then shows the whole window with a period chip, a selection and an undo
// banner, and expects no control without a name.
TEST_F(LedgerAccessibilityTest, EveryControlOfTheWindowAndTheLedgerHasAName)
{
    seedCrowded();
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    {
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        StartUp::showPageNow(window);
        window.resize(1000, 640);
        window.show();
        window.select(Section::Transactions);
        auto* view = test::currentPage<TransactionsPage>(window);
        ASSERT_NE(view, nullptr);
        // Everything the page can show at once: a period chip, a selection with its bar, a banner.
        store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("All"), utc(2025, 1, 1, 0, 0),
                                                       utc(2027, 1, 1, 0, 0), QStringLiteral("Two years")});
        view->setSelection({store->data().transactions.at(0).id});
        store->notices().setUndoBanner(QStringLiteral("Deleted 1 transaction"));
        QCoreApplication::processEvents();

        // More than 20 controls must be found, so the empty list of unnamed controls cannot pass
        // because nothing was walked.
        EXPECT_GT(test::countControls(&window), 20);
        // Comparing the joined list with an empty string makes a failure print the unnamed
        // controls.
        EXPECT_EQ(test::unnamedControls(&window).join(QStringLiteral("; ")).toStdString(), "");

        // A search that shows the field's clear button.
        test::child<QLineEdit>(view, "ledgerSearch")->setText(QStringLiteral("Blue"));
        QCoreApplication::processEvents();
        EXPECT_EQ(test::unnamedControls(&window).join(QStringLiteral("; ")).toStdString(), "");
    }
    // The registry is cleared again after the window goes, so later tests start without the
    // transactions page registered.
    PageRegistry::clearForTesting();
}

TEST_F(LedgerAccessibilityTest, EditorQuickAddAndSearchSheetNameEveryControl)
{
    seedCrowded();
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        Contact c;
        c.name = QStringLiteral("Mara");
        c.email = QStringLiteral("mara@example.com");
        d.contacts = {c};
    });
    TransactionsPage view(*store);
    view.resize(1000, 600);
    view.show();

    Transaction withAll = store->data().transactions.at(0);
    TransactionEditorSheet* editor = view.openEditor(withAll, false);
    // The split rows are named too: the switch on (a stored part may have turned it on) and a part.
    if (!test::child<QCheckBox>(editor, "splitToggle")->isChecked())
        test::toggleSwitch(editor, "splitToggle");
    test::clickButton(editor, "addSplitButton");
    test::child<ContactField>(editor, "companionField")
        ->setText(QStringLiteral("Ma")); // suggestions show only with the focus
    test::child<QLineEdit>(editor, "contactField")->setFocus();
    QCoreApplication::processEvents();
    // More than 15 controls must be found, for the same reason as the window's count.
    EXPECT_GT(test::countControls(editor), 15);
    EXPECT_EQ(test::unnamedControls(editor).join(QStringLiteral("; ")).toStdString(), "");
    // The editor is closed before the quick-add sheet is opened.
    editor->reject();

    test::FakeSpeech speech;
    QuickAddSheet sheet(*store, &speech);
    sheet.show();
    QCoreApplication::processEvents();
    EXPECT_GT(test::countControls(&sheet), 3);
    EXPECT_EQ(test::unnamedControls(&sheet).join(QStringLiteral("; ")).toStdString(), "");

    GlobalSearchView search(*store);
    search.show();
    search.queryField()->setText(QStringLiteral("Blue"));
    QCoreApplication::processEvents();
    auto* hitList = test::child<QListView>(search, "searchHits");
    // The search must find hits, or the check on its hit list below would read nothing.
    ASSERT_GT(hitList->model()->rowCount(), 0);
    EXPECT_EQ(test::unnamedControls(&search).join(QStringLiteral("; ")).toStdString(), "");
    QAccessibleInterface* hits = QAccessible::queryAccessibleInterface(hitList);
    ASSERT_NE(hits, nullptr);
    ASSERT_GT(hits->childCount(), 0);
    const QString hit = hits->child(0)->text(QAccessible::Name);
    // A hit's name starts with its kind and the payee, and gives the day in ISO form.
    EXPECT_TRUE(hit.startsWith(QStringLiteral("Transaction, Blue Bottle"))) << hit.toStdString();
    EXPECT_TRUE(hit.contains(QStringLiteral("2026-03-05"))) << hit.toStdString();
}

TEST_F(LedgerAccessibilityTest, RowsSayWhatTheyPaint)
{
    seedCrowded();
    TransactionsPage view(*store);
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();

    // id is the start of the row's name, used to find it; says must appear in the name, neverSays
    // must not, and described must appear in the description.
    struct Case
    {
        QString id;
        QStringList says;
        QStringList neverSays;
        QStringList described;
    };
    const QList<Case> cases = {
        {QStringLiteral("Blue Bottle"),
         {QStringLiteral("Blue Bottle"), QStringLiteral("Coffee (Dining)"), kMinus + QStringLiteral("$6.50"),
          QStringLiteral("Checking"), QStringLiteral("Today"), QStringLiteral("Pending")},
         {},
         {QStringLiteral("#work"), QStringLiteral("#q1"), QStringLiteral("With Mara")}},
        {QStringLiteral("Acme"),
         {QStringLiteral("Acme"), QStringLiteral("Salary"), QStringLiteral("+$900.00"), QStringLiteral("Yesterday")},
         {QStringLiteral("Pending")},
         {}},
        {QStringLiteral("Transfer"),
         {QStringLiteral("Transfer"), QStringLiteral("Checking \u2192 Savings"), QStringLiteral("$50.00"),
          QStringLiteral("Monday, Mar 2"), QStringLiteral("Pending")},
         {kMinus, QStringLiteral("+")},
         {}},
        {QStringLiteral("Hotel"),
         {QStringLiteral("Hotel"), QStringLiteral("Travel"), kMinus + QStringLiteral("\u20AC100.00"),
          QStringLiteral("Tue, Dec 30, 2025"), QStringLiteral("Pending")},
         {},
         {QStringLiteral("Split across categories"), QStringLiteral("EUR \u2248 $110.00")}},
    };

    QAccessibleInterface* list = listInterface(view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Transactions"));
    // Headings count as children too, so the list's child count equals the model's rows.
    ASSERT_EQ(list->childCount(), test::ledgerModel(view)->rowCount());
    for (const Case& c : cases) {
        QAccessibleInterface* found = nullptr;
        int at = -1;
        // Headings have the Heading role, so only transaction rows match; the search stops at the
        // first row whose name starts with the id.
        for (int i = 0; i < list->childCount() && !found; ++i) {
            QAccessibleInterface* row = list->child(i);
            if (row->role() == QAccessible::ListItem && row->text(QAccessible::Name).startsWith(c.id)) {
                found = row;
                at = i;
            }
        }
        ASSERT_NE(found, nullptr) << c.id.toStdString();
        // The row's index read back from the list must match where it was found.
        EXPECT_EQ(list->indexOfChild(found), at);
        const QString name = found->text(QAccessible::Name);
        for (const QString& part : c.says)
            EXPECT_TRUE(name.contains(part)) << name.toStdString() << " lacks " << part.toStdString();
        for (const QString& part : c.neverSays)
            EXPECT_FALSE(name.contains(part)) << name.toStdString() << " has " << part.toStdString();
        const QString description = found->text(QAccessible::Description);
        for (const QString& part : c.described)
            EXPECT_TRUE(description.contains(part)) << description.toStdString() << " lacks " << part.toStdString();
        // Transaction rows can be selected; the headings test expects the opposite.
        EXPECT_TRUE(found->state().selectable);
    }
    // Every row reads as the kit's full row says it, so another screen listing the same
    // transaction (the calendar's day panel) reads it word for word alike.
    for (int i = 0; i < list->childCount(); ++i) {
        // transactionAt gives null for a heading, so only transaction rows are compared.
        if (const Transaction* t = test::ledgerModel(view)->transactionAt(i)) {
            EXPECT_EQ(list->child(i)->text(QAccessible::Name), TransactionRowPainter::accessibleText(*store, *t)) << i;
        }
    }
}

TEST_F(LedgerAccessibilityTest, DayHeadersAreHeadingsWithTheirDayAndNetAndCannotBeSelected)
{
    seedCrowded();
    TransactionsPage view(*store);
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();
    QAccessibleInterface* list = listInterface(view);
    ASSERT_NE(list, nullptr);

    QStringList headings;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        const bool header = test::ledgerModel(view)->isHeader(i);
        // A row is a heading exactly when the model says it is a header.
        EXPECT_EQ(row->role() == QAccessible::Heading, header) << i;
        if (!header)
            continue;
        headings.append(row->text(QAccessible::Name));
        EXPECT_FALSE(row->state().selectable) << i;
        // A heading offers no action, or an empty list of them, so a reader cannot press it.
        EXPECT_TRUE(row->actionInterface() == nullptr || row->actionInterface()->actionNames().isEmpty()) << i;
    }
    // Newest day first. Monday's net is +$0.00 because the transfer only moves money; the hotel's
    // day shows €100 at 1.1 as −$110.00.
    EXPECT_EQ(headings,
              (QStringList{QStringLiteral("Today, net ") + kMinus + QStringLiteral("$6.50"),
                           QStringLiteral("Yesterday, net +$900.00"), QStringLiteral("Monday, Mar 2, net +$0.00"),
                           QStringLiteral("Tue, Dec 30, 2025, net ") + kMinus + QStringLiteral("$110.00")}));
}

TEST_F(LedgerAccessibilityTest, PressingARowThroughTheReaderSelectsItAsAClickDoes)
{
    seedCrowded();
    TransactionsPage view(*store);
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();
    QAccessibleInterface* list = listInterface(view);
    ASSERT_NE(list, nullptr);
    // Headings sit among the rows, so the second transaction's row is looked up by its id, not
    // taken as index 1.
    const int row = test::ledgerRowOf(view, store->data().transactions.at(1).id);
    QAccessibleInterface* item = list->child(row);
    ASSERT_NE(item->actionInterface(), nullptr);
    // A transaction row offers two actions: press, and show its menu.
    EXPECT_EQ(item->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(test::ledgerSelection(view), QSet<QUuid>{store->data().transactions.at(1).id});
    // The row is read again after the press, since its state changes only with the selection.
    EXPECT_TRUE(list->child(row)->state().selected);
}

// A row's menu opened with the Menu key is one of the application's windows to a screen reader: a
// popup menu whose items say their names, as the sheets and the window are, not only an item at a
// time as the focus moves.
TEST_F(LedgerAccessibilityTest, ARowMenuIsReadWholeAsOneOfTheApplicationsWindows)
{
    seedCrowded();
    TransactionsPage view(*store);
    view.resize(1000, 600);
    // The view must be the active window for the Menu key sent to the list to reach it.
    ASSERT_TRUE(test::showActive(&view));
    QListView* list = test::ledgerList(view);
    // Makes the first transaction row current, skipping headings, so the Menu key opens a row's
    // menu.
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (test::ledgerModel(view)->transactionAt(r)) {
            list->setCurrentIndex(list->model()->index(r, 0));
            break;
        }
    }
    list->setFocus();

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    // Counts the windows before the menu opens, so the menu must be added after them and gone once
    // closed.
    const int windowsBefore = application->childCount();
    QStringList items;
    QStringList problems;
    // What a screen reader finds among the application's windows while the menu is open.
    const auto read = [&](QMenu* menu) {
        QAccessibleInterface* shown = nullptr;
        for (int i = 0; i < application->childCount() && !shown; ++i) {
            QAccessibleInterface* window = application->child(i);
            if (window && window->object() == menu)
                shown = window;
        }
        if (!shown) {
            problems << QStringLiteral("the menu is not a window of the application");
            return;
        }
        if (shown->role() != QAccessible::PopupMenu)
            problems << QStringLiteral("role %1").arg(int(shown->role()));
        // An index below the earlier count would mean the menu took the place of a window already
        // listed.
        if (application->indexOfChild(shown) < windowsBefore)
            problems << QStringLiteral("listed among the windows before it");
        if (!shown->parent() || shown->parent()->object() != qApp)
            problems << QStringLiteral("its parent is not the application");
        for (int i = 0; i < shown->childCount(); ++i) {
            if (QAccessibleInterface* item = shown->child(i); item->role() == QAccessible::MenuItem)
                items << item->text(QAccessible::Name);
        }
    };
    // The menu is read and closed while still open inside the helper; the assertion requires that
    // a menu did open.
    ASSERT_TRUE(test::withOpenMenu([&] { test::keyClick(list, Qt::Key_Menu); },
                                   [&](QMenu* menu) {
                                       read(menu);
                                       menu->close();
                                   }));
    EXPECT_EQ(problems.join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(items, (QStringList{QStringLiteral("Edit"), QStringLiteral("Duplicate"), QStringLiteral("Delete")}));
    // Lets the closed menu leave the list of windows before they are counted again.
    test::backInTheLoop();
    EXPECT_EQ(application->childCount(), windowsBefore) << "a closed menu is no longer read";
}

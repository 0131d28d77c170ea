/*
 * Tests the global search sheet, the quick add form and the tray popup against a temporary store.
 * Small helpers find widgets by object name, so every check reads what the user would see. The
 * search tests cover the hint for each query length, live updates from the store, the section each
 * hit opens, hit tooltips and single-click opening under two styles. The QuickAddTest fixture
 * builds the form with a LedgerFigures cache and swaps its timer for a recorder, so the test
 * decides when the "Added" note clears. The later tests check defaults, type switching, rules,
 * locking and how the net worth caption follows the store.
 */
#include "ChildByName.h"
#include "EventLoop.h"
#include "ShownToolTip.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The date is fixed at 14 March 2026, 10:00 UTC, so results never depend on the clock. The
// category defaults to Groceries, and the type is left at Transaction's default.
Transaction expense(const QString& payee, double amount, const QString& category = QStringLiteral("Groceries"))
{
    Transaction tx;
    tx.payee = payee;
    tx.amount = amount;
    tx.category = category;
    tx.date = QDateTime(QDate(2026, 3, 14), QTime(10, 0), Qt::UTC);
    return tx;
}

QLineEdit* queryOf(const GlobalSearchView& view)
{
    return test::child<QLineEdit>(view, "searchField");
}

// The hint that takes the results' place, or empty while the results show.
QString shownHint(const GlobalSearchView& view)
{
    // findChild returns the first EmptyHint found.
    const auto* hint = view.findChild<EmptyHint*>();
    const auto* results = hint ? qobject_cast<QStackedWidget*>(hint->parentWidget()) : nullptr;
    // The hint counts as shown only while its parent stack has it as the current page. A hint that
    // exists but has been swapped out for the results reads as an empty string.
    return results && results->currentWidget() == hint ? hint->text() : QString();
}

QListView* hitsOf(const GlobalSearchView& view)
{
    return test::child<QListView>(view, "searchHits");
}

} // namespace

TEST(GlobalSearch, HintsFollowTheQueryAsTyped)
{
    test::TempStore store;
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions.append(expense(QStringLiteral("Corner Bakery"), 4.5)); });
    GlobalSearchView view(*store);
    // The sheet has a fixed size of 560x480 from the moment it is built.
    EXPECT_EQ(view.size(), QSize(560, 480));
    EXPECT_EQ(queryOf(view)->placeholderText(),
              QStringLiteral("Search transactions, budgets, debts, wishlist, accounts, contacts…"));
    EXPECT_EQ(shownHint(view), QStringLiteral("Type at least 2 characters to search across everything."));

    queryOf(view)->setText(QStringLiteral("c"));
    // One character is below the two-character minimum, so the prompt stays.
    EXPECT_EQ(shownHint(view), QStringLiteral("Type at least 2 characters to search across everything."));

    queryOf(view)->setText(QStringLiteral("zq"));
    EXPECT_EQ(shownHint(view), QStringLiteral("No matches for “zq”."));

    // Two characters with a space pass this test; the search trims and finds nothing.
    queryOf(view)->setText(QStringLiteral("c "));
    EXPECT_EQ(shownHint(view), QStringLiteral("No matches for “c ”."));

    queryOf(view)->setText(QStringLiteral("corner"));
    EXPECT_TRUE(shownHint(view).isEmpty());
    // "corner" matches one transaction, whose title is the payee, a dash and more text.
    ASSERT_EQ(hitsOf(view)->model()->rowCount(), 1);
    const QModelIndex first = hitsOf(view)->model()->index(0, 0);
    EXPECT_EQ(first.data(SearchHitModel::KindRole).toString(), QStringLiteral("Transaction"));
    EXPECT_TRUE(first.data().toString().startsWith(QStringLiteral("Corner Bakery — ")));

    // A change of the data shows while the sheet is open.
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions.append(expense(QStringLiteral("Corner Shop"), 2)); });
    // The row count goes from 1 to 2 without retyping, so the results follow store edits while the
    // sheet is open.
    EXPECT_EQ(hitsOf(view)->model()->rowCount(), 2);
}

TEST(GlobalSearch, HitsNameTheirSectionAndTheCloseButtonOnlyDismisses)
{
    test::TempStore store;
    // Both changes are flagged in one edit. The contact's name and the budget's category both
    // contain the query in a different case.
    store->edit(DocumentChange::Budgets | DocumentChange::Contacts, [](AppData& d) {
        Contact c;
        c.name = QStringLiteral("Kofi Mensah");
        c.email = QStringLiteral("kofi@example.com");
        d.contacts.append(c);
        Budget b;
        b.category = QStringLiteral("Kofi's fund");
        d.budgets.append(b);
    });
    GlobalSearchView view(*store);
    QList<Section> opened;
    QObject::connect(&view, &GlobalSearchView::goTo, [&](Section s) { opened << s; });
    // The upper-case query matching both rows shows that matching ignores case.
    queryOf(view)->setText(QStringLiteral("KOFI"));
    ASSERT_EQ(hitsOf(view)->model()->rowCount(), 2);
    // Rows are chosen in the order 1 then 0. The recorded order, Contacts then Budgets, therefore
    // places the budget in row 0 and the contact in row 1.
    view.chooseRow(1);
    view.chooseRow(0);
    EXPECT_EQ(opened, QList<Section>({Section::Contacts, Section::Budgets}));
    // A contact hit's subtitle is its email.
    EXPECT_EQ(hitsOf(view)->model()->index(1, 0).data(SearchHitModel::SubtitleRole).toString(),
              QStringLiteral("kofi@example.com"));

    // The view is shown first, so its being hidden after the click comes from the button.
    view.show();
    test::child<QPushButton>(view, "closeSearch")->click();
    EXPECT_FALSE(view.isVisible());
    // The count is still 2, so closing emitted no goTo.
    EXPECT_EQ(opened.size(), 2);
}

// A hit's tooltip shows the payee as it was typed, markup included, never rendered.
TEST(GlobalSearch, HitTooltipsShowMarkupAsText)
{
    test::TempStore store;
    const QString payee = QStringLiteral("<b>Bold</b> <img src=\"file:///etc/hostname\"> shop");
    store->add(expense(payee, 12));
    GlobalSearchView view(*store);
    view.show();
    queryOf(view)->setText(QStringLiteral("bold"));
    QListView* list = hitsOf(view);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex hit = list->model()->index(0, 0);
    const QString title = hit.data(Qt::DisplayRole).toString();
    ASSERT_TRUE(title.startsWith(payee)); // the payee as typed, then its amount
    const QString subtitle = hit.data(SearchHitModel::SubtitleRole).toString();
    // The expected tooltip is the title, followed by a newline and the subtitle only when a
    // subtitle exists.
    const QString expected = subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle;
    QString shown;
    // The point is the centre of the first hit, in viewport coordinates.
    const QPoint onHit = list->visualRect(list->model()->index(0, 0)).center();
    ASSERT_TRUE(
        test::waitUntil([&] { return !(shown = test::shownToolTip(list->viewport(), onHit)).isEmpty(); }, 10000));
    // Both sides are compared as std::string so googletest can print them on failure.
    EXPECT_EQ(shown.toStdString(), expected.toStdString());
    // Hidden so the tooltip cannot carry over into later tests.
    QToolTip::hideText();
}

namespace {

// A style that activates list items on a single click, as some desktop styles do.
class SingleClickStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        // Only this hint is overridden; every other hint comes from the base style.
        if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Builds a sheet with one hit and sends one press and release at the hit's centre. It returns how
// many goTo signals came. A null style leaves the list on the application's style.
int clicksToGoTo(QStyle* style)
{
    test::TempStore store;
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions.append(expense(QStringLiteral("Corner Bakery"), 4.5)); });
    GlobalSearchView view(*store);
    if (style)
        hitsOf(view)->setStyle(style);
    int opened = 0;
    QObject::connect(&view, &GlobalSearchView::goTo, [&](Section) { ++opened; });
    view.show();
    queryOf(view)->setText(QStringLiteral("corner"));
    QApplication::processEvents();
    QListView* hits = hitsOf(view);
    const QPoint at = hits->visualRect(hits->model()->index(0, 0)).center();
    QWidget* viewport = hits->viewport();
    // The press carries the left button as held; the release carries no button held, as a real
    // click does.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the count is final when the function returns.
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    return opened;
}

} // namespace

TEST(GlobalSearch, OneClickOnAHitOpensItsSectionOnceWhateverTheStyle)
{
    // Both styles must give exactly one. A click that opened through both the click and the
    // activation path would count 2.
    EXPECT_EQ(clicksToGoTo(nullptr), 1);
    SingleClickStyle singleClick;
    EXPECT_EQ(clicksToGoTo(&singleClick), 1);
}

class QuickAddTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the window makes it: with the figures cache every page reads.
        form = std::make_unique<QuickAddForm>(*store, figures);
        // Each call is recorded as a delay and an action, and nothing runs by itself. The i-th
        // entry of scheduledMs belongs to the i-th action.
        form->setSchedulerForTesting([this](int ms, std::function<void()> action) {
            scheduledMs << ms;
            scheduled.push_back(std::move(action));
        });
        form->show();
    }

    // A wallet "Cash" opened with 100 and a 1.00 expense from it on the 5th of each month of 2025:
    // twelve months of figures for a change to touch.
    Account cashWithAYearOfShopping()
    {
        // The wallet's id is set when it is made and is carried by the copy stored in the
        // document, so the twelve transactions below point at it. Each add is its own store
        // change. The balance ends at 100 - 12 = 88.
        Account wallet;
        wallet.name = QStringLiteral("Cash");
        wallet.openingBalance = 100;
        store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts.append(wallet); });
        for (int month = 1; month <= 12; ++month) {
            Transaction t = expense(QStringLiteral("Shop"), 1);
            t.accountID = wallet.id;
            t.date = QDateTime(QDate(2025, month, 5), QTime(10, 0), Qt::UTC);
            store->add(t);
        }
        return wallet;
    }

    // What the form shows: the chosen type, the payee, the category and the "Added" note.
    TxType shownType() const
    {
        // Segment 0 reads as Expense and any other segment as Income.
        return test::child<SegmentedControl>(form, "typeControl")->currentIndex() == 0 ? TxType::Expense
                                                                                       : TxType::Income;
    }
    QString shownPayee() const { return test::child<QLineEdit>(form, "payeeField")->text(); }
    QString shownCategory() const { return test::child<QComboBox>(form, "categoryPicker")->currentText(); }
    // isHidden reflects an explicit hide, so this does not depend on the form being on screen.
    bool showsAdded() const { return !test::child<QWidget>(form, "addedNote")->isHidden(); }

    QStringList pickerRows() const
    {
        QStringList rows;
        const auto* picker = test::child<QComboBox>(form, "categoryPicker");
        for (int i = 0; i < picker->count(); ++i)
            rows << picker->itemText(i);
        return rows;
    }

    test::TempStore store;
    // Members are built in declaration order, so the store exists before the figures read it. The
    // form is destroyed before both.
    LedgerFigures figures{*store};
    std::unique_ptr<QuickAddForm> form;
    QList<int> scheduledMs;
    std::vector<std::function<void()>> scheduled;
};

TEST_F(QuickAddTest, FreshFormDefaults)
{
    EXPECT_EQ(shownType(), TxType::Expense);
    // The expected text is zero in the current locale with two decimals, so the check holds under
    // any locale.
    EXPECT_EQ(test::child<MoneyField>(form, "amountField")->text(), QLocale().toString(0.0, 'f', 2));
    EXPECT_EQ(test::child<QLineEdit>(form, "payeeField")->placeholderText(), QStringLiteral("Merchant"));
    EXPECT_TRUE(shownPayee().isEmpty());
    EXPECT_EQ(shownCategory(), QStringLiteral("Groceries"));
    EXPECT_FALSE(showsAdded());
    // At zero the add button is disabled.
    EXPECT_FALSE(test::child<QPushButton>(form, "addButton")->isEnabled());
    EXPECT_EQ(form->width(), 260);
    EXPECT_TRUE(test::child<QLabel>(form, "netWorth")->text().startsWith(QStringLiteral("Net worth: ")));
}

TEST_F(QuickAddTest, SwitchingTypeRetitlesAndResetsTheCategory)
{
    form->setCategory(QStringLiteral("Transport"));
    // The Transport choice is dropped: Income brings its own first category, Salary.
    form->setType(TxType::Income);
    EXPECT_EQ(test::child<QLineEdit>(form, "payeeField")->placeholderText(), QStringLiteral("Payer"));
    EXPECT_EQ(shownCategory(), QStringLiteral("Salary"));
    EXPECT_EQ(pickerRows().first(), QStringLiteral("Salary"));
    form->setType(TxType::Expense);
    EXPECT_EQ(shownCategory(), QStringLiteral("Groceries"));
    EXPECT_EQ(test::child<QLineEdit>(form, "payeeField")->placeholderText(), QStringLiteral("Merchant"));
}

TEST_F(QuickAddTest, AddAppliesRulesToExpensesResetsAndShowsAddedForOneAndAHalfSeconds)
{
    // The rule moves expenses whose payee contains "uber" to Transport. The base currency becomes
    // the currency of new transactions.
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) {
        CategoryRule rule;
        rule.contains = QStringLiteral("uber");
        rule.field = QStringLiteral("payee");
        rule.category = QStringLiteral("Transport");
        rule.enabled = true;
        d.rules.append(rule);
        d.settings.baseCurrency = QStringLiteral("GHS");
    });
    const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
    // Fixes the current time for this scope, so the added date can be compared exactly.
    ScopedClock clock(now);

    form->setAmount(12.5);
    // Any non-zero amount enables the button, even with no payee.
    EXPECT_TRUE(test::child<QPushButton>(form, "addButton")->isEnabled());
    form->setPayee(QStringLiteral(" Uber trip "));
    test::child<QPushButton>(form, "addButton")->click();

    ASSERT_EQ(store->data().transactions.size(), 1);
    const Transaction added = store->data().transactions.first();
    EXPECT_EQ(added.category, QStringLiteral("Transport"));
    // " Uber trip " still matched "uber", so matching ignores case and spaces. The payee is stored
    // untrimmed.
    EXPECT_EQ(added.payee, QStringLiteral(" Uber trip "));
    EXPECT_EQ(added.amount, 12.5);
    EXPECT_EQ(added.currency, QStringLiteral("GHS"));
    EXPECT_EQ(added.type, TxType::Expense);
    EXPECT_EQ(added.date, now);
    // With no wallet chosen, the transaction has no account.
    EXPECT_FALSE(added.accountID);

    EXPECT_EQ(test::child<MoneyField>(form, "amountField")->value(), 0.0);
    EXPECT_TRUE(shownPayee().isEmpty());
    EXPECT_EQ(shownType(), TxType::Expense);
    EXPECT_EQ(shownCategory(), QStringLiteral("Groceries"));
    EXPECT_FALSE(test::child<QPushButton>(form, "addButton")->isEnabled());
    EXPECT_TRUE(showsAdded());
    // Each add schedules one clearing of the note after 1500 ms.
    EXPECT_EQ(scheduledMs, QList<int>({1500}));

    // An income is never changed by rules; a second add schedules its own clearing.
    form->setType(TxType::Income);
    form->setAmount(100);
    form->setPayee(QStringLiteral("Uber payout"));
    form->add();
    EXPECT_EQ(store->data().transactions.size(), 2);
    bool sawIncome = false;
    // The income keeps the type's default category, Salary, even though its payee contains "Uber".
    for (const Transaction& tx : store->data().transactions)
        if (tx.type == TxType::Income) {
            sawIncome = true;
            EXPECT_EQ(tx.category, QStringLiteral("Salary"));
        }
    EXPECT_TRUE(sawIncome);
    EXPECT_EQ(scheduledMs, QList<int>({1500, 1500}));

    // The first timer hides the note.
    scheduled.front()();
    EXPECT_FALSE(showsAdded());
}

TEST_F(QuickAddTest, ZeroAmountCannotBeAddedAndAllHiddenCategoriesGiveOther)
{
    // At amount zero, add stores nothing.
    form->add();
    EXPECT_TRUE(store->data().transactions.isEmpty());

    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.hiddenDefaultCategories = Categories::defaultExpense(); });
    // Called explicitly after the settings edit, so the test does not depend on the form reacting
    // to settings.
    form->resetCategoryToDefault();
    EXPECT_EQ(test::child<QComboBox>(form, "categoryPicker")->count(), 0);
    form->setAmount(3);
    form->add();
    ASSERT_EQ(store->data().transactions.size(), 1);
    // With no visible category left, the picker is empty and the transaction gets "Other".
    EXPECT_EQ(store->data().transactions.first().category, QStringLiteral("Other"));
}

TEST_F(QuickAddTest, LockedFormAddsNothing)
{
    bool locked = true;
    // The check is read at each add, so the same form adds once it turns false.
    form->setLockedCheck([&] { return locked; });
    form->setAmount(5);
    form->add();
    EXPECT_TRUE(store->data().transactions.isEmpty());
    locked = false;
    form->add();
    EXPECT_EQ(store->data().transactions.size(), 1);
}

TEST_F(QuickAddTest, NetWorthCaptionFollowsTheStoreInTheBaseCurrency)
{
    store->edit(DocumentChange::Accounts | DocumentChange::Settings, [](AppData& d) {
        Account wallet;
        wallet.name = QStringLiteral("Cash");
        wallet.openingBalance = 250;
        wallet.currency = QStringLiteral("EUR");
        d.accounts.append(wallet);
        d.settings.baseCurrency = QStringLiteral("EUR");
    });
    EXPECT_EQ(test::child<QLabel>(form, "netWorth")->text(),
              QStringLiteral("Net worth: ") + money::format(250, QStringLiteral("€")));
    form->setAmount(40);
    // The net worth stays at 250.
    form->add(); // no wallet: the net worth does not move
    EXPECT_EQ(test::child<QLabel>(form, "netWorth")->text(),
              QStringLiteral("Net worth: ") + money::format(250, QStringLiteral("€")));
    store->edit(DocumentChange::Accounts, [](AppData& d) { d.accounts.first().openingBalance = -12.5; });
    // The minus sign comes before the currency symbol.
    EXPECT_EQ(test::child<QLabel>(form, "netWorth")->text(), QStringLiteral("Net worth: -€12.50"));
}

// The net worth the open form shows after each change comes from the figures the window keeps,
// which follow the change by the months it touched: worked out from the document it was a pass over
// every transaction per save, which grew with the ledger.
TEST_F(QuickAddTest, TheOpenFormFollowsEachChangeThroughTheKeptFigures)
{
    const Account wallet = cashWithAYearOfShopping();
    // Setting up the wallet summed at least the twelve months of 2025.
    const int summed = figures.monthsComputed();
    ASSERT_GE(summed, 12) << "the open form reads the kept figures";
    Transaction bread = expense(QStringLiteral("Bakery"), 2.5);
    bread.accountID = wallet.id;
    // The bread carries the helper's March 2026 date, a month not yet summed. The counter
    // therefore rises by exactly one, and the caption shows 100 - 12 - 2.5 = 85.5.
    store->add(bread);
    EXPECT_EQ(figures.monthsComputed(), summed + 1) << "only the month the change touched is summed again";
    EXPECT_EQ(test::child<QLabel>(form, "netWorth")->text(),
              QStringLiteral("Net worth: ") +
                  money::format(100 - 12 - 2.5, Currencies::symbol(store->data().settings.baseCurrency)));
}

// Another device's edits spread over a year come in as one change: the figures are summed anew on a
// worker, and the open form keeps the net worth it showed until they are in rather than summing
// every month itself on the GUI thread; then it shows the new one.
TEST_F(QuickAddTest, TheOpenFormWaitsForFiguresSummedOnAWorker)
{
    cashWithAYearOfShopping();
    const QString symbol = Currencies::symbol(store->data().settings.baseCurrency);
    const QString before = QStringLiteral("Net worth: ") + money::format(100 - 12, symbol);
    ASSERT_EQ(test::child<QLabel>(form, "netWorth")->text(), before);
    const int summed = figures.monthsComputed();

    // Every amount rises by 1 and every id is reported as changed. The twelve months change in one
    // edit, which the figures rebuild on a worker.
    store->editTracked([](AppData& d) -> std::optional<DocumentChange> {
        QSet<QUuid> ids;
        d.transactions.changeEach([&](Transaction& t) {
            t.amount += 1;
            ids.insert(t.id);
        });
        return DocumentChange::transactions({}, {}, std::move(ids));
    });
    ASSERT_TRUE(figures.isRebuilding());
    EXPECT_EQ(figures.monthsComputed(), summed) << "the form summed the months the worker sums";
    // Right after the edit, the counter has not moved and the caption still shows 88.
    EXPECT_EQ(test::child<QLabel>(form, "netWorth")->text(), before);

    // Each expense is now 2, so the balance is 100 - 24 = 76.
    const QString after = QStringLiteral("Net worth: ") + money::format(100 - 24, symbol);
    EXPECT_TRUE(test::waitUntil([&] { return test::child<QLabel>(form, "netWorth")->text() == after; }))
        << test::child<QLabel>(form, "netWorth")->text().toStdString();
    EXPECT_FALSE(figures.isRebuilding());
}

TEST(QuickAddPopup, HasTheTraySizeAndTheSameStore)
{
    test::TempStore store;
    QuickAddPopup popup(*store);
    // The popup is 280x340, and its form writes into the store it was given.
    EXPECT_EQ(popup.size(), QSize(280, 340));
    popup.form()->setAmount(7);
    popup.form()->add();
    EXPECT_EQ(store->data().transactions.size(), 1);
}

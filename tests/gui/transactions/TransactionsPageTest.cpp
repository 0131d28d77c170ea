/*
 * Tests for the transactions page. Each test fills a temporary store through store->edit, builds a
 * TransactionsPage on it, and reads the result back through the test helpers: ledgerModel,
 * ledgerNet, ledgerEmptyHint, and child lookups by object name. The fixture pins the clock, so day
 * labels such as "Today" and "Yesterday" stay the same on every run. The helpers flatten the
 * model's rows into header and transaction entries so that the expected grouping can be compared
 * item by item.
 */
#include "ChildByName.h"
#include "LedgerRows.h"
#include "OpenSheet.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// The Unicode minus sign that day-header nets use for negative amounts. The bar's net uses a plain
// hyphen-minus instead, as checked after the grouping test.
const QString kLedgerMinus(QChar(0x2212));

// The clock member is declared before the store, so the pinned time is already in force when the
// store and any page are built.
class TransactionsPageTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;

    // One ledger row reduced to what the tests compare. A header row carries its day label and its
    // signed day net. A transaction row carries its payee and an empty net.
    struct Row
    {
        bool header;
        QString text; // day label or payee
        QString net;
    };

    // Walks the model rows in view order. IsHeaderRole decides which roles to read. For every
    // non-header row it dereferences transactionAt(r), so that call must give a transaction there.
    static QList<Row> rows(const LedgerModel& model)
    {
        QList<Row> out;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex i = model.index(r);
            const bool header = i.data(LedgerModel::IsHeaderRole).toBool();
            out.append({header, header ? i.data(LedgerModel::DayLabelRole).toString() : model.transactionAt(r)->payee,
                        header ? i.data(LedgerModel::DayNetTextRole).toString() : QString()});
        }
        return out;
    }

    // Finds a filter combo box on the page by its object name.
    static QComboBox* picker(TransactionsPage& view, const char* name)
    {
        return test::child<QComboBox>(view, QString::fromLatin1(name));
    }
};

} // namespace

// On an empty ledger, the first-use hint is shown, the bar reads $0.00, and only the type filter
// is visible. Tag and wallet filters appear only when tags or wallets exist, as the filter-bar
// test shows.
TEST_F(TransactionsPageTest, EmptyLedgerShowsItsHintAndOnlyTheAlwaysPresentPickers)
{
    TransactionsPage view(*store);
    EXPECT_TRUE((test::ledgerEmptyHint(view) != nullptr));
    EXPECT_EQ(test::child<EmptyHint>(view, "ledgerEmpty")->text(), TransactionsPage::emptyLedgerText());
    EXPECT_TRUE(test::child<EmptyHint>(view, "ledgerEmpty")
                    ->text()
                    .startsWith(QStringLiteral("No transactions yet.\nClick + to add one")));
    // A zero net still counts as positive.
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: $0.00"));
    EXPECT_TRUE(test::ledgerNetIsPositive(view));

    QComboBox* category = picker(view, "categoryFilter");
    EXPECT_EQ(category->itemText(0), QStringLiteral("All"));
    // The "All" entry also carries "All" as its item data, not only as its text.
    EXPECT_EQ(category->itemData(0).toString(), QStringLiteral("All"));
    EXPECT_EQ(picker(view, "typeFilter")->itemText(0), QStringLiteral("All"));
    // The category list already offers these names while the ledger holds no transactions.
    EXPECT_GE(category->findText(QStringLiteral("Groceries")), 0);
    EXPECT_GE(category->findText(QStringLiteral("Salary")), 0);
    EXPECT_TRUE(picker(view, "typeFilter")->isVisibleTo(&view));
    EXPECT_FALSE(picker(view, "tagFilter")->isVisibleTo(&view));
    EXPECT_FALSE(picker(view, "walletFilter")->isVisibleTo(&view));
    // The period chip stays hidden until a drilldown sets a period.
    EXPECT_FALSE(test::child<Chip>(view, "periodChip")->isVisibleTo(&view));
}

// Worked numbers for the day headers. On Today, Bonus is 25 EUR × 1.1 = $27.50, minus Coffee's
// $10, giving +$17.50. Yesterday holds only a transfer, which adds nothing, giving +$0.00. On Mar
// 2, Pay $100 minus Rent $900 gives −$800. Old, from 2025, is stored before Rent but comes last
// because days run newest first.
TEST_F(TransactionsPageTest, DayGroupsAreNewestFirstWithLabelsAndSignedNets)
{
    store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [](AppData& d) {
        d.fxRates.insert(QStringLiteral("EUR"), 1.1);
        Transaction bonus = tx(QStringLiteral("Bonus"), 25, TxType::Income, utc(2026, 3, 5, 8));
        bonus.currency = QStringLiteral("EUR");
        // Stored order is kept inside a day, even when it is not by time.
        d.transactions = {tx(QStringLiteral("Coffee"), 10, TxType::Expense, utc(2026, 3, 5, 7)),
                          bonus,
                          tx(QStringLiteral("Move"), 40, TxType::Transfer, utc(2026, 3, 4, 9)),
                          tx(QStringLiteral("Old"), 3, TxType::Expense, utc(2025, 3, 3, 9)),
                          tx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 3, 2, 9)),
                          tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 2, 10))};
    });
    TransactionsPage view(*store);
    const QList<Row> got = rows(*test::ledgerModel(view));
    // Dates in the current year get a full weekday and no year. Dates in an earlier year get a
    // short weekday and the year.
    const QList<Row> expected = {
        {true, QStringLiteral("Today"), QStringLiteral("+$17.50")},
        {false, QStringLiteral("Coffee"), {}},
        {false, QStringLiteral("Bonus"), {}},
        {true, QStringLiteral("Yesterday"), QStringLiteral("+$0.00")},
        {false, QStringLiteral("Move"), {}},
        {true, QStringLiteral("Monday, Mar 2"), kLedgerMinus + QStringLiteral("$800.00")},
        {false, QStringLiteral("Rent"), {}},
        {false, QStringLiteral("Pay"), {}},
        {true, QStringLiteral("Mon, Mar 3, 2025"), kLedgerMinus + QStringLiteral("$3.00")},
        {false, QStringLiteral("Old"), {}},
    };
    // The size is asserted first so that indexing both lists below stays in range.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].header, expected[i].header) << i;
        EXPECT_EQ(got[i].text, expected[i].text) << i;
        EXPECT_EQ(got[i].net, expected[i].net) << i;
    }
    // The bar's net uses the store's money text: a leading hyphen-minus when negative.
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: -$785.50"));
    EXPECT_FALSE(test::ledgerNetIsPositive(view));
    // A negative total turns the net label to the theme's negative colour.
    EXPECT_EQ(test::child<QLabel>(view, "netLabel")->palette().color(QPalette::WindowText), Theme::negative());
    // Headers cannot be selected; transactions can.
    EXPECT_FALSE(test::ledgerModel(view)->flags(test::ledgerModel(view)->index(0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(test::ledgerModel(view)->flags(test::ledgerModel(view)->index(1)) & Qt::ItemIsSelectable);
}

TEST_F(TransactionsPageTest, FilterBarControlsNarrowTheList)
{
    // The same id goes on the account and on the tagged transaction, so choosing "Checking" in the
    // wallet filter matches Cafe Nero.
    const QUuid wallet = QUuid::createUuid();
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [&](AppData& d) {
        Account account;
        account.id = wallet;
        account.name = QStringLiteral("Checking");
        d.accounts = {account};
        Transaction tagged =
            tx(QStringLiteral("Cafe Nero"), 4, TxType::Expense, utc(2026, 3, 4), QStringLiteral("Dining"));
        tagged.tags = {QStringLiteral("coffee-run")};
        tagged.accountID = wallet;
        d.transactions = {tagged,
                          tx(QStringLiteral("Acme"), 50, TxType::Income, utc(2026, 3, 3), QStringLiteral("Salary")),
                          tx(QStringLiteral("Market"), 12, TxType::Expense, utc(2026, 3, 2))};
    });
    TransactionsPage view(*store);
    // Collects payees only. Header rows give null from transactionAt, which is why three
    // transactions over three days count as 3.
    auto listed = [&] {
        QStringList payees;
        for (int r = 0; r < test::ledgerModel(view)->rowCount(); ++r) {
            if (const Transaction* t = test::ledgerModel(view)->transactionAt(r))
                payees.append(t->payee);
        }
        return payees;
    };
    ASSERT_EQ(listed().size(), 3);
    // With an account and a tag in the data, the wallet and tag filters now show.
    EXPECT_TRUE(picker(view, "walletFilter")->isVisibleTo(&view));
    QComboBox* tags = picker(view, "tagFilter");
    ASSERT_TRUE(tags->isVisibleTo(&view));
    // Tags are listed with a leading '#' after the "All tags" entry.
    EXPECT_EQ(tags->itemText(0), QStringLiteral("All tags"));
    EXPECT_EQ(tags->itemText(1), QStringLiteral("#coffee-run"));

    // Selects an entry by its displayed text. An ASSERT here returns only from the lambda, so the
    // test goes on to report the next expectation.
    auto choose = [&](const char* name, const QString& text) {
        QComboBox* box = picker(view, name);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
    };
    choose("categoryFilter", QStringLiteral("Dining"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Cafe Nero")});
    // Each filter is reset to its "All" entry before the next is tried, so only one control
    // narrows the list at a time.
    choose("categoryFilter", QStringLiteral("All"));
    choose("walletFilter", QStringLiteral("Checking"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Cafe Nero")});
    choose("walletFilter", QStringLiteral("All wallets"));
    choose("tagFilter", QStringLiteral("#coffee-run"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Cafe Nero")});
    choose("tagFilter", QStringLiteral("All tags"));
    choose("typeFilter", QStringLiteral("Income"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Acme")});
    // The bar's net sums only the listed rows: Acme's +$50.
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: $50.00"));
    choose("typeFilter", QStringLiteral("All"));

    auto* search = test::child<QLineEdit>(view, "ledgerSearch");
    // "MAR" matches Market even though the letter case differs.
    test::typeInto(search, QStringLiteral("MAR"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Market")});
    search->clear();
    test::typeInto(search, QStringLiteral("zzz"));
    // When nothing matches, the hint shows noMatchText instead of the empty-ledger text, and the
    // net falls to $0.00.
    EXPECT_TRUE((test::ledgerEmptyHint(view) != nullptr));
    EXPECT_EQ(test::child<EmptyHint>(view, "ledgerEmpty")->text(), TransactionsPage::noMatchText());
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: $0.00"));
}

TEST_F(TransactionsPageTest, DrilldownSetsFiltersOnceAndTheChipClearsOnlyThePeriod)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 1, 0, 0)),
                          tx(QStringLiteral("Feb pay"), 90, TxType::Income, utc(2026, 2, 27)),
                          tx(QStringLiteral("Shop"), 5, TxType::Expense, utc(2026, 3, 3))};
    });
    TransactionsPage view(*store);
    // Search, category, tag and account are all set so that the test can check that a drilldown
    // replaces the whole filter.
    LedgerFilter busy;
    busy.search = QStringLiteral("x");
    busy.category = QStringLiteral("Dining");
    busy.tag = QStringLiteral("t");
    busy.account = QUuid::createUuid();
    view.setFilter(busy);

    // The page consumes the drilldown as soon as it is set, which is why navigation holds none
    // afterwards.
    store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("Income"), utc(2026, 3, 1, 0, 0),
                                                   utc(2026, 4, 1, 0, 0), QStringLiteral("March 2026")});
    EXPECT_FALSE(store->navigation().txDrilldown().has_value());
    LedgerFilter expected;
    expected.type = QStringLiteral("Income");
    expected.start = utc(2026, 3, 1, 0, 0);
    expected.end = utc(2026, 4, 1, 0, 0);
    expected.periodLabel = QStringLiteral("March 2026");
    // Only the type and period fields survive. Search, category, tag and account are all cleared.
    EXPECT_EQ(view.filter(), expected);
    // Only Pay matches, since the start time is inclusive. Feb pay falls before the start, and
    // Shop is an expense.
    EXPECT_EQ(test::ledgerModel(view)->filteredCount(), 1);
    auto* chip = test::child<Chip>(view, "periodChip");
    ASSERT_TRUE(chip->isVisibleTo(&view));
    // The chip's tooltip names the drilldown's period label.
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Clear the March 2026 period filter"));
    EXPECT_EQ(test::child<QLineEdit>(view, "ledgerSearch")->text(), QString());

    test::child<QToolButton>(chip, "chipRemove")->click();
    EXPECT_FALSE(chip->isVisibleTo(&view));
    EXPECT_EQ(view.filter().type, QStringLiteral("Income"));
    // Removing the chip clears the period fields but keeps the type. Both income rows (Pay and Feb
    // pay) then count, giving 2.
    EXPECT_FALSE(view.filter().start || view.filter().end || view.filter().periodLabel);
    EXPECT_EQ(test::ledgerModel(view)->filteredCount(), 2);
}

// A drilldown set before the page exists is applied by the constructor and then cleared from
// navigation.
TEST_F(TransactionsPageTest, APendingDrilldownIsAppliedWhenThePageIsBuilt)
{
    store->navigation().setTxDrilldown(
        TxDrilldown{QStringLiteral("Expense"), utc(2026, 3, 1, 0, 0), utc(2026, 4, 1, 0, 0), QStringLiteral("March")});
    TransactionsPage view(*store);
    EXPECT_EQ(view.filter().type, QStringLiteral("Expense"));
    EXPECT_EQ(view.filter().periodLabel, QStringLiteral("March"));
    EXPECT_FALSE(store->navigation().txDrilldown().has_value());
}

TEST_F(TransactionsPageTest, HiddenRowsStaySelectedAndDataChangesShowAtOnce)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Alpha"), 1, TxType::Expense, utc(2026, 3, 4)),
                          tx(QStringLiteral("Beta"), 2, TxType::Expense, utc(2026, 3, 4))};
    });
    TransactionsPage view(*store);
    const QUuid alpha = store->data().transactions.at(0).id;
    const int row = test::ledgerRowOf(view, alpha);
    // The row is looked up by transaction id because headers shift the row numbers.
    test::ledgerList(view)->selectionModel()->select(test::ledgerModel(view)->index(row), QItemSelectionModel::Select);
    EXPECT_EQ(test::ledgerSelection(view), QSet<QUuid>{alpha});

    LedgerFilter f;
    f.search = QStringLiteral("Beta");
    view.setFilter(f);
    // Alpha is hidden by the Beta search, yet it is still reported as selected, so the selection
    // is held by transaction id rather than by visible rows.
    EXPECT_EQ(test::ledgerSelection(view), QSet<QUuid>{alpha});
    view.setFilter(LedgerFilter{});
    // The row is looked up again after the filter is cleared, because the rows were rebuilt.
    EXPECT_TRUE(test::ledgerList(view)->selectionModel()->isSelected(
        test::ledgerModel(view)->index(test::ledgerRowOf(view, alpha))));

    // No call on the page follows this edit, so the page must react to the store's change on its
    // own.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions.append(tx(QStringLiteral("Gamma"), 3, TxType::Income, utc(2026, 3, 5)));
    });
    EXPECT_NE(test::ledgerRowOf(view, store->data().transactions.last().id), -1);
    // −1 − 2 + 3 = 0.
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: $0.00"));
}

TEST_F(TransactionsPageTest, AddAndDoubleClickOpenTheEditor)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Alpha"), 1, TxType::Expense, utc(2026, 3, 4))};
    });
    TransactionsPage view(*store);
    test::child<QPushButton>(view, "addTransactionButton")->click();
    TransactionEditorSheet* editor = test::openSheet<TransactionEditorSheet>(view, "transactionEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), QStringLiteral("Add Transaction"));
    // A new transaction starts at amount 0 in category "Other".
    EXPECT_EQ(editor->transaction().amount, 0);
    EXPECT_EQ(editor->transaction().category, QStringLiteral("Other"));
    editor->reject();
    // Flushing DeferredDelete events runs pending deleteLater calls, so a sheet closed by reject
    // is gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(test::openSheet<TransactionEditorSheet>(view, "transactionEditor"), nullptr);

    // Row 0 is the day header, so row 1 is Alpha.
    emit test::ledgerList(view)->doubleClicked(test::ledgerModel(view)->index(1));
    ASSERT_NE(test::openSheet<TransactionEditorSheet>(view, "transactionEditor"), nullptr);
    EXPECT_EQ(test::openSheet<TransactionEditorSheet>(view, "transactionEditor")->heading(),
              QStringLiteral("Edit Transaction"));
    EXPECT_EQ(test::openSheet<TransactionEditorSheet>(view, "transactionEditor")->transaction(),
              store->data().transactions.at(0));
    test::openSheet<TransactionEditorSheet>(view, "transactionEditor")->reject();
}

TEST_F(TransactionsPageTest, AFilterSetWhileTheDocumentChangesGroupsTheNewList)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Alpha"), 1, TxType::Expense, utc(2026, 3, 4))};
    });
    // Connected before the page's own handler, so it runs first, as another page's slot would.
    TransactionsPage* page = nullptr;
    QList<int> groupSizes;
    // The connection lives as long as this context object, so the lambda that captures the test's
    // locals is not called once the test is over.
    QObject context;
    QObject::connect(&store.store(), &AppStore::documentChanged, &context, [&] {
        // The page pointer is null until the page is built, so the slot does nothing before then.
        if (!page)
            return;
        // A filter other than the current one, so the rows are rebuilt here.
        LedgerFilter f;
        // The filter is toggled between Expense and All, so it always differs from the current
        // filter and the rows are rebuilt.
        f.type = page->filter().type == QStringLiteral("Expense") ? QStringLiteral("All") : QStringLiteral("Expense");
        page->setFilter(f);
        // The group sizes are recorded inside this slot, before the page's own document handler
        // has run.
        groupSizes.append(test::ledgerGroupSizes(*test::ledgerModel(*page)));
    });
    TransactionsPage view(*store);
    page = &view;

    // 3 days × 40 expenses give three groups of 40. That count comes only from the new list, not
    // from the old single Alpha row.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        QList<Transaction> list;
        for (int day = 1; day <= 3; ++day) {
            for (int i = 0; i < 40; ++i)
                list.append(tx(QStringLiteral("N"), 1, TxType::Expense, utc(2026, 2, day, 9)));
        }
        d.transactions = list;
    });
    EXPECT_EQ(groupSizes, (QList<int>{40, 40, 40}));

    // Same length, other dates: the days still follow the document.
    groupSizes.clear();
    // The same 120 rows, all moved to one day, must form one group of 120.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        for (int i = 0; i < d.transactions.size(); ++i)
            d.transactions[i].date = utc(2026, 1, 10, 9);
    });
    EXPECT_EQ(groupSizes, QList<int>{120});
}

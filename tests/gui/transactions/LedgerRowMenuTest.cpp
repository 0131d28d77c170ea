// A ledger row's menu left open while the transaction goes (another window, a sync): its items leave
// everything else as it was, the last delete's Undo included. And a row deleted from its menu hands
// the keyboard to its neighbour.
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "OpenSheet.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"

#include <QListView>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

struct StaleRowCase
{
    const char* name;
    const char* action;
};

class LedgerStaleRowMenu : public ::testing::TestWithParam<StaleRowCase>
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
};

// Three transactions on three days: "Cafe", "Market", "Rent", newest first.
void storeThreeDays(AppStore& store)
{
    store.edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Cafe"), 4.5, TxType::Expense, utc(2026, 3, 4)),
                          tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2)),
                          tx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 2, 27))};
    });
}

// The row on screen that shows `payee`.
QModelIndex shownRowOf(const QListView* list, const QString& payee)
{
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex i = list->model()->index(r, 0);
        if (list->visualRect(i).isValid() && i.data().toString().contains(payee))
            return i;
    }
    return {};
}

QStringList payees(AppStore& store)
{
    QStringList out;
    for (const Transaction& t : store.data().transactions)
        out.append(t.payee);
    return out;
}

} // namespace

TEST_P(LedgerStaleRowMenu, AnItemChosenAfterItsTransactionWentChangesNothing)
{
    storeThreeDays(*store);
    // An earlier delete the user may still undo.
    const QUuid rent = store->data().transactions.at(2).id;
    store->notices().deleteWithUndo({rent});
    ASSERT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));

    TransactionsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    QListView* list = test::ledgerList(view);
    const QModelIndex market = shownRowOf(list, QStringLiteral("Market"));
    ASSERT_TRUE(market.isValid());
    const QUuid marketId = store->data().transactions.at(1).id;

    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(market).center()); },
                             [&](QMenu* menu) {
                                 store->deleteTransactions({marketId});
                                 choose(menu, menuAction(menu, QString::fromLatin1(GetParam().action)), Pick::Mouse);
                             }));
    settle();
    EXPECT_EQ(payees(*store), QStringList{QStringLiteral("Cafe")});
    EXPECT_EQ(test::openSheet<TransactionEditorSheet>(view, "transactionEditor"), nullptr);
    EXPECT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));
    store->notices().undoDelete();
    EXPECT_EQ(payees(*store), (QStringList{QStringLiteral("Cafe"), QStringLiteral("Rent")}));
}

INSTANTIATE_TEST_SUITE_P(Items, LedgerStaleRowMenu,
                         ::testing::Values(StaleRowCase{"Edit", "rowEditAction"},
                                           StaleRowCase{"Duplicate", "rowDuplicateAction"},
                                           StaleRowCase{"Delete", "rowDeleteAction"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DeletedRowCase
{
    const char* name;
    const char* deleted;
    const char* neighbour; // the row the keyboard is on afterwards
};

class LedgerDeletedRowFocus : public ::testing::TestWithParam<DeletedRowCase>
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
};

const Transaction* currentTransaction(const QListView* list)
{
    const QModelIndex current = list->currentIndex();
    return current.isValid() ? static_cast<const LedgerModel*>(list->model())->transactionAt(current.row()) : nullptr;
}

} // namespace

// A row deleted from its menu by the keyboard hands the keyboard to its neighbour (the next
// transaction, or the one before at the end of the list): the next Menu key opens that row's menu,
// and its Delete deletes that row.
TEST_P(LedgerDeletedRowFocus, TheMenuKeyThenActsOnTheNeighbouringRow)
{
    const DeletedRowCase& c = GetParam();
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Cafe"), 4.5, TxType::Expense, utc(2026, 3, 4, 9)),
                          tx(QStringLiteral("Bakery"), 3, TxType::Expense, utc(2026, 3, 4, 8)),
                          tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2)),
                          tx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 2, 27))};
    });
    TransactionsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    QListView* list = test::ledgerList(view);
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && !(currentTransaction(list) && currentTransaction(list)->payee == c.deleted); ++i)
        keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(currentTransaction(list) && currentTransaction(list)->payee == c.deleted);

    const auto deleteFromMenu = [&] {
        return withOpenMenu([&] { keyClick(list, Qt::Key_Menu); },
                            [&](QMenu* menu) { choose(menu, menuAction(menu, "rowDeleteAction"), Pick::Keys); });
    };
    ASSERT_TRUE(deleteFromMenu());
    settle();
    EXPECT_FALSE(payees(*store).contains(QString::fromLatin1(c.deleted)));
    // The window's keyboard stays in the list (the offscreen platform gives the window its
    // activation back only when asked, unlike a desktop's).
    EXPECT_EQ(view.focusWidget(), list);
    ASSERT_TRUE(showActive(&view));
    ASSERT_NE(currentTransaction(list), nullptr) << "no row left for the keyboard";
    EXPECT_EQ(currentTransaction(list)->payee, QString::fromLatin1(c.neighbour));
    EXPECT_TRUE(test::ledgerSelection(view).isEmpty()) << "the neighbour is not selected by the deletion";

    ASSERT_TRUE(deleteFromMenu()) << "the Menu key opened no menu";
    EXPECT_FALSE(payees(*store).contains(QString::fromLatin1(c.neighbour)));
    EXPECT_EQ(payees(*store).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, LedgerDeletedRowFocus,
                         ::testing::Values(DeletedRowCase{"FirstOfItsDay", "Cafe", "Bakery"},
                                           DeletedRowCase{"LastOfItsDay", "Bakery", "Market"},
                                           DeletedRowCase{"AloneOnItsDay", "Market", "Rent"},
                                           DeletedRowCase{"LastOfTheList", "Rent", "Market"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct MovedRowCase
{
    const char* name;
    std::function<void(AppStore&)> change; // made while the menu on "Market" is open
};

class LedgerMovedRowMenu : public ::testing::TestWithParam<std::tuple<MovedRowCase, StaleRowCase>>
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
};

} // namespace

// A row's menu left open while the ledger moves under it (a transaction coming or going above or
// below its row) acts on the row's own transaction, never on the one that has come to stand where
// it stood.
TEST_P(LedgerMovedRowMenu, AnItemActsOnItsOwnTransaction)
{
    const MovedRowCase& moved = std::get<0>(GetParam());
    const StaleRowCase& item = std::get<1>(GetParam());
    storeThreeDays(*store);
    TransactionsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    QListView* list = test::ledgerList(view);
    const QModelIndex market = shownRowOf(list, QStringLiteral("Market"));
    ASSERT_TRUE(market.isValid());
    const auto othersThan = [](QStringList names) {
        names.removeAll(QStringLiteral("Market"));
        return names;
    };

    QStringList othersAfterTheMove;
    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(market).center()); },
                             [&](QMenu* menu) {
                                 moved.change(*store);
                                 othersAfterTheMove = othersThan(payees(*store));
                                 choose(menu, menuAction(menu, QString::fromLatin1(item.action)), Pick::Mouse);
                             }));
    settle();
    const QStringList now = payees(*store);
    const QByteArray chosen(item.name);
    EXPECT_EQ(now.count(QStringLiteral("Market")), chosen == "Delete" ? 0 : chosen == "Duplicate" ? 2 : 1);
    EXPECT_EQ(othersThan(now), othersAfterTheMove) << "another transaction was acted on";
    auto* editor = test::openSheet<TransactionEditorSheet>(view, "transactionEditor");
    if (chosen == "Edit") {
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->transaction().payee, QStringLiteral("Market"));
    } else {
        EXPECT_EQ(editor, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, LedgerMovedRowMenu,
    ::testing::Combine(
        ::testing::Values(MovedRowCase{"OneAddedAbove",
                                       [](AppStore& s) {
                                           s.add(tx(QStringLiteral("Kiosk"), 2, TxType::Expense, utc(2026, 3, 5, 9)));
                                       }},
                          MovedRowCase{"OneAboveGone",
                                       [](AppStore& s) { s.deleteTransactions({s.data().transactions.at(0).id}); }},
                          MovedRowCase{"OneAddedBelow",
                                       [](AppStore& s) {
                                           s.add(tx(QStringLiteral("Garage"), 60, TxType::Expense, utc(2026, 2, 20)));
                                       }}),
        ::testing::Values(StaleRowCase{"Edit", "rowEditAction"}, StaleRowCase{"Duplicate", "rowDuplicateAction"},
                          StaleRowCase{"Delete", "rowDeleteAction"})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::string(std::get<1>(info.param).name);
    });

// The ledger's selection under the pointer: plain and extending clicks, right-clicks, and ids of
// transactions that are gone.
#include "ChildByName.h"
#include "LedgerRows.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/transactions/UndoBanner.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// Each test starts from three expenses, Coffee today and Shop A and Shop B on the two days before,
// shown in a 900×600 page; the ids let tests find rows by transaction rather than by position.
class LedgerSelectionTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;
    QUuid coffee;
    QUuid shopA;
    QUuid shopB;
    std::unique_ptr<TransactionsPage> view;

    void SetUp() override
    {
        // The ids are read from this local list before the store receives it, so tests can name
        // rows without searching the store by payee.
        const QList<Transaction> list = {tx(QStringLiteral("Coffee"), 4, TxType::Expense, utc(2026, 3, 5, 9)),
                                         tx(QStringLiteral("Shop A"), 30, TxType::Expense, utc(2026, 3, 4)),
                                         tx(QStringLiteral("Shop B"), 12, TxType::Expense, utc(2026, 3, 3))};
        coffee = list[0].id;
        shopA = list[1].id;
        shopB = list[2].id;
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = list; });
        view = std::make_unique<TransactionsPage>(*store);
        view->resize(900, 600);
        view->show();
        // Lets pending events run once the page is shown, so rows have rectangles before the first
        // click.
        QCoreApplication::processEvents();
    }

    // A click as the pointer makes it: press and release on the row's middle.
    void click(const QUuid& id, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        // The row is found by id in the page's model; if a filter hides it, the index is invalid
        // and the ASSERT returns from this helper only, not from the calling test.
        QListView* list = test::ledgerList(*view);
        const QModelIndex index = test::ledgerModel(*view)->index(test::ledgerRowOf(*view, id));
        ASSERT_TRUE(index.isValid());
        // Scrolling first keeps the row's centre inside the viewport, so the press lands on that
        // row.
        list->scrollTo(index);
        const QPoint pos = list->visualRect(index).center();
        const QPoint global = list->viewport()->mapToGlobal(pos);
        // On the press the clicked button is both the cause and the one held; on the release
        // nothing is held any more, hence Qt::NoButton.
        QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, modifiers);
        QCoreApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(list->viewport(), &release);
    }

    void search(const QString& text)
    {
        test::child<QLineEdit>(view, "ledgerSearch")->setText(text);
        // The search filter is applied before the caller checks rows, selection or the count
        // label.
        QCoreApplication::processEvents();
    }

    QStringList payees()
    {
        QStringList out;
        for (const Transaction& t : store->data().transactions)
            out.append(t.payee);
        return out;
    }

    // Visibility is judged relative to the page, so the answer does not depend on whether the
    // window itself is on screen.
    bool barShown() const { return test::child<BulkBar>(view, "bulkBar")->isVisibleTo(view.get()); }
    QString countText() const { return test::child<QLabel>(view, "bulkCount")->text(); }

    // The bulk bar's buttons and picker, pressed as the bar shows them; while nothing is selected
    // the bar is hidden, and its signals arrive as they would from a bar shown a moment earlier.
    void bulkClick(const char* name) { test::child<QPushButton>(view, QString::fromLatin1(name))->click(); }
    void bulkRecategorize(const QString& category)
    {
        auto* picker = test::child<QComboBox>(view, "bulkRecategorize");
        // A category missing from the picker gives findText -1, which clears the picker's choice
        // instead of picking one.
        picker->setCurrentIndex(picker->findText(category));
    }
};

} // namespace

TEST_F(LedgerSelectionTest, APlainClickMakesTheClickedRowTheWholeSelection)
{
    struct Case
    {
        const char* gesture;
        Qt::KeyboardModifiers modifiers;
        // True for the extending gestures: Coffee, hidden by the search, stays selected beside
        // Shop A.
        bool keepsHidden;
    };
    const Case cases[] = {
        {"plain click", Qt::NoModifier, false},
        {"ctrl-click", Qt::ControlModifier, true},
        {"shift-click", Qt::ShiftModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        // Each case starts with an empty search and no selection, so earlier cases leave nothing
        // behind.
        search(QString());
        bulkClick("bulkClearSelection");
        click(coffee);
        ASSERT_EQ(test::ledgerSelection(*view), QSet<QUuid>{coffee});

        // The filter hides the selected row; it stays selected and counted.
        search(QStringLiteral("Shop"));
        EXPECT_EQ(countText(), QStringLiteral("1 selected"));

        click(shopA, Qt::LeftButton, c.modifiers);
        // For example, ctrl-click: Coffee was selected before the search hid it, so the result is
        // {Coffee, Shop A} and the label reads "2 selected"; a plain click leaves {Shop A} and "1
        // selected".
        const QSet<QUuid> expected = c.keepsHidden ? QSet<QUuid>{coffee, shopA} : QSet<QUuid>{shopA};
        EXPECT_EQ(test::ledgerSelection(*view), expected);
        EXPECT_EQ(countText(), c.keepsHidden ? QStringLiteral("2 selected") : QStringLiteral("1 selected"));
    }
}

TEST_F(LedgerSelectionTest, BulkDeleteAfterAPlainClickDeletesOnlyTheClickedRow)
{
    click(coffee);
    search(QStringLiteral("Shop"));
    // The plain click drops the hidden Coffee, so the bulk delete that follows removes Shop A
    // alone, leaving Coffee and Shop B.
    click(shopA);
    test::child<QPushButton>(test::child<BulkBar>(view, "bulkBar"), "bulkDelete")->click();
    EXPECT_EQ(payees(), (QStringList{QStringLiteral("Coffee"), QStringLiteral("Shop B")}));
    EXPECT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));
}

TEST_F(LedgerSelectionTest, ARightClickLeavesTheSelectionAlone)
{
    // A right-click on an unselected row does not select it, so the bulk bar stays hidden.
    click(shopA, Qt::RightButton);
    EXPECT_TRUE(test::ledgerSelection(*view).isEmpty());
    EXPECT_FALSE(barShown());

    click(coffee);
    click(shopB, Qt::RightButton);
    EXPECT_EQ(test::ledgerSelection(*view), QSet<QUuid>{coffee});
    // Both the page's set of ids and the list's own selection model must agree that only Coffee is
    // selected.
    EXPECT_TRUE(test::ledgerList(*view)->selectionModel()->isSelected(
        test::ledgerModel(*view)->index(test::ledgerRowOf(*view, coffee))));
    EXPECT_FALSE(test::ledgerList(*view)->selectionModel()->isSelected(
        test::ledgerModel(*view)->index(test::ledgerRowOf(*view, shopB))));
}

TEST_F(LedgerSelectionTest, ARowDeletedFromItsMenuLeavesTheSelectionAndItsUndoStaysReal)
{
    click(shopA);
    ASSERT_EQ(countText(), QStringLiteral("1 selected"));

    // Deleting through the row's menu also takes the deleted id out of the selection.
    ASSERT_TRUE(test::chooseRowItem(*view, shopA, "rowDeleteAction"));
    EXPECT_TRUE(test::ledgerSelection(*view).isEmpty());
    EXPECT_FALSE(barShown());
    EXPECT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));

    // A bulk delete of nothing neither reports nor replaces the banner of the real delete.
    bulkClick("bulkDelete");
    EXPECT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));
    // The banner's Undo still refers to the menu delete, bringing back all three rows in their
    // order.
    test::child<QPushButton>(test::child<UndoBanner>(view, "undoBanner"), "undoBannerUndo")->click();
    EXPECT_EQ(payees(), (QStringList{QStringLiteral("Coffee"), QStringLiteral("Shop A"), QStringLiteral("Shop B")}));
}

TEST_F(LedgerSelectionTest, TransactionsRemovedAnywhereLeaveTheSelection)
{
    view->setSelection({coffee, shopA});
    search(QStringLiteral("Shop")); // coffee is selected but hidden
    // Removed by another screen or the data file: both the shown and the hidden one.
    store->edit(DocumentChange::Transactions, [&](AppData& d) {
        // Coffee is hidden by the search and Shop A is shown; both leave the selection alike.
        d.transactions.removeIf([&](const Transaction& t) { return t.id == coffee || t.id == shopA; });
    });
    EXPECT_TRUE(test::ledgerSelection(*view).isEmpty());
    EXPECT_FALSE(barShown());

    // Nothing selected that still exists: a bulk action does nothing at all.
    const std::optional<QString> before = store->notices().undoBanner();
    bulkClick("bulkDelete");
    // Both bulk actions run with an empty selection and must leave the banner and the data
    // unchanged.
    bulkRecategorize(QStringLiteral("Dining"));
    EXPECT_EQ(store->notices().undoBanner(), before);
    EXPECT_EQ(payees(), QStringList{QStringLiteral("Shop B")});
    // Shop B is the only transaction left, so index 0 is it; it keeps its category despite the
    // recategorize to Dining.
    EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Groceries"));
}

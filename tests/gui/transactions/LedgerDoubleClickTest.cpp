// A double click on a ledger row edits that row, also when the row was not selected: the first
// click selects it and brings the bulk bar, and nothing under the pointer may move before the
// second click lands.
#include "ChildByName.h"
#include "LedgerRows.h"
#include "TestStore.h"
#include "UserDoubleClick.h"

#include "core/model/Clock.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

class LedgerDoubleClickTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;
    std::unique_ptr<TransactionsPage> view;

    void SetUp() override
    {
        // Forty transactions over three weeks, a few a day: more than the list shows at once.
        QList<Transaction> list;
        for (int i = 0; i < 40; ++i)
            list.append(tx(QStringLiteral("Payee %1").arg(i), 10 + i, TxType::Expense,
                           utc(2026, 3, 5, 14).addSecs(-qint64(i) * 11 * 3600)));
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = list; });
    }

    // The page as the section opens it: nothing selected.
    void openPage()
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view = std::make_unique<TransactionsPage>(*store);
        // The ledger's share of a 1000 × 640 window beside the sidebar.
        view->resize(780, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::setActiveWindow(view.get());
    }

    QListView* list() const { return test::ledgerList(*view); }

    TransactionEditorSheet* openEditor() const
    {
        for (auto* editor : view->findChildren<TransactionEditorSheet*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    void closeEditors()
    {
        for (auto* editor : view->findChildren<TransactionEditorSheet*>())
            editor->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The transaction rows whose whole rectangle shows in the list now, top to bottom.
    QList<int> wholeRowsShown() const
    {
        QList<int> rows;
        for (int row = 0; row < test::ledgerModel(*view)->rowCount(); ++row) {
            const QRect place = list()->visualRect(test::ledgerModel(*view)->index(row));
            if (!test::ledgerModel(*view)->isHeader(row) && list()->viewport()->rect().contains(place))
                rows.append(row);
        }
        return rows;
    }
};

} // namespace

TEST_F(LedgerDoubleClickTest, ADoubleClickOnAnUnselectedRowEditsThatRow)
{
    struct Place
    {
        const char* name;
        // Scrolls the list and picks a row and a point on it.
        std::function<std::pair<int, QPoint>()> pick;
    };
    const auto at = [&](int row, double fromTop) {
        const QRect place = list()->visualRect(test::ledgerModel(*view)->index(row));
        return std::make_pair(
            row, QPoint(place.left() + place.width() / 3, place.top() + int(fromTop * (place.height() - 1))));
    };
    const Place places[] = {
        {"the first row, in its middle",
         [&] {
             list()->scrollToTop();
             return at(wholeRowsShown().constFirst(), 0.5);
         }},
        {"a row scrolled to the list's top edge, near its top",
         [&] {
             list()->scrollTo(
                 test::ledgerModel(*view)->index(test::ledgerRowOf(*view, store->data().transactions.at(12).id)),
                 QAbstractItemView::PositionAtTop);
             return at(wholeRowsShown().constFirst(), 0.1);
         }},
        {"a middle row",
         [&] {
             list()->scrollToTop();
             const QList<int> rows = wholeRowsShown();
             return at(rows.at(rows.size() / 2), 0.5);
         }},
        {"the last whole row at the list's bottom edge, near its bottom",
         [&] {
             list()->scrollToTop();
             return at(wholeRowsShown().constLast(), 0.9);
         }},
        {"the ledger's last row, scrolled to the end",
         [&] {
             list()->scrollToBottom();
             return at(wholeRowsShown().constLast(), 0.5);
         }},
    };
    const TransactionList before = store->data().transactions;
    for (const test::DoubleClickWay& way : test::kDoubleClickWays) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + ", " + way.name);
            openPage();
            ASSERT_FALSE(test::child<BulkBar>(view, "bulkBar")->isVisible());
            const auto [row, point] = place.pick();
            const Transaction* target = test::ledgerModel(*view)->transactionAt(row);
            ASSERT_NE(target, nullptr);
            const QUuid id = target->id;

            test::userDoubleClick(list()->viewport(), point, way);

            TransactionEditorSheet* editor = openEditor();
            EXPECT_NE(editor, nullptr) << "no editor opened";
            if (editor) {
                EXPECT_EQ(editor->heading(), QStringLiteral("Edit Transaction"));
                EXPECT_EQ(editor->transaction().id, id);
            }
            EXPECT_EQ(test::ledgerSelection(*view), QSet<QUuid>{id});
            closeEditors();
            // Nothing else under the pointer took a click: no row deleted, recategorised or moved.
            EXPECT_EQ(store->data().transactions, before);
        }
    }
}

// Something from elsewhere moves the rows between the two clicks (a transaction arriving from
// another device lands above): the double click still edits the row its first click chose.
TEST_F(LedgerDoubleClickTest, ADoubleClickEditsTheRowItsFirstClickChoseWhenTheRowsMoveMeanwhile)
{
    for (const test::DoubleClickWay& way : test::kDoubleClickWays) {
        if (way.gapMs == 0)
            continue; // nothing can happen between QTest's two clicks
        SCOPED_TRACE(way.name);
        openPage();
        list()->scrollToTop();
        const int row = wholeRowsShown().at(2);
        const QUuid id = test::ledgerModel(*view)->transactionAt(row)->id;
        const QRect place = list()->visualRect(test::ledgerModel(*view)->index(row));
        const auto arrives = [&] {
            Transaction newest = tx(QStringLiteral("From the phone"), 3, TxType::Expense, utc(2026, 3, 5, 14, 30));
            store->add(newest);
        };

        test::userDoubleClick(list()->viewport(), place.center(), way, arrives);

        ASSERT_NE(list()->visualRect(test::ledgerModel(*view)->index(test::ledgerRowOf(*view, id))),
                  place); // it did move
        TransactionEditorSheet* editor = openEditor();
        ASSERT_NE(editor, nullptr) << "no editor opened";
        EXPECT_EQ(editor->transaction().id, id);
        EXPECT_EQ(test::ledgerSelection(*view), QSet<QUuid>{id});
        closeEditors();
        store->deleteTransactions({store->data().transactions.constFirst().id});
    }
}

// Recent activity keeps the rows of the transactions it still shows and moves them down below a new
// one: a screen reader lists them in the order shown, not the order they were made in.
#include "AccessibleOrder.h"
#include "ChildByName.h"
#include "DashboardFixture.h"

#include "gui/dashboard/ActivityCard.h"

#include <QApplication>

using namespace kv;
using namespace kv::test;

TEST_F(DashboardTest, RecentActivityIsReadInTheOrderShownAfterAnAdd)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        for (int i = 0; i < 4; ++i)
            d.transactions << makeTx(QStringLiteral("Shop %1").arg(i), 10 + i, TxType::Expense, utc(2026, 3, 18 - i));
    });
    auto view = makeView();
    view->show();
    auto* card = test::child<ActivityCard>(view, "activityCard");
    ASSERT_EQ(test::activityRows(*card).size(), 4);

    // Added elsewhere (the ledger, Quick Add): the newest comes first, the kept rows move down.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions.prepend(makeTx(QStringLiteral("Fresh"), 3, TxType::Income, utc(2026, 3, 20)));
    });
    QApplication::processEvents();

    QStringList shown;
    for (TransactionRowCompact* row : test::activityRows(*card))
        shown << row->accessibleName();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Fresh"))) << shown.first().toStdString();
    QStringList read;
    for (TransactionRowCompact* row :
         test::readingOrder<TransactionRowCompact>(test::child<QWidget>(view, "activityList")))
        read << row->accessibleName();
    EXPECT_EQ(read, shown);
}

// The ledger's rows give the kit's pending tip: hovering a row's pending dot says the transaction is
// not reconciled; elsewhere on the row, on a cleared row or on a day's header no tip stays up.
#include "ChildByName.h"
#include "MenuDriving.h"
#include "ShownToolTip.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/TransactionRowPainter.h"

#include <QListView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

constexpr int kTipTimeout = 5000;

// True while a visible top-level widget carries the object name Qt gives its tooltip label, which
// is how the test tells whether any tip is still up.
bool tipShown()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return true;
    }
    return false;
}

} // namespace

TEST(LedgerPendingTip, ShowsOverThePendingDotOnly)
{
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
    // Both transactions fall on the same day, so the list shows one day header followed by two
    // rows.
    Transaction pending = tx(QStringLiteral("Corner shop"), 12, TxType::Expense, utc(2026, 3, 4, 10));
    pending.cleared = false;
    Transaction cleared = tx(QStringLiteral("Bakery"), 5, TxType::Expense, utc(2026, 3, 4, 9));
    cleared.cleared = true;
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {pending, cleared}; });

    TransactionsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    auto* list = test::child<QListView>(view, "ledgerList");
    ASSERT_NE(list, nullptr);
    const auto* model = qobject_cast<const LedgerModel*>(list->model());
    ASSERT_NE(model, nullptr);

    // Where each row's pending dot is drawn (a cleared row draws none there).
    QPoint header;
    QPoint pendingDot;
    QPoint pendingPayee;
    QPoint clearedDot;
    // A row with no transaction is the day's header; its centre is kept as the header hover point.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QRect rect = list->visualRect(model->index(r));
        const Transaction* t = model->transactionAt(r);
        if (!t) {
            header = rect.center();
            continue;
        }
        TransactionRowContent content = TransactionRowContent::make(*store, *t);
        // Forced on so pendingDotRect also gives, for the cleared row, the spot where a dot would
        // sit; hovering there must show nothing.
        content.pendingDot = true;
        const QPoint dot = TransactionRowPainter::pendingDotRect(rect, content).center().toPoint();
        if (t->payee == pending.payee) {
            pendingDot = dot;
            // A point a quarter of the way across the pending row, on the same row as the dot,
            // where the test expects no tip.
            pendingPayee = QPoint(rect.left() + rect.width() / 4, rect.center().y());
        } else {
            clearedDot = dot;
        }
    }
    // A null point would mean no row of that kind was found, so the hovers below would test
    // nothing.
    ASSERT_FALSE(header.isNull());
    ASSERT_FALSE(pendingDot.isNull());
    ASSERT_FALSE(clearedDot.isNull());

    struct Hover
    {
        const char* what;
        QPoint pos;
        bool tip;
    };
    // Tip and no-tip hovers alternate, so each no-tip check follows a shown tip and proves the tip
    // goes away.
    const Hover hovers[] = {
        {"the pending dot", pendingDot, true},           {"the pending row's payee", pendingPayee, false},
        {"the pending dot again", pendingDot, true},     {"the cleared row", clearedDot, false},
        {"the pending dot once more", pendingDot, true}, {"the day's header", header, false},
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE(h.what);
        if (h.tip) {
            EXPECT_EQ(shownToolTip(list->viewport(), h.pos), TransactionRowPainter::pendingTooltip());
        } else {
            shownToolTip(list->viewport(), h.pos);
            EXPECT_TRUE(QTest::qWaitFor([] { return !tipShown(); }, kTipTimeout));
        }
    }
    // Clears any tip still shown so it does not outlive the test.
    QToolTip::hideText();
}

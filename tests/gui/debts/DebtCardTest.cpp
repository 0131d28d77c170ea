/*
 * Checks DebtCard as set from a Debt and a fixed now: the texts it shows, its overdue flag, its
 * dimming when settled, its menu and the signals its actions send. Each test builds a card, calls
 * setDebt with kNow and reads the card's accessors. test::debt builds the Debt from a title, kind,
 * principal, list of payments and a settled flag.
 */
#include "ChildByName.h"
#include "DebtsTestUtil.h"

#include "gui/debts/DebtCard.h"
#include "gui/widgets/CalendarPickerField.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using test::debt;
using test::utc;

namespace {

// Afternoon on purpose: a due time at 9 the same day is already past, and the next day is not.
const QDateTime kNow = utc(2026, 6, 10, 15);

// Action texts in menu order with "--" for separators, so one list compare checks both order and
// where the separator falls.
QStringList menuTexts(DebtCard& card)
{
    QStringList out;
    for (QAction* a : card.menu()->actions())
        out << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
}

} // namespace

TEST(DebtCardTest, OpenDebtShowsRemainingOfPrincipalProgressAndRecordPayment)
{
    DebtCard card;
    // 1000 with one payment of 420 leaves 580, which is 42% repaid.
    Debt d = debt("Car loan", DebtKind::IOwe, 1000, {420});
    d.currency = QStringLiteral("EUR");
    card.setDebt(d, kNow);
    EXPECT_EQ(card.titleText(), QStringLiteral("Car loan"));
    EXPECT_EQ(card.remainingText(), QStringLiteral("\u20AC580.00"));
    EXPECT_EQ(card.principalText(), QStringLiteral("of \u20AC1,000.00"));
    EXPECT_EQ(card.planText(), QStringLiteral("42% repaid"));
    // No due date was set, so the due line is empty.
    EXPECT_EQ(card.dueText(), QString());
    EXPECT_EQ(card.paintOpacity(), 1.0);
    EXPECT_FALSE(test::child<QPushButton>(card, "recordPayment")->isHidden());
    EXPECT_EQ(menuTexts(card),
              QStringList({"Add payment", "Payment history\u2026", "Edit", "Mark settled", "--", "Delete"}));
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Car loan"));
    EXPECT_TRUE(card.accessibleDescription().contains(QStringLiteral("\u20AC580.00 of \u20AC1,000.00")));
    EXPECT_TRUE(card.accessibleDescription().contains(QStringLiteral("42% repaid")));
}

TEST(DebtCardTest, DueDateIsRedOnlyWhenPastAndUnsettled)
{
    struct Case
    {
        const char* what;
        QDateTime due;
        bool settled;
        bool overdue;
    };
    // The first row shows that overdue compares the moment, not the day; the last shows that a
    // settled debt is never red, however late.
    const QList<Case> cases = {
        {"earlier today", utc(2026, 6, 10, 9), false, true},
        {"tomorrow", utc(2026, 6, 11), false, false},
        {"past but settled", utc(2026, 1, 1), true, false},
    };
    for (const Case& c : cases) {
        DebtCard card;
        Debt d = debt("x", DebtKind::IOwe, 10, {}, c.settled);
        d.dueDate = c.due;
        card.setDebt(d, kNow);
        EXPECT_EQ(card.isOverdue(), c.overdue) << c.what;
        // The due text is the local date of the due moment, formatted as the date picker formats
        // it.
        EXPECT_EQ(card.dueText(), CalendarPickerField::formatDate(c.due.toLocalTime().date())) << c.what;
        EXPECT_EQ(card.accessibleDescription().contains(QStringLiteral("Overdue")), c.overdue) << c.what;
    }
}

TEST(DebtCardTest, SettledCardIsDimmedWithoutRecordPaymentAndOffersMarkUnsettled)
{
    DebtCard card;
    card.setDebt(debt("Loan", DebtKind::OwedToMe, 100, {20}, true), kNow);
    EXPECT_EQ(card.paintOpacity(), DebtCard::kSettledOpacity);
    EXPECT_TRUE(test::child<QPushButton>(card, "recordPayment")->isHidden());
    EXPECT_TRUE(menuTexts(card).contains(QStringLiteral("Mark unsettled")));
    EXPECT_EQ(card.planText(), QStringLiteral("20% collected"));
    EXPECT_TRUE(card.accessibleDescription().contains(QStringLiteral("Settled")));
    // No graphics effect dims it: the card paints its own opacity and keeps its painted shadow.
    EXPECT_EQ(card.graphicsEffect(), nullptr);

    // Paid off but not marked settled: only the flag decides.
    card.setDebt(debt("Loan", DebtKind::OwedToMe, 100, {100}, false), kNow);
    EXPECT_FALSE(test::child<QPushButton>(card, "recordPayment")->isHidden());
    EXPECT_TRUE(menuTexts(card).contains(QStringLiteral("Mark settled")));
}

TEST(DebtCardTest, PlanLineEmptyTitleAndNote)
{
    DebtCard card;
    // Principal 3000 at 250 a month is 12 payments; 750 paid is 3 of them. The empty title falls
    // back to the counterparty.
    Debt d = debt("", DebtKind::IOwe, 3000, {750});
    d.counterparty = QStringLiteral("Oru");
    d.isInstallment = true;
    d.installmentAmount = 250;
    d.interestNote = QStringLiteral("  ");
    card.setDebt(d, kNow);
    EXPECT_EQ(card.titleText(), QStringLiteral("Oru"));
    EXPECT_EQ(card.planText(), QStringLiteral("3 of 12 \u00B7 $250.00/monthly"));
    EXPECT_TRUE(card.accessibleDescription().contains(QStringLiteral("Hire purchase")));
    // A note of spaces is shown: it makes the card taller than the same card without one.
    const int withNote = card.heightForWidth(400);
    d.interestNote.clear();
    card.setDebt(d, kNow);
    EXPECT_LT(card.heightForWidth(400), withNote);
}

TEST(DebtCardTest, EveryActionReportsThroughItsSignal)
{
    DebtCard card;
    card.setDebt(debt("x", DebtKind::IOwe, 10), kNow);
    int pay = 0, history = 0, edit = 0, settle = 0, remove = 0;
    QObject::connect(&card, &DebtCard::payRequested, [&] { ++pay; });
    QObject::connect(&card, &DebtCard::historyRequested, [&] { ++history; });
    QObject::connect(&card, &DebtCard::editRequested, [&] { ++edit; });
    QObject::connect(&card, &DebtCard::settleRequested, [&] { ++settle; });
    QObject::connect(&card, &DebtCard::deleteRequested, [&] { ++remove; });
    const QList<QAction*> actions = card.menu()->actions();
    for (QAction* a : actions)
        a->trigger();
    test::child<QPushButton>(card, "recordPayment")->click();
    // Two, because the menu's "Add payment" and the recordPayment button both emit payRequested.
    EXPECT_EQ(pay, 2);
    EXPECT_EQ(history, 1);
    EXPECT_EQ(edit, 1);
    EXPECT_EQ(settle, 1);
    EXPECT_EQ(remove, 1);
}

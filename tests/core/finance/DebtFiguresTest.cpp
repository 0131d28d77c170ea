/*
 * Checks the debt figures shown on the debts screen and the edits that change debts, mostly with
 * tables of cases built from small helpers. Figures are read straight from an AppData or a Debt:
 * the two columns, converted totals, plan and progress lines, overdue state and payment history.
 * Each edit takes the document, a debt id and often a payment, and returns whether it wrote; when
 * it returns false, the document must equal a copy taken before. Settling follows a one-cent rule:
 * recording a payment that leaves at most 0.01 settles the debt, and editing or removing a payment
 * so that more remains reopens it.
 */
#include "FinanceTestUtil.h"

#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;
using kv::test::local;

namespace {

// A payment with a fixed default date of 1 March 2026 and no note, so usually only the amount
// varies.
DebtPayment pay(double amount, const QDateTime& date = local(2026, 3, 1), const QString& note = {})
{
    DebtPayment p;
    p.amount = amount;
    p.date = date;
    p.note = note;
    return p;
}

// Builds a debt whose counterparty is its title plus " Co", with one payment for each listed
// amount, in USD unless told otherwise.
Debt debt(const QString& title, DebtKind kind, double principal, QList<double> payments = {}, bool settled = false,
          const QString& currency = QStringLiteral("USD"))
{
    Debt d;
    d.title = title;
    d.counterparty = title + QStringLiteral(" Co");
    d.kind = kind;
    d.principal = principal;
    d.currency = currency;
    d.settled = settled;
    for (double amount : payments)
        d.payments.append(pay(amount));
    return d;
}

// Maps the positions returned by the column functions back to debt titles, so comparisons read as
// names.
QStringList titlesAt(const AppData& data, const QList<qsizetype>& positions)
{
    QStringList out;
    for (qsizetype i : positions)
        out << data.debts.at(i).title;
    return out;
}

} // namespace

TEST(DebtFiguresTest, ColumnsPutUnsettledFirstAndKeepStoredOrderWithinEachGroup)
{
    AppData data;
    data.debts = {debt("A", DebtKind::IOwe, 10, {}, true),
                  debt("B", DebtKind::OwedToMe, 10),
                  debt("C", DebtKind::IOwe, 10),
                  debt("D", DebtKind::IOwe, 10, {}, true),
                  debt("E", DebtKind::OwedToMe, 10, {}, true),
                  debt("F", DebtKind::IOwe, 10),
                  debt("G", DebtKind::OwedToMe, 10)};
    const debts::Columns c = debts::columns(data);
    EXPECT_EQ(titlesAt(data, c.iOwe), QStringList({"C", "F", "A", "D"}));
    EXPECT_EQ(titlesAt(data, c.owedToMe), QStringList({"B", "G", "E"}));

    // Unsettling puts a debt back at its stored place among the unsettled ones.
    ASSERT_TRUE(debts::toggleSettled(data, data.debts.at(0).id));
    // A was settled, so toggling makes it unsettled, and being first in storage it moves ahead of
    // C and F.
    EXPECT_EQ(titlesAt(data, debts::columns(data).iOwe), QStringList({"A", "C", "F", "D"}));
}

TEST(DebtFiguresTest, TotalsCountUnsettledRemainingConvertedAndTheNetIsTheirDifference)
{
    struct Case
    {
        const char* what;
        QList<Debt> debts;
        debts::Totals expected;
    };
    const QList<Case> cases = {
        {"nothing", {}, {0, 0, 0}},
        {"settled debts count nothing whatever remains",
         {debt("a", DebtKind::IOwe, 100, {10}, true), debt("b", DebtKind::OwedToMe, 50, {}, true)},
         {0, 0, 0}},
        {"remaining, never below zero",
         {debt("a", DebtKind::IOwe, 100, {30}), debt("b", DebtKind::IOwe, 20, {50}), debt("c", DebtKind::OwedToMe, 40)},
         {70, 40, -30}},
        {"a foreign currency converts with its rate, one without a rate one to one",
         {debt("a", DebtKind::OwedToMe, 100, {}, false, "EUR"), debt("b", DebtKind::IOwe, 10, {}, false, "XYZ")},
         {10, 110, 100}},
        {"equal totals give zero", {debt("a", DebtKind::IOwe, 25), debt("b", DebtKind::OwedToMe, 25)}, {25, 25, 0}},
    };
    for (const Case& c : cases) {
        AppData data;
        data.fxRates.insert(QStringLiteral("EUR"), 1.1);
        data.debts = c.debts;
        const debts::Totals t = debts::totals(data);
        EXPECT_NEAR(t.iOwe, c.expected.iOwe, 1e-9) << c.what;
        EXPECT_NEAR(t.owedToMe, c.expected.owedToMe, 1e-9) << c.what;
        EXPECT_NEAR(t.net, c.expected.net, 1e-9) << c.what;
    }
}

TEST(DebtFiguresTest, PlanLineOrProgressLine)
{
    struct Case
    {
        const char* what;
        Debt debt;
        QString expected;
    };
    // Turns a helper debt into an instalment plan with the given amount per period and frequency.
    auto plan = [](double principal, double amount, QList<double> payments, RecurFrequency f,
                   DebtKind kind = DebtKind::IOwe) {
        Debt d = debt("x", kind, principal, payments);
        d.isInstallment = true;
        d.installmentAmount = amount;
        d.installmentFrequency = f;
        return d;
    };
    Debt planOff = plan(3000, 250, {750}, RecurFrequency::Monthly);
    planOff.isInstallment = false;
    // With a plan, the line shows payments made of instalments in total, then the amount and the
    // frequency word. The total rounds up: 3000 / 250 is 12, and 100 / 30 = 3.33 gives 4. Paid 750
    // in steps of 250 is 3, and paying past the total is not capped (13 of 12). A principal or
    // amount of 0, a count too large for an integer, or the plan switched off fall back to the
    // percentage line, which is cut rather than rounded, capped at 100, and says collected for
    // money owed to me.
    const QList<Case> cases = {
        {"plan", plan(3000, 250, {500, 250}, RecurFrequency::Monthly), "3 of 12 \u00B7 $250.00/monthly"},
        {"bi-weekly lower case", plan(100, 30, {}, RecurFrequency::Biweekly), "0 of 4 \u00B7 $30.00/bi-weekly"},
        {"paid beyond the total", plan(120, 10, {130}, RecurFrequency::Weekly), "13 of 12 \u00B7 $10.00/weekly"},
        {"yearly", plan(1000, 1000, {}, RecurFrequency::Yearly), "0 of 1 \u00B7 $1,000.00/yearly"},
        {"plan with principal 0 has no instalments", plan(0, 50, {}, RecurFrequency::Monthly), "0% repaid"},
        {"plan with amount 0", plan(100, 0, {20}, RecurFrequency::Monthly), "20% repaid"},
        {"plan off", planOff, "25% repaid"},
        {"collected", debt("x", DebtKind::OwedToMe, 200, {84}), "42% collected"},
        {"cut, not rounded", debt("x", DebtKind::IOwe, 1000, {999}), "99% repaid"},
        {"capped at 100", debt("x", DebtKind::IOwe, 10, {30}), "100% repaid"},
        {"no principal", debt("x", DebtKind::OwedToMe, 0, {30}), "0% collected"},
        {"count past the integer range", plan(1e300, 1e-300, {}, RecurFrequency::Monthly), "0% repaid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(debts::planLine(c.debt), c.expected) << c.what;
}

TEST(DebtFiguresTest, PlanLineUsesTheDebtsOwnCurrency)
{
    Debt d = debt("x", DebtKind::IOwe, 1000, {}, false, QStringLiteral("EUR"));
    d.isInstallment = true;
    d.installmentAmount = 250;
    // Only the amount is set on the plan, so the debt's default monthly frequency shows, and 1000
    // / 250 gives 4 instalments.
    EXPECT_EQ(debts::planLine(d), QStringLiteral("0 of 4 \u00B7 \u20AC250.00/monthly"));
}

TEST(DebtFiguresTest, OverdueOnlyBeforeNowAndUnsettled)
{
    const QDateTime now = local(2026, 6, 10, 15);
    struct Case
    {
        const char* what;
        std::optional<QDateTime> due;
        bool settled;
        bool expected;
    };
    // Overdue needs a due date strictly before now: earlier the same day counts, the exact instant
    // does not, and a settled debt is never overdue.
    const QList<Case> cases = {
        {"no due date", std::nullopt, false, false},
        {"earlier the same day", local(2026, 6, 10, 9), false, true},
        {"exactly now", now, false, false},
        {"later today", local(2026, 6, 10, 18), false, false},
        {"long past but settled", local(2025, 1, 1), true, false},
    };
    for (const Case& c : cases) {
        Debt d = debt("x", DebtKind::IOwe, 10, {}, c.settled);
        d.dueDate = c.due;
        EXPECT_EQ(debts::isOverdue(d, now), c.expected) << c.what;
    }
}

TEST(DebtFiguresTest, TitleFallsBackToTheCounterparty)
{
    Debt d = debt("Car loan", DebtKind::IOwe, 10);
    EXPECT_EQ(debts::displayTitle(d), QStringLiteral("Car loan"));
    // With the title empty, the display title is the counterparty, here the helper's "Car loan
    // Co".
    d.title.clear();
    EXPECT_EQ(debts::displayTitle(d), QStringLiteral("Car loan Co"));
}

TEST(DebtFiguresTest, HirePurchaseCaption)
{
    struct Case
    {
        const char* what;
        double principal;
        double amount;
        bool on;
        RecurFrequency frequency;
        std::optional<QString> expected;
    };
    // The caption shows the number of payments, principal / amount rounded up (1000 / 300 = 3.33
    // gives 4, 100 / 40 = 2.5 gives 3), the frequency word and the principal. It is absent when
    // the amount is 0, when the plan is off, or when the count is too large for a whole number, as
    // 1e12 / 1e-300 is.
    const QList<Case> cases = {
        {"rounded up", 1000, 300, true, RecurFrequency::Monthly, "\u2248 4 monthly payments to clear $1,000.00."},
        {"exact", 1000, 250, true, RecurFrequency::Monthly, "\u2248 4 monthly payments to clear $1,000.00."},
        {"example", 3000, 250, true, RecurFrequency::Monthly, "\u2248 12 monthly payments to clear $3,000.00."},
        {"principal 0", 0, 50, true, RecurFrequency::Weekly, "\u2248 0 weekly payments to clear $0.00."},
        {"bi-weekly", 100, 40, true, RecurFrequency::Biweekly, "\u2248 3 bi-weekly payments to clear $100.00."},
        {"amount 0 hides it", 1000, 0, true, RecurFrequency::Monthly, std::nullopt},
        {"plan off hides it", 1000, 300, false, RecurFrequency::Monthly, std::nullopt},
        {"count beyond a whole number", 1e12, 1e-300, true, RecurFrequency::Monthly, std::nullopt},
    };
    for (const Case& c : cases) {
        Debt d = debt("x", DebtKind::IOwe, c.principal);
        d.installmentAmount = c.amount;
        d.isInstallment = c.on;
        d.installmentFrequency = c.frequency;
        EXPECT_EQ(debts::planCaption(d), c.expected) << c.what;
    }
}

TEST(DebtFiguresTest, SaveRuleNeedsACounterpartyAndAPositiveFinitePrincipal)
{
    struct Case
    {
        const char* what;
        QString counterparty;
        double principal;
        bool expected;
    };
    // The counterparty must keep a character once spaces and tabs are cut from both ends, yet a
    // lone line break survives, so only those two characters are cut. The principal must be finite
    // and above zero, so 0, negative numbers, infinity and NaN all fail.
    const QList<Case> cases = {
        {"name and principal", "Bank", 10, true},
        {"spaces around the name", "  Bank\t", 10, true},
        {"empty name", "", 10, false},
        {"spaces and tabs only", " \t  ", 10, false},
        {"a line break is not cut", "\n", 10, true},
        {"principal 0", "Bank", 0, false},
        {"negative principal", "Bank", -5, false},
        {"infinite principal", "Bank", std::numeric_limits<double>::infinity(), false},
        {"NaN principal", "Bank", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        Debt d;
        d.counterparty = c.counterparty;
        d.principal = c.principal;
        EXPECT_EQ(debts::canSave(d), c.expected) << c.what;
    }
}

TEST(DebtFiguresTest, HistoryIsNewestFirstAndEqualDatesKeepStoredOrder)
{
    Debt d = debt("x", DebtKind::IOwe, 100);
    d.payments = {pay(1, local(2026, 3, 1)), pay(2, local(2026, 3, 10)), pay(3, local(2026, 3, 5)),
                  pay(4, local(2026, 3, 10)), pay(5, local(2026, 3, 5))};
    QList<double> order;
    for (const DebtPayment& p : debts::paymentsNewestFirst(d))
        order << p.amount;
    // The payments of 10 March come first in stored order (2 then 4), then those of 5 March (3
    // then 5), then 1 March: newest first, with ties keeping their stored order.
    EXPECT_EQ(order, QList<double>({2, 4, 3, 5, 1}));
}

TEST(DebtFiguresTest, HistorySummaryIsNeitherCappedNorFloored)
{
    Debt d = debt("x", DebtKind::IOwe, 100, {30, 20});
    EXPECT_EQ(debts::paidSummary(d), QStringLiteral("Paid $50.00 of $100.00"));
    EXPECT_EQ(debts::leftText(d), QStringLiteral("$50.00 left"));
    d.payments = {pay(70), pay(50)};
    // The summary shows paid against principal even past it (120 of 100), while the left text
    // stops at 0.00 instead of going negative.
    EXPECT_EQ(debts::paidSummary(d), QStringLiteral("Paid $120.00 of $100.00"));
    EXPECT_EQ(debts::leftText(d), QStringLiteral("$0.00 left"));
}

// ---- changes

TEST(DebtEditsTest, RecordingSettlesAtTheThresholdAndNeverUnsettles)
{
    struct Case
    {
        const char* what;
        double amount;
        bool wasSettled;
        bool expectedSettled;
    };
    // A principal of 100 with 60 paid leaves 40. A payment leaving 0.02 keeps the debt open, one
    // leaving 0.01 or less settles it, and an overpayment is stored at its full amount. A debt
    // that is already settled stays settled after any payment.
    const QList<Case> cases = {
        {"0.02 remains", 39.98, false, false},
        {"0.01 remains", 39.99, false, true},
        {"nothing remains", 40, false, true},
        {"more than remains is recorded in full", 50, false, true},
        {"already settled stays settled", 1, true, true},
    };
    for (const Case& c : cases) {
        AppData data;
        data.debts = {debt("x", DebtKind::IOwe, 100, {60}, c.wasSettled)};
        ASSERT_TRUE(debts::recordPayment(data, data.debts.at(0).id, pay(c.amount))) << c.what;
        const Debt& d = data.debts.at(0);
        ASSERT_EQ(d.payments.size(), 2) << c.what;
        EXPECT_EQ(d.payments.last().amount, c.amount) << c.what;
        EXPECT_EQ(d.settled, c.expectedSettled) << c.what;
    }

    // A cent left in binary floating point (100 - 99.99 is a hair above 0.01) is still a cent.
    AppData data;
    data.debts = {debt("x", DebtKind::IOwe, 100)};
    // The assertion proves the double left over is above 0.01, so settling here shows the one-cent
    // test allows for floating-point error.
    ASSERT_GT(100 - 99.99, 0.01);
    ASSERT_TRUE(debts::recordPayment(data, data.debts.at(0).id, pay(99.99)));
    EXPECT_TRUE(data.debts.at(0).settled);
}

TEST(DebtEditsTest, RecordingWritesNothingForAGoneDebtOrAnAmountThatIsNotAFinitePositiveNumber)
{
    AppData data;
    data.debts = {debt("x", DebtKind::IOwe, 100)};
    // An unknown debt id, and amounts of 0, negative, infinite or NaN, must each return false and
    // leave the document equal to this copy.
    const AppData before = data;
    EXPECT_FALSE(debts::recordPayment(data, QUuid::createUuid(), pay(10)));
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(debts::recordPayment(data, data.debts.at(0).id, pay(bad))) << bad;
    EXPECT_EQ(data, before);
}

TEST(DebtEditsTest, PaymentTransactionMirrorsTheDebt)
{
    const QUuid wallet = QUuid::createUuid();
    Debt owe = debt("Car loan", DebtKind::IOwe, 1000, {}, false, QStringLiteral("EUR"));
    owe.counterparty = QStringLiteral("Bank");
    // The entry's fields are amount, date, note, wallet and a flag; with an empty note, the
    // transaction gets its own default note.
    const debts::PaymentEntry entry{250, local(2026, 4, 2, 10), QString(), wallet, true};
    const Transaction t = debts::paymentTransaction(owe, entry);
    EXPECT_EQ(t.type, TxType::Expense);
    EXPECT_EQ(t.category, QStringLiteral("Bills"));
    EXPECT_EQ(t.payee, QStringLiteral("Bank"));
    EXPECT_EQ(t.note, QStringLiteral("Debt payment: Car loan"));
    EXPECT_EQ(t.tags, QStringList({QStringLiteral("debt")}));
    EXPECT_EQ(t.currency, QStringLiteral("EUR"));
    EXPECT_EQ(t.amount, 250);
    EXPECT_EQ(t.date, entry.date);
    EXPECT_EQ(t.accountID, wallet);
    EXPECT_TRUE(t.subcategory.isEmpty());
    EXPECT_FALSE(t.transferAccountID.has_value());
    EXPECT_TRUE(t.splits.isEmpty() && t.companions.isEmpty() && t.attachment.isEmpty() && t.image.isEmpty());
    EXPECT_FALSE(t.cleared);

    Debt owed = debt("", DebtKind::OwedToMe, 50);
    owed.counterparty = QStringLiteral("Oru");
    const Transaction in = debts::paymentTransaction(owed, {20, local(2026, 4, 2), QString(), std::nullopt, true});
    // Money owed to me comes in as income in Other; with no title, the note names the counterparty
    // instead, as the display title does.
    EXPECT_EQ(in.type, TxType::Income);
    EXPECT_EQ(in.category, QStringLiteral("Other"));
    EXPECT_EQ(in.note, QStringLiteral("Debt payment: Oru"));
    EXPECT_FALSE(in.accountID.has_value());

    // A typed note, even one space, is the note.
    EXPECT_EQ(debts::paymentTransaction(owed, {20, local(2026, 4, 2), QStringLiteral(" "), std::nullopt, true}).note,
              QStringLiteral(" "));
    const DebtPayment record =
        debts::paymentRecord({20, local(2026, 4, 2), QStringLiteral("Cash"), std::nullopt, true});
    // The payment record keeps the typed note and the amount as given.
    EXPECT_EQ(record.note, QStringLiteral("Cash"));
    EXPECT_EQ(record.amount, 20);
}

TEST(DebtEditsTest, ContextDeleteKeepsSettledWhileTheEditSheetReopens)
{
    AppData data;
    data.debts = {debt("x", DebtKind::IOwe, 100, {100}, true)};
    const QUuid id = data.debts.at(0).id;
    const QUuid paymentId = data.debts.at(0).payments.at(0).id;

    AppData viaContext = data;
    // Both removals drop the payment. The context delete leaves a settled debt settled, while the
    // edit sheet's remove reopens it, since all 100 now remains.
    ASSERT_TRUE(debts::deletePayment(viaContext, id, paymentId));
    EXPECT_TRUE(viaContext.debts.at(0).payments.isEmpty());
    EXPECT_TRUE(viaContext.debts.at(0).settled);

    AppData viaSheet = data;
    ASSERT_TRUE(debts::removePayment(viaSheet, id, paymentId));
    EXPECT_TRUE(viaSheet.debts.at(0).payments.isEmpty());
    EXPECT_FALSE(viaSheet.debts.at(0).settled);
}

TEST(DebtEditsTest, EditSheetReopensWhenMoreThanTheThresholdRemainsAndNeverSettles)
{
    struct Case
    {
        const char* what;
        double stored;
        bool settled;
        double newAmount;
        bool expectedSettled;
    };
    // Principal 100, and the one payment is replaced by an edit. When more than 0.01 remains
    // afterwards, the debt reopens. An edit that clears the debt still leaves it open, because
    // saving never settles, and a settled debt left with exactly 0.01 stays settled.
    const QList<Case> cases = {
        {"lowered on a settled debt", 100, true, 50, false},
        {"raised to clear an open debt leaves it open", 30, false, 100, false},
        {"date only on a hand-settled debt with money left", 30, true, 30, false},
        {"0.01 left on a settled debt stays settled", 30, true, 99.99, true},
    };
    for (const Case& c : cases) {
        AppData data;
        data.debts = {debt("x", DebtKind::IOwe, 100, {c.stored}, c.settled)};
        DebtPayment edited = data.debts.at(0).payments.at(0);
        edited.amount = c.newAmount;
        edited.date = local(2027, 1, 1);
        ASSERT_TRUE(debts::savePayment(data, data.debts.at(0).id, edited)) << c.what;
        EXPECT_EQ(data.debts.at(0).payments.at(0), edited) << c.what;
        EXPECT_EQ(data.debts.at(0).settled, c.expectedSettled) << c.what;
    }
}

// A payment deleted meanwhile (on another device, merged in) while its debt stays: none of the
// payment's changes finds it, so none writes anything, not even the edit sheet's re-opening, and each
// says so, so that its sheet can tell the user the change was not saved.
TEST(DebtEditsTest, ChangesToAGonePaymentWriteNothing)
{
    AppData data;
    data.debts = {debt("x", DebtKind::IOwe, 100, {30}, true)};
    const AppData before = data;
    const QUuid id = data.debts.at(0).id;
    const DebtPayment gone = pay(5);
    EXPECT_FALSE(debts::savePayment(data, id, gone));
    EXPECT_FALSE(debts::removePayment(data, id, gone.id));
    EXPECT_FALSE(debts::deletePayment(data, id, gone.id));
    EXPECT_EQ(data, before);
    // The noun names what vanished: the debt still exists, so it is the payment, and an unknown
    // debt id gives debt.
    EXPECT_EQ(debts::goneRecordNoun(data, id), QStringLiteral("payment"));
    EXPECT_EQ(debts::goneRecordNoun(data, QUuid::createUuid()), QStringLiteral("debt"));
}

TEST(DebtEditsTest, ChangesToAGoneDebtWriteNothing)
{
    AppData data;
    data.debts = {debt("x", DebtKind::IOwe, 100, {30})};
    const AppData before = data;
    const QUuid gone = QUuid::createUuid();
    // A copy with a fresh id stands for a debt deleted meanwhile; saving it as an existing debt
    // must not append it.
    Debt copy = data.debts.at(0);
    copy.id = gone;
    EXPECT_FALSE(debts::toggleSettled(data, gone));
    EXPECT_FALSE(debts::remove(data, gone));
    EXPECT_FALSE(debts::save(data, copy, false));
    EXPECT_FALSE(debts::deletePayment(data, gone, data.debts.at(0).payments.at(0).id));
    EXPECT_FALSE(debts::savePayment(data, gone, data.debts.at(0).payments.at(0)));
    EXPECT_FALSE(debts::removePayment(data, gone, data.debts.at(0).payments.at(0).id));
    EXPECT_EQ(data, before);
}

TEST(DebtEditsTest, SaveAppendsNewAndReplacesTheFirstWithTheIdInPlace)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("KES");
    data.debts = {debt("a", DebtKind::IOwe, 10), debt("b", DebtKind::IOwe, 20)};
    Debt fresh = debts::newDebt(data);
    EXPECT_EQ(fresh.currency, QStringLiteral("KES"));
    EXPECT_EQ(fresh.kind, DebtKind::IOwe);
    EXPECT_EQ(fresh.installmentFrequency, RecurFrequency::Monthly);
    EXPECT_FALSE(fresh.dueDate || fresh.settled || fresh.isInstallment);
    EXPECT_FALSE(debts::save(data, fresh, true)) << "no counterparty, no principal";
    fresh.counterparty = QStringLiteral(" Oru ");
    fresh.principal = 5;
    ASSERT_TRUE(debts::save(data, fresh, true));
    // The counterparty is stored with its spaces; the trimming applies to the save check, not to
    // the stored text.
    EXPECT_EQ(data.debts.last().counterparty, QStringLiteral(" Oru "));

    Debt edited = data.debts.at(0);
    edited.kind = DebtKind::OwedToMe;
    edited.settled = true;
    ASSERT_TRUE(debts::save(data, edited, false));
    // Saving with an existing id replaces that debt in place, so the count stays at three.
    EXPECT_EQ(data.debts.at(0), edited);
    EXPECT_EQ(data.debts.size(), 3);
}

TEST(DebtEditsTest, DeleteRemovesEveryDebtWithTheIdAndKeepsTheRestInOrder)
{
    AppData data;
    data.debts = {debt("a", DebtKind::IOwe, 10), debt("b", DebtKind::IOwe, 20), debt("c", DebtKind::IOwe, 30)};
    // The third debt is given the first one's id, so deleting that id removes both and leaves only
    // b.
    data.debts[2].id = data.debts.at(0).id;
    ASSERT_TRUE(debts::remove(data, data.debts.at(0).id));
    ASSERT_EQ(data.debts.size(), 1);
    EXPECT_EQ(data.debts.at(0).title, QStringLiteral("b"));
}

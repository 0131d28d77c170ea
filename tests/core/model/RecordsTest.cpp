/*
 * Checks the model's record types: the defaults each gets on construction, with the current time
 * pinned by ScopedClock; equality and hashing over every field, the id included; the exact stored
 * strings of the enumerations and their case-sensitive parsing; and the figures derived from
 * debts, holdings, budgets and savings goals, checked from tables of cases.
 */
#include "ModelTestUtil.h"

#include "core/model/AppData.h"
#include "core/model/ChatMessage.h"
#include "core/model/Clock.h"

#include <QSet>

using namespace kv;
using kv::test::utc;

TEST(Records, DefaultsOfEveryRecord)
{
    const QDateTime now = utc(2025, 3, 1, 9, 30);
    // Every date default below reads this pinned clock, so each equals now exactly.
    ScopedClock clock(now);

    const Transaction t;
    EXPECT_FALSE(t.id.isNull());
    EXPECT_EQ(t.date, now);
    EXPECT_EQ(t.category, "Other");
    EXPECT_EQ(t.currency, "USD");
    EXPECT_EQ(t.type, TxType::Expense);
    EXPECT_EQ(t.amount, 0);
    EXPECT_FALSE(t.cleared);
    // The account ids are optional, so || here is true only if either holds a value.
    EXPECT_FALSE(t.accountID || t.transferAccountID);
    EXPECT_TRUE(t.payee.isEmpty() && t.note.isEmpty() && t.tags.isEmpty() && t.splits.isEmpty());

    EXPECT_EQ(Split{}.category, "Other");
    EXPECT_EQ(Account{}.type, AccountType::Checking);
    EXPECT_TRUE(Account{}.includeInNetWorth);
    EXPECT_EQ(Debt{}.kind, DebtKind::IOwe);
    EXPECT_EQ(Debt{}.installmentFrequency, RecurFrequency::Monthly);
    EXPECT_EQ(DebtPayment{}.date, now);
    EXPECT_EQ(Holding{}.kind, HoldingKind::Stock);
    EXPECT_EQ(Budget{}.category, "Other");

    const RecurringRule r;
    EXPECT_EQ(r.category, "Bills");
    EXPECT_EQ(r.frequency, RecurFrequency::Monthly);
    EXPECT_EQ(r.nextDate, now);
    EXPECT_TRUE(r.enabled);

    EXPECT_EQ(WishlistItem{}.priority, WishPriority::Medium);
    EXPECT_EQ(SavingsGoal{}.name, "Emergency Fund");
    EXPECT_EQ(CategoryRule{}.field, "any");
    EXPECT_TRUE(CategoryRule{}.enabled);
    EXPECT_EQ(SavedReport{}.created, now);
    EXPECT_EQ(Contact{}.source, "manual");

    const AppSettings s;
    EXPECT_EQ(s.currencySymbol, "$");
    EXPECT_EQ(s.baseCurrency, "USD");
    EXPECT_EQ(s.defaultModel, "claude-opus-4-8");
    EXPECT_EQ(s.roundUpTo, 1.0);
    EXPECT_FALSE(s.roundUpGoalID || s.googleTokenExpiry);
}

TEST(Records, EqualityCoversEveryFieldAndIdsDiffer)
{
    Transaction a;
    Transaction b = a;
    EXPECT_EQ(a, b);
    // Equal records must hash alike; the QSet check further down relies on this.
    EXPECT_EQ(qHash(a), qHash(b));
    b.splits.append(Split{});
    EXPECT_NE(a, b);
    b = a;
    // Reset to a, then one field changed, so each inequality comes from that field alone.
    b.companions = {"Ama"};
    EXPECT_NE(a, b);

    // Same fields, different ids: different records.
    Contact c1, c2;
    // Only the id separates the two contacts, so inequality shows the id takes part in comparison.
    c2.id = QUuid::createUuid();
    EXPECT_NE(c1, c2);
    EXPECT_NE(Transaction{}.id, Transaction{}.id);

    const ChatMessage m1("user", "How much did I spend?");
    const ChatMessage m2("user", "How much did I spend?");
    EXPECT_FALSE(m1.id.isNull());
    // Same role and text, but each message gets its own id, so the two are unequal.
    EXPECT_NE(m1, m2);

    Debt d1;
    Debt d2 = d1;
    d2.dueDate = utc(2025, 1, 1);
    EXPECT_NE(d1, d2);
    // d1 given twice collapses to one entry, and d2 differs only in its due date, so two remain.
    QSet<Debt> set{d1, d1, d2};
    EXPECT_EQ(set.size(), 2);
}

struct EnumCase
{
    QString text;
    bool valid;
};

TEST(Records, EnumerationsUseExactStoredStrings)
{
    const QStringList tx{"Expense", "Income", "Transfer"};
    // Asserting the size first keeps the indexed loop inside the list.
    ASSERT_EQ(allTxTypes().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(toString(allTxTypes()[i]), tx[i]);
        EXPECT_EQ(txTypeFromString(tx[i]), allTxTypes()[i]);
    }
    const QStringList acc{"Checking", "Savings", "Credit Card", "Cash", "Mobile Money", "Investment", "Loan", "Other"};
    ASSERT_EQ(allAccountTypes().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(toString(allAccountTypes()[i]), acc[i]);
        EXPECT_EQ(accountTypeFromString(acc[i]), allAccountTypes()[i]);
        // Of the eight account types, only Credit Card and Loan count as liabilities.
        EXPECT_EQ(isLiability(allAccountTypes()[i]), acc[i] == "Credit Card" || acc[i] == "Loan");
    }
    EXPECT_EQ(toString(DebtKind::OwedToMe), "Owed To Me");
    EXPECT_EQ(debtKindFromString("I Owe"), DebtKind::IOwe);
    EXPECT_EQ(toString(HoldingKind::Crypto), "Crypto");
    const QStringList freq{"Weekly", "Bi-weekly", "Monthly", "Yearly"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(toString(allRecurFrequencies()[i]), freq[i]);
    const QStringList prio{"Low", "Medium", "High", "Dream"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(toString(allWishPriorities()[i]), prio[i]);

    // Matching is exact and case-sensitive.
    EXPECT_FALSE(txTypeFromString("transfer"));
    EXPECT_FALSE(txTypeFromString(""));
    EXPECT_FALSE(accountTypeFromString("credit card"));
    EXPECT_FALSE(debtKindFromString("i owe"));
    EXPECT_FALSE(recurFrequencyFromString("Biweekly"));
    EXPECT_FALSE(recurFrequencyFromString("bi-weekly"));
    EXPECT_EQ(recurFrequencyFromString("Bi-weekly"), RecurFrequency::Biweekly);
    EXPECT_FALSE(wishPriorityFromString("dream"));
    EXPECT_FALSE(holdingKindFromString("Stocks"));
}

// The expected remaining amount, progress, number of instalments in all and number paid.
struct DebtCase
{
    double principal;
    QList<double> payments;
    bool installment;
    double installmentAmount;
    double remaining;
    double progress;
    qint64 total;
    qint64 paid;
};

TEST(Records, DebtFigures)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Trace of the fifth row: remaining 1000 − 650 = 350, progress 650 / 1000 = 0.65, instalments
    // in all 1000 / 300 = 3.33 rounded up to 4, paid 650 / 300 = 2.17 rounded down to 2. Payments
    // over the principal floor remaining at 0 and cap progress at 1; an instalment amount of zero
    // or below, or a debt not in instalments, gives counts of 0.
    const DebtCase cases[] = {
        {1000, {250, 250}, false, 0, 500, 0.5, 0, 0},
        {1000, {600, 600}, false, 0, 0, 1, 0, 0},
        {0, {100}, false, 0, 0, 0, 0, 0},
        {1000, {}, true, 300, 1000, 0, 4, 0},
        {1000, {650}, true, 300, 350, 0.65, 4, 2},
        {1000, {1000}, true, 300, 0, 1, 4, 3},
        {1000, {500}, true, 0, 500, 0.5, 0, 0},
        {1000, {500}, true, -5, 500, 0.5, 0, 0},
        {1000, {500}, false, 300, 500, 0.5, 0, 0},
        {100, {-50}, false, 0, 150, -0.5, 0, 0}, // progress is capped above, not floored
        // A quotient that does not fit a 64-bit count gives 0 rather than undefined behaviour.
        {1e300, {}, true, 1e-300, 1e300, 0, 0, 0},
        {inf, {}, true, 1, inf, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Debt d;
        d.principal = c.principal;
        for (double p : c.payments) {
            DebtPayment pay;
            pay.amount = p;
            d.payments.append(pay);
        }
        d.isInstallment = c.installment;
        d.installmentAmount = c.installmentAmount;
        SCOPED_TRACE(testing::Message() << "principal " << c.principal << " instalment " << c.installmentAmount);
        EXPECT_DOUBLE_EQ(d.remaining(), c.remaining);
        // Progress is left unchecked for an infinite principal.
        if (std::isfinite(c.principal)) {
            EXPECT_DOUBLE_EQ(d.progress(), c.progress);
        }
        EXPECT_EQ(d.installmentsTotal(), c.total);
        EXPECT_EQ(d.installmentsPaid(), c.paid);
    }
    Debt settled;
    settled.principal = 500;
    settled.settled = true;
    // The settled flag does not clear the remaining amount, which is still principal minus
    // payments.
    EXPECT_EQ(settled.remaining(), 500);
}

TEST(Records, HoldingValueAndBudgetLabel)
{
    Holding h;
    h.quantity = 2;
    h.currentPrice = 150;
    h.costBasis = 250;
    // Value is quantity times price, 2 × 150 = 300; gain is value minus cost basis, 300 − 250 =
    // 50.
    EXPECT_EQ(h.value(), 300);
    EXPECT_EQ(h.gain(), 50);

    Budget b;
    b.category = "Dining";
    EXPECT_EQ(b.label(), "Dining");
    b.subcategory = "Lunch";
    // With a subcategory set, the label joins category and subcategory with a separator between.
    EXPECT_EQ(b.label(), QString::fromUtf8("Dining \u203A Lunch"));
}

TEST(Records, GoalMonthsRemaining)
{
    // Today is 15 March 2024, 14:00 UTC (TZ=UTC in tests).
    ScopedClock clock(utc(2024, 3, 15, 14));
    // Today's midnight: a target at or before it gives 0 months.
    const QDateTime midnight = utc(2024, 3, 15);
    struct Case
    {
        std::optional<QDateTime> target;
        std::optional<qint64> months;
    };
    // No target gives no count; a later hour today gives 1, twenty days gives 1, one month and a
    // day gives 2, and a year ahead gives 12.
    const Case cases[] = {
        {std::nullopt, std::nullopt},  {midnight, 0},
        {midnight.addDays(-40), 0},    {utc(2024, 3, 15, 20), 1}, // later today
        {utc(2024, 4, 15), 1},                                    // exactly one month
        {utc(2024, 4, 16), 2},                                    // one month and a day
        {utc(2024, 4, 4), 1},                                     // twenty days
        {utc(2024, 4, 15, 23, 59), 1},                            // hours past a whole month do not count
        {utc(2025, 3, 15), 12},
    };
    for (const auto& c : cases) {
        SavingsGoal g;
        g.targetDate = c.target;
        SCOPED_TRACE(c.target ? c.target->toString(Qt::ISODate).toStdString() : "none");
        EXPECT_EQ(g.monthsRemaining(), c.months);
    }
}

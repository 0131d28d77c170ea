/*
 * Checks the lines Anomalies::anomalies builds at a given moment: category spending spikes against
 * the three earlier months, budgets past their monthly limit, and debts that are due soon or
 * overdue. Each test fills an AppData, calls it with the fixed kNow and compares the texts,
 * pinning thresholds, amounts and the order of the kinds of line. Money and dates are compared
 * under test::ScopedLocale so their formatting stays stable.
 */
#include "FinanceTestUtil.h"

#include "core/finance/Anomalies.h"
#include "core/model/Catalogues.h"

#include <gtest/gtest.h>

#include <utility>

using namespace kv;

namespace {

// Keeps each anomaly's text in order, so lines can be compared without the per-call ids.
QStringList texts(const QList<Anomaly>& list)
{
    QStringList out;
    for (const Anomaly& a : list)
        out << a.text;
    return out;
}

// Mid-June at noon: the current month is June, compared with March, April and May.
const QDateTime kNow = test::local(2026, 6, 15, 12);

TEST(Anomalies, EmptyDocument)
{
    EXPECT_TRUE(Anomalies::anomalies(AppData(), kNow).isEmpty());
}

TEST(Anomalies, SpikeLine)
{
    test::ScopedLocale us;
    AppData data;
    // The usual figure is the three earlier months' total over three, with an empty month counting
    // as zero: (60 + 90 + 0) / 3 = 50, and 300 / 50 gives the 6.
    data.transactions = {test::expense(300, test::local(2026, 6, 2), QStringLiteral("Dining")),
                         test::expense(60, test::local(2026, 5, 2), QStringLiteral("Dining")),
                         test::expense(90, test::local(2026, 4, 2), QStringLiteral("Dining"))};
    const QList<Anomaly> a = Anomalies::anomalies(data, kNow);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a.at(0).text,
              QStringLiteral("\U0001F37D\uFE0F Dining is 6\u00D7 your usual \u2014 $300.00 vs ~$50.00/mo"));
    EXPECT_NE(a.at(0).id, Anomalies::anomalies(data, kNow).at(0).id); // fresh ids on every call
}

TEST(Anomalies, SpikeThresholds)
{
    test::ScopedLocale us;
    // With one June expense and an optional March one, the usual month is usualTotal / 3. A spike
    // needs a ratio above 2 (200 vs 100 gives none) and current spending above 50 (50 vs 1 gives
    // none at ratio 50). The ratio prints truncated, so 2.9 shows as 2.
    const struct
    {
        const char* name;
        double current;
        double usualTotal; // spent over the three earlier months
        const char* ratio; // nullptr: no line
    } cases[] = {
        {"exactly twice is no spike", 200, 300, nullptr}, {"2.9 times reads 2x", 290, 300, "2"},
        {"50 or less is no spike", 50, 3, nullptr},       {"just above 50", 50.01, 3, "50"},
        {"first used this month", 500, 0, nullptr},
    };
    for (const auto& c : cases) {
        AppData data;
        data.transactions = {test::expense(c.current, test::local(2026, 6, 1, 0), QStringLiteral("Pets"))};
        // Without earlier spending there is nothing to compare with, so the first-month case gets
        // no line.
        if (c.usualTotal > 0)
            data.transactions.append(test::expense(c.usualTotal, test::local(2026, 3, 1, 0), QStringLiteral("Pets")));
        const QStringList lines = texts(Anomalies::anomalies(data, kNow));
        if (!c.ratio) {
            EXPECT_TRUE(lines.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("\U0001F43E Pets is ") + QLatin1String(c.ratio) +
                                           QStringLiteral("\u00D7 your usual")))
            << c.name << " " << lines.at(0).toStdString();
    }
}

TEST(Anomalies, HugeRatioIsClamped)
{
    test::ScopedLocale us;
    AppData data;
    // The ratio of 1e300 to 1e-300 / 3 overflows a double; a line is still made, with a fixed
    // whole-number ceiling in the ratio's place.
    data.transactions = {test::expense(1e300, test::local(2026, 6, 2), QStringLiteral("Gifts")),
                         test::expense(1e-300, test::local(2026, 5, 2), QStringLiteral("Gifts"))};
    const QStringList lines = texts(Anomalies::anomalies(data, kNow));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("\U0001F381 Gifts is 9223372036854775807\u00D7 ")));
}

TEST(Anomalies, OverBudgetLines)
{
    test::ScopedLocale us;
    AppData data;
    // Zero sets no limit and Exact spends exactly its 100, so neither is over. The Coffee line
    // names only the category and prints the plain limit.
    Budget zero;
    zero.category = QStringLiteral("Zero");
    Budget exact;
    exact.category = QStringLiteral("Exact");
    exact.monthlyLimit = 100;
    Budget over;
    over.category = QStringLiteral("Dining");
    over.subcategory = QStringLiteral("Coffee");
    over.monthlyLimit = 1000;
    over.rollover = true; // the effective limit would be 7000: still a line
    data.budgets = {zero, exact, over};
    Transaction coffee = test::expense(1234.5, test::local(2026, 6, 3), QStringLiteral("Dining"));
    coffee.subcategory = QStringLiteral("Coffee");
    data.transactions = {test::expense(10, test::local(2026, 6, 3), QStringLiteral("Zero")),
                         test::expense(100, test::local(2026, 6, 3), QStringLiteral("Exact")), coffee};
    EXPECT_EQ(texts(Anomalies::anomalies(data, kNow)),
              QStringList{QStringLiteral("\u26A0\uFE0F Over budget on Dining: $1,234.50 of $1,000.00")});
}

TEST(Anomalies, DebtsDue)
{
    test::ScopedLocale us;
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2;
    auto debt = [](const QString& title, const QString& who, std::optional<QDateTime> due, double principal = 100) {
        Debt d;
        d.title = title;
        d.counterparty = who;
        d.dueDate = std::move(due);
        d.principal = principal;
        return d;
    };
    Debt paid = debt(QString(), QStringLiteral("Ama"), test::local(2026, 6, 1), 50);
    paid.payments = {DebtPayment{QUuid::createUuid(), test::local(2026, 5, 1), 80, {}}};
    Debt settled = debt(QStringLiteral("Settled"), {}, test::local(2026, 6, 16));
    settled.settled = true;
    Debt euro = debt(QStringLiteral("Car"), QStringLiteral("Bank"), kNow.addDays(7));
    euro.currency = QStringLiteral("EUR");
    euro.kind = DebtKind::OwedToMe;
    // Car, due in seven days and owed to me, is listed; EUR at 2 makes its 100 into $200.00. Late,
    // due in eight days, is not listed. Ama, past due and overpaid, shows $0.00 left under its
    // counterparty, since it has no title. Settled, undated and 3651-days-old debts give nothing.
    // Car stays ahead of Ama even though Ama is due first.
    data.debts = {debt(QStringLiteral("Late"), {}, kNow.addDays(8)),
                  euro,
                  paid,
                  settled,
                  debt(QStringLiteral("Undated"), {}, std::nullopt),
                  debt(QStringLiteral("Ancient"), {}, kNow.addDays(-3651))};
    EXPECT_EQ(texts(Anomalies::anomalies(data, kNow)),
              (QStringList{QStringLiteral("\U0001F4B3 Car is due Jun 22, 2026 \u2014 $200.00 left"),
                           QStringLiteral("\U0001F4B3 Ama is due Jun 1, 2026 \u2014 $0.00 left")}));
}

TEST(Anomalies, AbbreviatedDateFollowsTheLocale)
{
    {
        // The braces end the US locale before the German one is set.
        const test::ScopedLocale us;
        EXPECT_EQ(Anomalies::abbreviatedDate(QDate(2026, 12, 14)), QStringLiteral("Dec 14, 2026"));
    }
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // German dates put the day first and carry no weekday name.
    EXPECT_FALSE(Anomalies::abbreviatedDate(QDate(2026, 12, 14)).contains(QStringLiteral("Montag")));
    EXPECT_TRUE(Anomalies::abbreviatedDate(QDate(2026, 12, 14)).startsWith(QStringLiteral("14.")));
}

} // namespace

namespace {

TEST(Anomalies, OrderIsSpikesThenBudgetsThenDebts)
{
    test::ScopedLocale us;
    AppData data;
    Debt d;
    d.title = QStringLiteral("Loan");
    d.principal = 10;
    d.dueDate = kNow;
    data.debts = {d};
    Budget b;
    b.category = QStringLiteral("Travel");
    b.monthlyLimit = 10;
    data.budgets = {b};
    // Travel's 20 against its 10 limit, with no earlier months, gives a budget line and no spike.
    // Rent is 300 against 10 a month and Bills 900 against 10. The Loan due at exactly kNow still
    // counts.
    data.transactions = {test::expense(20, test::local(2026, 6, 1), QStringLiteral("Travel")),
                         test::expense(300, test::local(2026, 6, 2), QStringLiteral("Rent")),
                         test::expense(900, test::local(2026, 6, 2), QStringLiteral("Bills")),
                         test::expense(30, test::local(2026, 5, 2), QStringLiteral("Rent")),
                         test::expense(30, test::local(2026, 5, 2), QStringLiteral("Bills"))};
    const QStringList lines = texts(Anomalies::anomalies(data, kNow));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("Bills is 90\u00D7"))); // larger spending first
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Rent is 30\u00D7")));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("\u26A0\uFE0F Over budget on Travel")));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("\U0001F4B3 Loan is due")));
}

} // namespace

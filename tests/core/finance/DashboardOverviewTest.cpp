// The dashboard's figures come from shared passes over the transactions; these tests work each one
// out again with the finance classes' own functions, one figure at a time, on generated documents
// and demand results equal to the last bit.
#include "FinanceTestUtil.h"

#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/PeriodFigures.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Knobs for generatedDocument; each case sets only the fields it names with designated
// initializers, and the rest keep these defaults.
struct Shape
{
    int wallets = 6;
    int transactions = 1200;
    int budgets = 4;
    bool allArchived = false;
    bool holdings = true;
};

// Builds a seeded document full of awkward data: a rate of 0.0 for ZZZ and none at all for XOF, an
// empty category, two wallets sharing one id, amounts whose sums round, dates on exact month
// starts, and splits. The seed fixes every random choice made through rng.
AppData generatedDocument(quint32 seed, const QDateTime& now, const Shape& shape)
{
    QRandomGenerator rng(seed);
    AppData data;
    data.fxRates = {{QStringLiteral("EUR"), 1.1}, {QStringLiteral("GHS"), 0.08}, {QStringLiteral("ZZZ"), 0.0}};
    const QStringList currencies = {"USD", "EUR", "GHS", "ZZZ", "XOF"};
    const QStringList categories = {"Groceries", "Dining", "Rent", "Bills", "", "Gifts"};
    const QStringList subs = {"", "", "A", "B"};
    const QList<AccountType> types = allAccountTypes();
    for (int i = 0; i < shape.wallets; ++i) {
        // Opening balances run from -500 to 1499.99 in whole cents, and each wallet gets a random
        // type and currency.
        Account a = test::wallet(QStringLiteral("W%1").arg(i), types.at(rng.bounded(types.size())),
                                 rng.bounded(200000) / 100.0 - 500, currencies.at(rng.bounded(currencies.size())));
        // One wallet in five is archived unless the shape archives them all, and one in four is
        // left out of net worth.
        a.archived = shape.allArchived || rng.bounded(5) == 0;
        a.includeInNetWorth = rng.bounded(4) != 0;
        data.accounts << a;
    }
    // The copy needs a second wallet to copy from. Its different currency makes the two wallets
    // with one id disagree, and it stays active unless every wallet is archived.
    if (shape.wallets > 1) {
        data.accounts << data.accounts.at(1); // two wallets with one id
        data.accounts.last().currency = QStringLiteral("EUR");
        data.accounts.last().archived = shape.allArchived;
    }
    for (int i = 0; i < shape.budgets; ++i) {
        Budget b;
        b.category = categories.at(rng.bounded(categories.size()));
        b.subcategory = subs.at(rng.bounded(subs.size()));
        b.monthlyLimit = rng.bounded(30000) / 100.0;
        b.rollover = rng.bounded(2) == 1;
        data.budgets << b;
    }
    if (shape.holdings) {
        Holding h;
        h.quantity = 3.5;
        h.currentPrice = 101.25;
        h.currency = QStringLiteral("EUR");
        data.holdings << h;
    }
    Debt owed;
    owed.principal = 1234.56;
    owed.currency = QStringLiteral("GHS");
    data.debts << owed;
    for (int i = 0; i < 3; ++i) {
        RecurringRule r;
        r.amount = 40 + i;
        r.enabled = i != 1;
        // Three rules, the middle one disabled, next due 5 days before now and 4 and 13 days after
        // it.
        r.nextDate = now.addDays(i * 9 - 5);
        data.recurring << r;
    }
    // bounded(span) stays below 400 days, so after the 40-day shift dates fall from about 360 days
    // before now up to 40 days after it, which puts some of them in the future.
    const qint64 span = qint64(400) * 86400;
    for (int i = 0; i < shape.transactions; ++i) {
        Transaction t;
        t.type = TxType(rng.bounded(3));
        t.amount = rng.bounded(5000000) / 100.0 / 7.0; // amounts whose sums round
        t.currency = currencies.at(rng.bounded(currencies.size()));
        t.category = categories.at(rng.bounded(categories.size()));
        t.subcategory = subs.at(rng.bounded(subs.size()));
        t.date = now.addSecs(-qint64(rng.bounded(span)) + qint64(40) * 86400);
        // bounded(14) - 6 gives -6 to 7 months from local midnight on 1 January 2026, so these
        // dates land on the first instant of months on both sides of the cases' dates.
        if (rng.bounded(10) == 0) // month boundaries exactly
            t.date = PeriodFigures::addUnits(test::local(2026, 1, 1, 0), CalendarUnit::Month, int(rng.bounded(14)) - 6);
        // Three transactions in four get a wallet and one in three a transfer wallet, each picked
        // from all wallets, archived and duplicate ones included.
        if (!data.accounts.isEmpty() && rng.bounded(4) != 0)
            t.accountID = data.accounts.at(rng.bounded(data.accounts.size())).id;
        if (!data.accounts.isEmpty() && rng.bounded(3) == 0)
            t.transferAccountID = data.accounts.at(rng.bounded(data.accounts.size())).id;
        // One transaction in eight gets one to three splits, each with its own category,
        // subcategory and amount of up to 99.99.
        if (rng.bounded(8) == 0) {
            for (int k = 1 + int(rng.bounded(3)); k > 0; --k)
                t.splits << Split{QUuid::createUuid(), categories.at(rng.bounded(categories.size())),
                                  subs.at(rng.bounded(subs.size())), rng.bounded(10000) / 100.0};
        }
        data.transactions << t;
    }
    return data;
}

// The hero's figures the plain way: each from its own pass.
HeroFigures plainHero(const AppData& data, const QDateTime& now)
{
    HeroFigures out;
    // The card shows when any active wallet or any holding exists; otherwise every other figure
    // keeps its default.
    out.shown = !Balances::activeAccounts(data).isEmpty() || !data.holdings.isEmpty();
    if (!out.shown)
        return out;
    const NetWorthFigures worth = Balances::netWorthFigures(data);
    out.netWorth = worth.netWorth;
    out.assets = worth.totalAssets;
    out.liabilities = worth.totalLiabilities;
    out.safeToSpend = BudgetFigures::safeToSpend(data, now);
    out.history = Balances::netWorthHistory(data, DashboardFigures::kHistoryMonths, now);
    // A change needs at least two points; the sparkline is wanted as soon as any point is
    // non-zero.
    out.hasChange = out.history.size() >= 2;
    if (out.hasChange)
        out.change = out.history.constLast().value - out.history.constFirst().value;
    for (const NetWorthPoint& p : out.history)
        out.hasSparkline = out.hasSparkline || p.value != 0;
    return out;
}

void expectSameHero(const HeroFigures& got, const HeroFigures& want)
{
    // Compares field by field so that a failure names the figure that differs. Doubles use exact
    // equality, so any difference in rounding fails.
    EXPECT_EQ(got.shown, want.shown);
    EXPECT_EQ(got.netWorth, want.netWorth);
    EXPECT_EQ(got.assets, want.assets);
    EXPECT_EQ(got.liabilities, want.liabilities);
    EXPECT_EQ(got.safeToSpend, want.safeToSpend);
    // ASSERT ends the helper on a size mismatch, before the loop indexes both histories with the
    // same position.
    ASSERT_EQ(got.history.size(), want.history.size());
    for (qsizetype i = 0; i < got.history.size(); ++i) {
        EXPECT_EQ(got.history.at(i).month, want.history.at(i).month) << i;
        EXPECT_EQ(got.history.at(i).value, want.history.at(i).value) << i;
    }
    EXPECT_EQ(got.hasChange, want.hasChange);
    EXPECT_EQ(got.change, want.change);
    EXPECT_EQ(got.hasSparkline, want.hasSparkline);
    EXPECT_TRUE(got == want);
}

TEST(DashboardOverview, SharedPassesEqualThePlainFigures)
{
    struct Case
    {
        const char* name;
        const char* zone;
        QDateTime now; // built in the zone
        quint32 seed;
        Shape shape;
    };
    // The zones put now on awkward clock edges: Berlin at 03:00 on the day summer time starts,
    // Kiritimati half an hour into a new year while UTC is still in the old one, and UTC at the
    // first instant of April.
    const QList<Case> cases{
        {"mixed wallets", "UTC", {QDate(2026, 3, 17), QTime(15, 0)}, 1, {}},
        {"another seed", "UTC", {QDate(2026, 3, 17), QTime(15, 0)}, 2, {}},
        {"first instant of a month", "UTC", {QDate(2026, 4, 1), QTime(0, 0)}, 3, {}},
        {"summer time starts", "Europe/Berlin", {QDate(2026, 3, 29), QTime(3, 0)}, 4, {}},
        {"far from UTC", "Pacific/Kiritimati", {QDate(2026, 1, 1), QTime(0, 30)}, 5, {}},
        {"many wallets, hashed ids", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 6, {.wallets = 30}},
        {"no budgets", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 7, {.budgets = 0}},
        {"every wallet archived, holdings", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 8, {.allArchived = true}},
        {"nothing to show", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 9, {.wallets = 0, .holdings = false}},
        {"holdings only", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 10, {.wallets = 0}},
        {"no transactions", "UTC", {QDate(2026, 3, 17), QTime(9, 0)}, 11, {.transactions = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedZone zone(c.zone);
        // The case's date and time are read as local time in the zone just set and then turned
        // into UTC, so the same wall-clock time gives a different instant in each zone.
        const QDateTime now = QDateTime(c.now.date(), c.now.time(), Qt::LocalTime).toUTC();
        const AppData data = generatedDocument(c.seed, now, c.shape);

        const DashboardOverview got = DashboardFigures::overview(data, now);
        expectSameHero(got.hero, plainHero(data, now));
        // The hero from the combined overview and the hero from its own call must both equal the
        // plain one.
        expectSameHero(DashboardFigures::hero(data, now), plainHero(data, now));

        const Totals month = PeriodFigures::totalsInMonthOf(data, now);
        EXPECT_EQ(got.tiles.income, month.income);
        EXPECT_EQ(got.tiles.expenses, month.expenses);
        EXPECT_EQ(got.tiles, DashboardFigures::monthTiles(data, now));

        EXPECT_EQ(got.history, PeriodFigures::monthlyHistory(data, DashboardFigures::kHistoryMonths, now));

        EXPECT_EQ(got.projection.avgIncome, PeriodFigures::avgMonthlyIncome(data, now));
        EXPECT_EQ(got.projection.avgSpend, PeriodFigures::avgMonthlyExpenses(data, now));
        EXPECT_EQ(got.projection, DashboardFigures::projection(data, now));

        EXPECT_EQ(got.budgets, BudgetFigures::budgetStatus(data, now));
        EXPECT_EQ(got.budgetLimits, BudgetFigures::effectiveLimits(data, now));
        // monthFigures takes the balances and this month's totals from its caller. Fed the plain
        // ones, it must give the same status, limits and safe-to-spend as the standalone budget
        // calls.
        const BudgetMonthFigures budgets =
            BudgetFigures::monthFigures(data, now, Balances::currentBalances(data), month);
        EXPECT_EQ(budgets.status, BudgetFigures::budgetStatus(data, now));
        EXPECT_EQ(budgets.limits, BudgetFigures::effectiveLimits(data, now));
        EXPECT_EQ(budgets.safeToSpend, BudgetFigures::safeToSpend(data, now));
    }
}

// A transaction added at the front, as the store adds one, is counted like every other.
TEST(DashboardOverview, FollowsOneAddedTransaction)
{
    const QDateTime now = test::local(2026, 3, 17, 15);
    AppData data = generatedDocument(21, now, {});
    // The first wallet is made active and counted in net worth, so income on it has to move the
    // hero.
    data.accounts[0].archived = false;
    data.accounts[0].includeInNetWorth = true;
    const DashboardOverview before = DashboardFigures::overview(data, now);
    // 1000 / 3 has no exact binary form, so the new tile income is only checked to within 1e-6 of
    // the old income plus the amount.
    Transaction t = test::income(1000.0 / 3.0, now.addSecs(-60));
    t.accountID = data.accounts.at(0).id;
    data.transactions.prepend(t);
    const DashboardOverview after = DashboardFigures::overview(data, now);
    expectSameHero(after.hero, plainHero(data, now));
    EXPECT_EQ(after.tiles, DashboardFigures::monthTiles(data, now));
    EXPECT_NEAR(after.tiles.income, before.tiles.income + t.amount, 1e-6);
    // The hero must differ after the change, which shows the shared passes do not skip a
    // transaction added at the front.
    EXPECT_NE(after.hero, before.hero);
}

} // namespace

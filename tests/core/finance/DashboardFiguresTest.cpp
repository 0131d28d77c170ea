/*
 * Checks the dashboard's small derivations in DashboardFigures one rule at a time, mostly through
 * tables of cases that each feed one call and compare the text or number exactly. The cases sit on
 * the edges of each rule: the last minute before a greeting changes, a ratio just under a
 * threshold, a zero, negative or NaN divisor, and values large enough to overflow. Tests that need
 * a whole document build an AppData with the test helpers, fix a "now", and read the figure for
 * the month or months around it. A scoped zone or locale fixes the clock and formatting where a
 * result depends on them.
 */
#include "FinanceTestUtil.h"

#include "core/finance/DashboardFigures.h"
#include "core/finance/LedgerText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;

namespace {

// The emoji suffixes the greeting ends with, one per part of the day; the expected strings are
// built from them so each case differs only in its words and name.
const QString kSun = QStringLiteral("\u2600\uFE0F");
const QString kWave = QStringLiteral("\U0001F44B");
const QString kMoon = QStringLiteral("\U0001F319");

TEST(DashboardGreeting, ByHourAndName)
{
    struct Case
    {
        int hour;
        int minute;
        QString name;
        QString expected;
    };
    // Hours 0 to 11 give morning, 12 to 17 afternoon and 18 to 23 evening; the cases sit on each
    // edge (11:59 against 12:00, 17:59 against 18:00). A non-empty name is joined with a comma and
    // a space before the final space and emoji, so a name of three spaces yields five spaces after
    // the comma.
    const QList<Case> cases{
        {0, 30, {}, QStringLiteral("Good morning ") + kSun},
        {11, 59, QStringLiteral("Ama"), QStringLiteral("Good morning, Ama ") + kSun},
        {12, 0, {}, QStringLiteral("Good afternoon ") + kWave},
        {17, 59, QStringLiteral("Ama"), QStringLiteral("Good afternoon, Ama ") + kWave},
        {18, 0, {}, QStringLiteral("Good evening ") + kMoon},
        {23, 59, QStringLiteral("Kofi"), QStringLiteral("Good evening, Kofi ") + kMoon},
        // A name of spaces only is shown as stored, never trimmed.
        {14, 0, QStringLiteral("   "), QStringLiteral("Good afternoon,     ") + kWave},
        // A name that looks like markup is only text here; the label shows it plain.
        {9, 0, QStringLiteral("<b>Eve</b>"), QStringLiteral("Good morning, <b>Eve</b> ") + kSun},
    };
    for (const Case& c : cases) {
        const QDateTime at = test::local(2026, 3, 10, c.hour, c.minute);
        EXPECT_EQ(DashboardFigures::greeting(at, c.name), c.expected) << c.hour << ":" << c.minute;
        // The hour overload gets no minute, so it must give the same text as the date-time
        // overload for every case.
        EXPECT_EQ(DashboardFigures::greeting(c.hour, c.name), c.expected);
    }
}

TEST(DashboardGreeting, UsesTheLocalHour)
{
    // Sets the process time zone for this scope only, so greeting must read the local hour of a
    // UTC instant rather than its UTC hour.
    test::ScopedZone zone("Asia/Tokyo");
    // 02:00 UTC is 11:00 in Tokyo.
    const QDateTime at(QDate(2026, 3, 10), QTime(2, 0), Qt::UTC);
    EXPECT_EQ(DashboardFigures::greeting(at, {}), QStringLiteral("Good morning ") + kSun);
    // One hour later is 12:00 in Tokyo, crossing into the afternoon, which shows the boundary
    // follows the local clock.
    EXPECT_EQ(DashboardFigures::greeting(at.addSecs(3600), {}), QStringLiteral("Good afternoon ") + kWave);
}

TEST(DashboardSavingsRate, CutTowardZeroOrDash)
{
    struct Case
    {
        double income;
        double expenses;
        QString expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rate is (income - expenses) / income as a percent, cut toward zero: keeping 129 of 1000
    // is 12.9, shown as 12%. Income at or below zero, or NaN, gives the dash instead of a number.
    // A result beyond the 64-bit integer range stops at its minimum, as with 1e300 spent on an
    // income of 1e-300 or an infinite spend, while a NaN spend gives 0%.
    const QList<Case> cases{
        {1000, 871, QStringLiteral("12%")},
        {2000, 500, QStringLiteral("75%")},
        {1000, 1000, QStringLiteral("0%")},
        {1000, 1005, QStringLiteral("0%")}, // -0.5 % is cut to 0, no minus sign
        {1000, 1500, QStringLiteral("-50%")},
        {1000, 0, QStringLiteral("100%")},
        {0, 500, QStringLiteral("\u2014")},
        {0, 0, QStringLiteral("\u2014")},
        {-10, 0, QStringLiteral("\u2014")},
        {nan, 10, QStringLiteral("\u2014")},
        // A tiny income against a huge spend stays a whole number instead of overflowing.
        {1e-300, 1e300, QStringLiteral("-9223372036854775808%")},
        {1000, inf, QStringLiteral("-9223372036854775808%")},
        {1000, nan, QStringLiteral("0%")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardFigures::savingsRateText(c.income, c.expenses), c.expected) << c.income << " " << c.expenses;
}

TEST(DashboardMonthTiles, TransfersNeverMoveTheTiles)
{
    // Only income and expenses dated in the month of now count: the 5000 transfer and the 999 from
    // 27 February are ignored. So net is 1000 - 871 = 129, and the rate text matches the 12% in
    // the savings-rate table.
    AppData data;
    const QDateTime now = test::local(2026, 3, 20);
    data.transactions = {test::income(1000, test::local(2026, 3, 2)), test::expense(871, test::local(2026, 3, 3)),
                         test::tx(TxType::Transfer, 5000, test::local(2026, 3, 4)),
                         test::income(999, test::local(2026, 2, 27))};
    const MonthTileFigures tiles = DashboardFigures::monthTiles(data, now);
    EXPECT_DOUBLE_EQ(tiles.income, 1000);
    EXPECT_DOUBLE_EQ(tiles.expenses, 871);
    EXPECT_DOUBLE_EQ(tiles.net, 129);
    EXPECT_EQ(tiles.savingsRate, QStringLiteral("12%"));
}

TEST(DashboardHero, PresenceAndPillSign)
{
    const QDateTime now = test::local(2026, 6, 15);
    // setUp fills an empty document for the case; shown, change and sparkline are what the card
    // must report. The cases show that a wallet brings the card unless it is archived, even when
    // it is left out of net worth.
    struct Case
    {
        const char* name;
        std::function<void(AppData&)> setUp;
        bool shown;
        double change;
        bool sparkline;
    };
    const QList<Case> cases{
        {"nothing", [](AppData&) {}, false, 0, false},
        {"archived wallets only",
         [](AppData& d) {
             Account a = test::wallet(QStringLiteral("Old"), AccountType::Checking, 100);
             a.archived = true;
             d.accounts = {a};
         },
         false, 0, false},
        {"wallet left out of net worth still brings the card",
         [](AppData& d) {
             Account a = test::wallet(QStringLiteral("Side"), AccountType::Checking, 100);
             a.includeInNetWorth = false;
             d.accounts = {a};
         },
         true, 0, false},
        {"holdings only: no sparkline, zero change",
         [](AppData& d) {
             Holding h;
             h.quantity = 2;
             h.currentPrice = 50;
             d.holdings = {h};
         },
         true, 0, false},
        {"growth",
         [](AppData& d) {
             // The wallet's opening 100 is in every point of the history, so only the April income
             // shows as change: 400 between the first and the last month.
             const Account a = test::wallet(QStringLiteral("Main"), AccountType::Checking, 100);
             d.accounts = {a};
             Transaction t = test::income(400, test::local(2026, 4, 2));
             t.accountID = a.id;
             d.transactions = {t};
         },
         true, 400, true},
        {"fall",
         [](AppData& d) {
             // A 250 expense in May lowers the last point against the first, giving a change of
             // minus 250.
             const Account a = test::wallet(QStringLiteral("Main"), AccountType::Checking, 1000);
             d.accounts = {a};
             Transaction t = test::expense(250, test::local(2026, 5, 2));
             t.accountID = a.id;
             d.transactions = {t};
         },
         true, -250, true},
    };
    for (const Case& c : cases) {
        AppData data;
        c.setUp(data);
        const HeroFigures hero = DashboardFigures::hero(data, now);
        EXPECT_EQ(hero.shown, c.shown) << c.name;
        if (!hero.shown)
            continue;
        // Whenever the card is shown, the history has six monthly points and a change is reported
        // even when it is zero; the sparkline is only wanted when some point is non-zero.
        EXPECT_EQ(hero.history.size(), 6) << c.name;
        EXPECT_TRUE(hero.hasChange) << c.name;
        EXPECT_DOUBLE_EQ(hero.change, c.change) << c.name;
        EXPECT_EQ(hero.hasSparkline, c.sparkline) << c.name;
    }
}

TEST(DashboardHero, HoldingsCountInNetWorthNotHistory)
{
    AppData data;
    Holding h;
    h.quantity = 3;
    h.currentPrice = 100;
    data.holdings = {h};
    const HeroFigures hero = DashboardFigures::hero(data, test::local(2026, 6, 15));
    // Three units at 100 give 300 of net worth and assets, yet the history takes no part of them,
    // so every point stays 0.
    EXPECT_DOUBLE_EQ(hero.netWorth, 300);
    EXPECT_DOUBLE_EQ(hero.assets, 300);
    EXPECT_DOUBLE_EQ(hero.liabilities, 0);
    for (const NetWorthPoint& p : hero.history)
        EXPECT_EQ(p.value, 0);
}

TEST(DashboardProjection, NetAndYear)
{
    AppData data;
    const QDateTime now = test::local(2026, 6, 15);
    // With no transactions the projection is the default-constructed value, compared whole through
    // its equality.
    EXPECT_EQ(DashboardFigures::projection(data, now), ProjectionFigures{});

    data.transactions = {test::income(2000, test::local(2026, 6, 1)), test::expense(2300, test::local(2026, 6, 2))};
    const ProjectionFigures p = DashboardFigures::projection(data, now);
    // One month with 2000 in and 2300 out: the averages equal those sums, net is 2000 - 2300 =
    // -300, and perYear is twelve times that, -3600.
    EXPECT_DOUBLE_EQ(p.avgIncome, 2000);
    EXPECT_DOUBLE_EQ(p.avgSpend, 2300);
    EXPECT_DOUBLE_EQ(p.net, -300);
    EXPECT_DOUBLE_EQ(p.perYear, -3600);
}

// Builds a wishlist item with only name, price and saved set; every other field keeps its default.
WishlistItem wish(const QString& name, double price, double saved)
{
    WishlistItem w;
    w.name = name;
    w.price = price;
    w.saved = saved;
    return w;
}

TEST(DashboardWishes, ProgressTable)
{
    struct Case
    {
        double price;
        double saved;
        double progress;
    };
    // Progress is saved / price, capped at 1 but not floored, so -10 saved on 100 gives -0.1. A
    // price of zero, below zero or NaN gives 0 instead of a quotient.
    const QList<Case> cases{
        {100, 25, 0.25}, {100, 0, 0},   {0, 50, 0},       {-5, 50, 0},
        {100, 150, 1},   {100, 100, 1}, {100, -10, -0.1}, {std::numeric_limits<double>::quiet_NaN(), 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DashboardFigures::wishProgress(wish({}, c.price, c.saved)), c.progress)
            << c.price << " " << c.saved;
}

TEST(DashboardWishes, FiveHighestStableOrder)
{
    // Progress is a 0.1, b 0.5, c 0 (price 0), d 0.5, e 2 capped to 1, and f 0.3. Sorting highest
    // first with ties kept in list order gives e, b, d, f, a, and c comes sixth, so the limit of
    // five cuts it.
    const QList<WishlistItem> list{wish(QStringLiteral("a"), 100, 10), wish(QStringLiteral("b"), 100, 50),
                                   wish(QStringLiteral("c"), 0, 10),   wish(QStringLiteral("d"), 100, 50),
                                   wish(QStringLiteral("e"), 10, 20),  wish(QStringLiteral("f"), 100, 30)};
    QStringList names;
    for (const WishProgress& w : DashboardFigures::topWishes(list))
        names << w.item.name;
    EXPECT_EQ(names, QStringList({"e", "b", "d", "f", "a"}));
    EXPECT_TRUE(DashboardFigures::topWishes({}).isEmpty());
}

TEST(DashboardWishes, PriorityEmoji)
{
    // Each priority tested maps to its own fixed emoji string, compared exactly.
    EXPECT_EQ(DashboardFigures::priorityEmoji(WishPriority::Low), QStringLiteral("\U0001F331"));
    EXPECT_EQ(DashboardFigures::priorityEmoji(WishPriority::Medium), QStringLiteral("\u2B50\uFE0F"));
    EXPECT_EQ(DashboardFigures::priorityEmoji(WishPriority::High), QStringLiteral("\U0001F525"));
    EXPECT_EQ(DashboardFigures::priorityEmoji(WishPriority::Dream), QStringLiteral("\U0001F48E"));
}

TEST(DashboardSpending, ChartHeight)
{
    // Up to five bars the chart keeps the base height of 160, and each bar past five adds 32 (six
    // gives 192, seven 224) until it stops at 256 from eight on. Zero and negative counts get the
    // base height.
    const QList<std::pair<int, int>> cases{{0, 160}, {1, 160}, {3, 160},  {5, 160}, {6, 192},
                                           {7, 224}, {8, 256}, {12, 256}, {-1, 160}};
    for (const auto& [n, height] : cases)
        EXPECT_EQ(DashboardFigures::spendingChartHeight(n), height) << n;
}

TEST(DashboardBudgets, RatioAndLevelThresholds)
{
    struct Case
    {
        double spent;
        double limit;
        double ratio;
        BudgetLevel level;
    };
    // The ratio is spent / limit, and 0 when the limit is zero or negative, whatever was spent.
    // Below 0.75 is Comfortable, 0.75 up to just under 1 is Close, and 1 or more is Over; 700 of
    // 800 is 0.875, so Close.
    const QList<Case> cases{
        {50, 0, 0, BudgetLevel::Comfortable},
        {0, 100, 0, BudgetLevel::Comfortable},
        {74.99, 100, 0.7499, BudgetLevel::Comfortable},
        {75, 100, 0.75, BudgetLevel::Close},
        {99.99, 100, 0.9999, BudgetLevel::Close},
        {100, 100, 1, BudgetLevel::Over},
        {150, 100, 1.5, BudgetLevel::Over},
        {700, 800, 0.875, BudgetLevel::Close},
        {10, -5, 0, BudgetLevel::Comfortable},
    };
    for (const Case& c : cases) {
        const double ratio = DashboardFigures::budgetRatio(c.spent, c.limit);
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.spent << "/" << c.limit;
        EXPECT_EQ(DashboardFigures::budgetLevel(ratio), c.level) << c.spent << "/" << c.limit;
    }
}

TEST(DashboardRecent, FirstEightAndDividers)
{
    AppData data;
    EXPECT_TRUE(DashboardFigures::recent(data).isEmpty());
    // Ten expenses stored newest first, on 20 March back to 11 March, with amounts 1 to 10.
    for (int i = 0; i < 10; ++i)
        data.transactions.append(test::expense(i + 1, test::local(2026, 3, 20 - i)));
    const QList<Transaction> shown = DashboardFigures::recent(data);
    ASSERT_EQ(shown.size(), 8);
    // recent keeps the first eight in stored order, so the last row shown is the eighth stored
    // transaction and the last two are dropped.
    EXPECT_EQ(shown.first().id, data.transactions.first().id);
    EXPECT_EQ(shown.last().id, data.transactions.at(7).id);
    int dividers = 0;
    for (int i = 0; i < shown.size(); ++i)
        dividers += DashboardFigures::dividerAfter(shown, i) ? 1 : 0;
    // A divider follows every row but the last: eight rows give seven dividers, and a single row
    // gets none.
    EXPECT_EQ(dividers, 7);
    EXPECT_FALSE(DashboardFigures::dividerAfter(shown, 7));

    const QList<Transaction> one = {data.transactions.first()};
    EXPECT_FALSE(DashboardFigures::dividerAfter(one, 0));
}

TEST(DashboardCompactRow, PictureRule)
{
    Transaction t = test::expense(5, test::local(2026, 3, 5));
    // A stored image always wins; without one, the flag picks a logo when true and a badge when
    // false.
    EXPECT_EQ(DashboardFigures::rowPicture(t, false), RowPicture::Badge);
    EXPECT_EQ(DashboardFigures::rowPicture(t, true), RowPicture::Logo);
    t.image = QStringLiteral("photo.jpg");
    EXPECT_EQ(DashboardFigures::rowPicture(t, true), RowPicture::Image);
    EXPECT_EQ(DashboardFigures::rowPicture(t, false), RowPicture::Image);
}

TEST(DashboardCompactRow, SignedAmountTitleAndSubtitle)
{
    // Fixes the locale for this scope, so currency and date text come out the same on every
    // machine.
    test::ScopedLocale us;
    struct Case
    {
        TxType type;
        QString currency;
        QString expected;
    };
    // Expenses get a leading negative sign and income and transfers a plus; the symbol comes from
    // the transaction's own currency, so EUR shows its own symbol rather than the dollar.
    const QList<Case> cases{
        {TxType::Expense, QStringLiteral("USD"), QStringLiteral("\u2212$12.50")},
        {TxType::Income, QStringLiteral("USD"), QStringLiteral("+$12.50")},
        {TxType::Transfer, QStringLiteral("USD"), QStringLiteral("+$12.50")},
        {TxType::Expense, QStringLiteral("EUR"), QStringLiteral("\u2212\u20AC12.50")},
    };
    for (const Case& c : cases) {
        Transaction t = test::tx(c.type, 12.5, test::local(2026, 3, 5), QStringLiteral("Dining"), c.currency);
        EXPECT_EQ(ledger::signedAmount(t), c.expected);
    }

    Transaction t = test::expense(3, test::local(2026, 3, 5), QStringLiteral("Dining"));
    // The title is the subcategory when one is set and the category otherwise. The subtitle is the
    // date alone, or the payee, a middle dot and the date once a payee is set.
    EXPECT_EQ(DashboardFigures::rowTitle(t), QStringLiteral("Dining"));
    EXPECT_EQ(DashboardFigures::rowSubtitle(t), QStringLiteral("Mar 5, 2026"));
    t.subcategory = QStringLiteral("Coffee");
    t.payee = QStringLiteral("Bean Bar");
    EXPECT_EQ(DashboardFigures::rowTitle(t), QStringLiteral("Coffee"));
    EXPECT_EQ(DashboardFigures::rowSubtitle(t), QStringLiteral("Bean Bar \u00B7 Mar 5, 2026"));
}

TEST(DashboardNewTransaction, EditorDefaults)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("GHS");
    const QDateTime now = test::local(2026, 3, 10, 15, 42);
    // Two calls at the same instant still get different ids. Every other field is the editor's
    // blank: an expense of 0 in category Other, dated now, in the document's base currency, with
    // no wallet, texts, tags, splits or companions, and not cleared.
    const Transaction a = DashboardFigures::newTransaction(data, now);
    const Transaction b = DashboardFigures::newTransaction(data, now);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.date, now);
    EXPECT_EQ(a.type, TxType::Expense);
    EXPECT_EQ(a.category, QStringLiteral("Other"));
    EXPECT_EQ(a.amount, 0);
    EXPECT_EQ(a.currency, QStringLiteral("GHS"));
    for (const QString* text : {&a.payee, &a.subcategory, &a.note, &a.attachment, &a.image})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(a.accountID.has_value());
    EXPECT_FALSE(a.transferAccountID.has_value());
    EXPECT_TRUE(a.tags.isEmpty());
    EXPECT_TRUE(a.splits.isEmpty());
    EXPECT_TRUE(a.companions.isEmpty());
    EXPECT_FALSE(a.cleared);
}

} // namespace

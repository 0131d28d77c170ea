/*
 * Tests the dashboard page through the DashboardTest fixture: each test seeds AppData with
 * setData, builds a page with makeView and finds widgets by object name with the test::child and
 * test::children helpers. setData also works after the view exists, and the live page then
 * redraws, which several tests rely on. Assertions cover card texts, tints, caps and sort orders,
 * empty states, accessible names, the Ctrl+N and quick-add sheets, and layout at two window sizes.
 * Some tests build BudgetRow, ActivityCard or HeroCard on their own, without a page.
 */
#include "ChildByName.h"
#include "DashboardFixture.h"
#include "EventLoop.h"

#include "AccessibleTree.h"
#include "core/store/LogoService.h"
#include "gui/dashboard/ActivityCard.h"
#include "gui/dashboard/AlertsCard.h"
#include "gui/dashboard/HeroCard.h"
#include "gui/dashboard/IncomeCard.h"
#include "gui/dashboard/ListCards.h"
#include "gui/dashboard/MonthTiles.h"
#include "gui/dashboard/Sparkline.h"
#include "gui/dashboard/SpendingCard.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/BudgetRow.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/SectionHeader.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"
#include "platform/speech/SpeechService.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextLayout>

using namespace kv;
using namespace kv::test;

namespace {

// Appended after the greeting, with a space before it, whether or not a name is set; tests compare
// against this constant rather than repeating the escape.
const QString kWave = QStringLiteral("\U0001F44B");

// Builds an account with only its name and opening balance set; tests that link transactions to it
// read its id from the returned copy.
Account wallet(const QString& name, double opening)
{
    Account a;
    a.name = name;
    a.openingBalance = opening;
    return a;
}

// A grid's tile by its place in reading order (left to right, then down); null past the last.
StatTile* tileAt(const TileGrid* grid, int index)
{
    // QList::value returns a default-constructed pointer for an index out of range, which is where
    // the null comes from, instead of a bounds failure.
    return test::children<StatTile>(grid, QStringLiteral("statTile")).value(index);
}

} // namespace

// The markup in the stored name must come through as literal characters, which only holds because
// the label is set to PlainText; as rich text, QLabel would interpret the tags.
TEST_F(DashboardTest, GreetingUsesTheStoredNameAndRedrawsOnChange)
{
    auto view = makeView();
    // With no name set there is no comma: just the greeting, a space and the emoji constant; the
    // time-of-day word depends on the fixture's clock.
    EXPECT_EQ(test::child<QLabel>(view, "dashboardGreeting")->text(), QStringLiteral("Good afternoon ") + kWave);
    EXPECT_EQ(test::child<QLabel>(view, "dashboardGreeting")->textFormat(), Qt::PlainText);
    // The view already exists here, so this checks that a data change reaches a live page and not
    // only freshly built ones.
    setData([](AppData& d) { d.settings.userName = QStringLiteral("<b>Ama</b>"); });
    EXPECT_EQ(test::child<QLabel>(view, "dashboardGreeting")->text(),
              QStringLiteral("Good afternoon, <b>Ama</b> ") + kWave);
}

TEST_F(DashboardTest, HeroCardOnlyWithAnActiveWalletOrHoldingAndItsPillSign)
{
    auto view = makeView();
    // Empty data has no account and no holding, so the hero card stays hidden.
    EXPECT_TRUE(test::child<HeroCard>(view, "heroCard")->isHidden());

    Account archived = wallet(QStringLiteral("Old"), 50);
    archived.archived = true;
    // An archived account alone does not make the card appear.
    setData([&](AppData& d) { d.accounts = {archived}; });
    EXPECT_TRUE(test::child<HeroCard>(view, "heroCard")->isHidden());

    const Account main = wallet(QStringLiteral("Main"), 1000);
    // An expense of 250 against Main's opening 1000 leaves 750; the archived account's 50 does not
    // enter the net worth shown below.
    setData([&](AppData& d) {
        d.accounts = {archived, main};
        Transaction spend =
            makeTx(QStringLiteral("Rent"), 250, TxType::Expense, utc(2026, 2, 2), QStringLiteral("Rent"));
        spend.accountID = main.id;
        d.transactions = {spend};
    });
    ASSERT_FALSE(test::child<HeroCard>(view, "heroCard")->isHidden());
    HeroCard* hero = test::child<HeroCard>(view, "heroCard");
    EXPECT_EQ(test::heroAmount(*hero), QStringLiteral("$750.00"));
    // Net worth fell from 1000 to 750 over the window, so the pill is not rising and shows only
    // the magnitude, 250.
    EXPECT_FALSE(test::child<HeroPill>(hero, "heroPill")->rising());
    EXPECT_EQ(test::child<HeroPill>(hero, "heroPill")->text(),
              QStringLiteral("$250.00")); // no minus sign: the arrow carries it
    // The accessible name spells out the direction that the arrow shows only visually.
    EXPECT_EQ(test::child<HeroPill>(hero, "heroPill")->accessibleName(), QStringLiteral("Down $250.00 over 6 months"));
    EXPECT_FALSE(test::child<Sparkline>(hero, "heroSparkline")->isHidden());
    // One point per month of the six-month window.
    EXPECT_EQ(test::child<Sparkline>(hero, "heroSparkline")->values().size(), 6);
    // Three foot metrics are expected; only the first two are checked: the net worth again, and
    // zero for this data.
    const auto foot = test::children<FitLabel>(hero, "heroMetricValue");
    ASSERT_EQ(foot.size(), 3);
    EXPECT_EQ(foot[0]->text(), QStringLiteral("$750.00"));
    EXPECT_EQ(foot[1]->text(), QStringLiteral("$0.00"));

    // Holdings alone: net worth from them, a flat history without a sparkline, a rising zero pill.
    Holding h;
    // A holding worth 2 × 60 = 120 is the only source of net worth once accounts and transactions
    // are cleared.
    h.quantity = 2;
    h.currentPrice = 60;
    setData([&](AppData& d) {
        d.accounts.clear();
        d.transactions.clear();
        d.holdings = {h};
    });
    // The card stays shown with holdings alone, so a holding counts like an active wallet.
    ASSERT_FALSE(hero->isHidden());
    EXPECT_EQ(test::heroAmount(*hero), QStringLiteral("$120.00"));
    // With no transactions the history is flat, and the sparkline is hidden rather than drawn as a
    // level line.
    EXPECT_TRUE(test::child<Sparkline>(hero, "heroSparkline")->isHidden());
    // A change of zero counts as rising.
    EXPECT_TRUE(test::child<HeroPill>(hero, "heroPill")->rising());
    EXPECT_EQ(test::child<HeroPill>(hero, "heroPill")->text(), QStringLiteral("$0.00"));
}

TEST_F(DashboardTest, MonthTilesValuesSavingsRateAndNetTint)
{
    // One month's income and spending, the rate text expected on tile 3, and whether the net tile
    // (index 2) takes the negative tint.
    struct Case
    {
        double income;
        double spent;
        QString rate;
        bool negative;
    };
    // 1000 and 871 keep 129, which is 12.9% of income, shown as 12%, so the rate is cut down, not
    // rounded. Zero income gives the dash escape, since no rate can be formed. 1000 and 1500 net
    // −500, which is −50%. 1000 and 1000 net zero, and zero still takes the positive tint.
    const QList<Case> cases{{1000, 871, QStringLiteral("12%"), false},
                            {0, 0, QStringLiteral("\u2014"), false},
                            {1000, 1500, QStringLiteral("-50%"), true},
                            {1000, 1000, QStringLiteral("0%"), false}};
    auto view = makeView();
    for (const Case& c : cases) {
        // Every case rewrites the transactions on the same view, so the tiles must refresh from
        // the previous case's figures, not only from an empty start.
        setData([&](AppData& d) {
            d.transactions.clear();
            // A zero amount adds no transaction at all, which is how the zero-income case reaches
            // the dash.
            if (c.income > 0)
                d.transactions.append(makeTx(QStringLiteral("Pay"), c.income, TxType::Income, utc(2026, 3, 2)));
            if (c.spent > 0)
                d.transactions.append(makeTx(QStringLiteral("Shop"), c.spent, TxType::Expense, utc(2026, 3, 3)));
        });
        MonthTiles* tiles = test::child<MonthTiles>(view, "monthTiles");
        // Tile order is income, spending, net, savings rate, as the later test on which tiles
        // change also shows.
        ASSERT_EQ(tiles->count(), 4);
        EXPECT_EQ(tileAt(tiles, 3)->value(), c.rate);
        // The rate text is streamed on failure to tell which case broke.
        EXPECT_EQ(tiles->tint(2), c.negative ? Theme::negative() : Theme::positive()) << c.rate.toStdString();
        // Read as one label, the title with its figure.
        EXPECT_EQ(tileAt(tiles, 0)->accessibleName(),
                  QStringLiteral("Income this month, ") + tileAt(tiles, 0)->value());
        // The rate tile's name adds a trailing phrase that explains the figure, beyond the title
        // and value given to the other tiles.
        EXPECT_EQ(tileAt(tiles, 3)->accessibleName(),
                  QStringLiteral("Savings rate, ") + c.rate + QStringLiteral(", of income kept"));
    }
}

TEST_F(DashboardTest, CardCapsOrdersAndEmptyStates)
{
    auto view = makeView();
    // Nothing at all: no alerts, budgets or wishes; hints for spending and recent activity.
    EXPECT_TRUE(test::child<AlertsCard>(view, "alertsCard")->isHidden());
    EXPECT_TRUE(test::child<BudgetCard>(view, "budgetCard")->isHidden());
    EXPECT_TRUE(test::child<WishlistCard>(view, "wishlistCard")->isHidden());
    // With no expenses, the spending card shows its hint at 160 pixels, the same as the smallest
    // bar chart in the next test.
    EXPECT_TRUE(test::showsEmptyHint(*test::child<SpendingCard>(view, "spendingCard"), "spendingEmpty"));
    EXPECT_EQ(test::child<EmptyHint>(view, "spendingEmpty")->text(), QStringLiteral("No expenses yet this month."));
    EXPECT_EQ(test::child<EmptyHint>(view, "spendingEmpty")->height(), 160);
    EXPECT_TRUE(test::showsEmptyHint(*test::child<ActivityCard>(view, "activityCard"), "activityEmpty"));
    // The income chart always spans six months ending in March, the fixture's current month, and
    // holds zeros when there is no data.
    EXPECT_EQ(test::child<IncomeCard>(view, "incomeCard")->monthLabels(),
              QStringList({"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"})); // six months, always
    EXPECT_EQ(test::child<IncomeCard>(view, "incomeCard")->incomeValues(), QList<double>({0, 0, 0, 0, 0, 0}));

    // Twelve categories, each spending 10 × (i + 1) on March 1 + i, so Pets is both the latest and
    // the largest, at 120.
    const QStringList categories = {"Groceries",     "Dining", "Rent",   "Bills",         "Transport", "Shopping",
                                    "Entertainment", "Health", "Travel", "Subscriptions", "Education", "Pets"};
    setData([&](AppData& d) {
        for (int i = 0; i < categories.size(); ++i)
            d.transactions.append(makeTx(QStringLiteral("P%1").arg(i), 10 * (i + 1), TxType::Expense,
                                         utc(2026, 3, 1 + i), categories[i]));
        // Reversing leaves the list newest and largest first, from Pets back to Groceries.
        std::reverse(d.transactions.mutableBegin(), d.transactions.mutableEnd());
        // Budgets of 100 for the first nine categories, which spent 10 to 90, so their use runs
        // from 10% to 90%.
        for (int i = 0; i < 9; ++i) {
            Budget b;
            b.category = categories[i];
            b.monthlyLimit = 100;
            d.budgets.append(b);
        }
        // Six wishes priced at 100, with 0 to 50 saved; Wish 5 is the furthest along.
        for (int i = 0; i < 6; ++i) {
            WishlistItem w;
            w.name = QStringLiteral("Wish %1").arg(i);
            w.price = 100;
            w.saved = 10 * i;
            d.wishlist.append(w);
        }
    });
    SpendingBars* bars = test::child<SpendingBars>(view, "spendingBars");
    EXPECT_FALSE(test::showsEmptyHint(*test::child<SpendingCard>(view, "spendingCard"), "spendingEmpty"));
    // Twelve categories are capped at eight bars, sorted by total.
    ASSERT_EQ(bars->totals().size(), 8);
    EXPECT_EQ(bars->totals().first().category, QStringLiteral("Pets")); // largest first
    // Eight bars give 256 pixels; with the next test's points, this fits 32 pixels a bar with a
    // floor of 160.
    EXPECT_EQ(bars->height(), 256);
    EXPECT_EQ(bars->amountTexts().first(), QStringLiteral("$120.00"));
    // The description lists category and amount pairs, separated by semicolons, in bar order.
    EXPECT_TRUE(bars->accessibleDescription().startsWith(QStringLiteral("Pets $120.00; Education $110.00")));

    EXPECT_FALSE(test::child<BudgetCard>(view, "budgetCard")->isHidden());
    // Nine budgets are capped at six rows.
    EXPECT_EQ(test::child<BudgetCard>(view, "budgetCard")->rowCount(), 6);
    const auto budgetRows = test::child<BudgetCard>(view, "budgetCard")->findChildren<BudgetRow*>();
    ASSERT_EQ(budgetRows.size(), 6);
    EXPECT_EQ(budgetRows.first()->accessibleName(), QStringLiteral("Travel")); // highest use first: 90 of 100
    // Six wishes are capped at five rows, the one with the most saved first.
    EXPECT_EQ(test::child<WishlistCard>(view, "wishlistCard")->rowCount(), 5);
    const auto wishNames =
        test::child<WishlistCard>(view, "wishlistCard")->findChildren<QLabel*>(QStringLiteral("wishName"));
    // The accessible name puts the escape characters before the wish's name.
    EXPECT_EQ(wishNames.first()->accessibleName(), QStringLiteral("\u2B50\uFE0F Wish 5"));

    ActivityCard* activity = test::child<ActivityCard>(view, "activityCard");
    EXPECT_FALSE(test::showsEmptyHint(*activity, "activityEmpty"));
    // Recent activity caps at eight rows and puts a divider only between neighbouring rows, hence
    // seven dividers.
    ASSERT_EQ(test::activityRows(*activity).size(), 8);
    EXPECT_EQ(test::activityDividers(*activity), 7);
    // The newest row is Pets on March 12; an expense carries the minus character in the escape,
    // not the ASCII hyphen used in tile values.
    EXPECT_EQ(test::compactAmount(*test::activityRows(*activity).first()), QStringLiteral("\u2212$120.00"));

    // Cutting the list to one transaction leaves one row and no divider, so rows and dividers must
    // be taken away when the list shrinks.
    setData([&](AppData& d) { d.transactions = {d.transactions.first()}; });
    EXPECT_EQ(test::activityRows(*activity).size(), 1);
    EXPECT_EQ(test::activityDividers(*activity), 0);
}

TEST_F(DashboardTest, SpendingChartHeightFollowsTheBars)
{
    auto view = makeView();
    // Three bars still get the 160 floor, while 6 and 7 bars grow 32 pixels per bar.
    for (const auto& [count, height] : QList<std::pair<int, int>>{{3, 160}, {6, 192}, {7, 224}}) {
        // The binding is captured through n because a C++17 lambda cannot capture a structured
        // binding.
        setData([&, n = count](AppData& d) {
            d.transactions.clear();
            // Each transaction has its own category, so n transactions make n bars.
            for (int i = 0; i < n; ++i)
                d.transactions.append(
                    makeTx(QStringLiteral("P"), 5 + i, TxType::Expense, utc(2026, 3, 5), QStringLiteral("C%1").arg(i)));
        });
        EXPECT_EQ(test::child<SpendingBars>(view, "spendingBars")->height(), height) << count;
    }
}

TEST_F(DashboardTest, HeadsUpListsTheAnomaliesAsPlainText)
{
    // A limit of 10 against 50 spent in that category is over budget, which yields an anomaly; the
    // markup in the category checks that the alert shows it literally.
    Budget b;
    b.category = QStringLiteral("<i>Dining</i>");
    b.monthlyLimit = 10;
    setData([&](AppData& d) {
        d.budgets = {b};
        d.transactions = {makeTx(QStringLiteral("Cafe"), 50, TxType::Expense, utc(2026, 3, 5), b.category)};
    });
    // The view is built after the data is set, so the card is filled when it is constructed.
    auto view = makeView();
    ASSERT_FALSE(test::child<AlertsCard>(view, "alertsCard")->isHidden());
    const auto lines = test::children<QLabel>(test::child<AlertsCard>(view, "alertsCard"), "alertLine");
    ASSERT_FALSE(lines.isEmpty());
    QStringList anomalies;
    // The expected lines come from the fixture's figures at the current clock, so the card must
    // show exactly those texts in that order, without the test restating their wording.
    for (const Anomaly& anomaly : figures.anomalies(Clock::now()))
        anomalies << anomaly.text;
    QStringList shown;
    for (QLabel* line : lines)
        shown << line->text();
    EXPECT_EQ(shown, anomalies);
    for (QLabel* line : lines) {
        // PlainText keeps the category's markup literal, and word wrap lets a long alert span
        // several lines.
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        EXPECT_TRUE(line->wordWrap());
    }
}

TEST_F(DashboardTest, ProjectionTilesAndTints)
{
    // Income of 2000 and spending of 2300 in March net −300 for the month.
    setData([](AppData& d) {
        d.transactions = {makeTx(QStringLiteral("Pay"), 2000, TxType::Income, utc(2026, 3, 1)),
                          makeTx(QStringLiteral("Rent"), 2300, TxType::Expense, utc(2026, 3, 2))};
    });
    auto view = makeView();
    TileGrid* tiles = test::child<TileGrid>(view, "projectionTiles");
    ASSERT_EQ(tiles->count(), 4);
    // Tile 2 holds the month's net, −300.
    EXPECT_EQ(tileAt(tiles, 2)->value(), QStringLiteral("-$300.00"));
    // Tile 3 is twelve times the monthly net: −300 × 12 = −3,600, shown with a grouping comma.
    EXPECT_EQ(tileAt(tiles, 3)->value(), QStringLiteral("-$3,600.00"));
    EXPECT_EQ(tiles->tint(2), Theme::negative());
    EXPECT_EQ(tiles->tint(3), Theme::negative());
    EXPECT_EQ(tiles->tint(1), Theme::warm());

    // With no transactions both tiles are zero, and zero takes the positive tint, as in the month
    // tiles.
    setData([](AppData& d) { d.transactions.clear(); });
    EXPECT_EQ(tileAt(tiles, 2)->value(), QStringLiteral("$0.00"));
    EXPECT_EQ(tiles->tint(2), Theme::positive());
    EXPECT_EQ(tiles->tint(3), Theme::positive());
}

TEST(DashboardBudgetRow, ColourThresholdsOfTheEffectiveLimit)
{
    struct Case
    {
        double spent;
        double limit;
        QColor colour;
        bool warning;
    };
    // Use is spent over limit: 74% stays positive, 75% turns warm, and 100% and above turn
    // negative with a warning. 700 of 800 is 87.5%, which is warm. A zero limit with nothing spent
    // counts as positive.
    const QList<Case> cases{{0, 0, Theme::positive(), false},    {74, 100, Theme::positive(), false},
                            {75, 100, Theme::warm(), false},     {100, 100, Theme::negative(), true},
                            {150, 100, Theme::negative(), true}, {700, 800, Theme::warm(), false}};
    // Held for the rest of the test, so the amount formatting checked below does not depend on the
    // machine's locale.
    const ScopedLocale usEnglish;
    for (const Case& c : cases) {
        Budget b;
        b.category = QStringLiteral("Dining");
        b.subcategory = QStringLiteral("Coffee");
        // The row takes the spent amount and the effective limit as arguments, so the budget's own
        // monthlyLimit, left unset here, plays no part.
        BudgetRow row(b, c.spent, c.limit, QStringLiteral("$"));
        EXPECT_EQ(row.colour(), c.colour) << c.spent << "/" << c.limit;
        EXPECT_EQ(row.showsWarning(), c.warning) << c.spent << "/" << c.limit;
        // A subcategory, when set, names the row instead of the category.
        EXPECT_EQ(row.accessibleName(), QStringLiteral("Coffee"));
    }
    Budget rollover;
    rollover.rollover = true;
    rollover.note = QStringLiteral("Keep it low");
    // A rollover budget with a zero effective limit still shows both amounts, the limit as $0.00.
    BudgetRow row(rollover, 12.5, 0, QStringLiteral("$"));
    EXPECT_EQ(row.amountsText(), QStringLiteral("$12.50 / $0.00"));
    // The rollover flag and the note each add a child widget that is found by object name.
    EXPECT_NE(test::child<QWidget>(row, "budgetRolloverMark"), nullptr);
    EXPECT_NE(test::child<QLabel>(row, "budgetNote"), nullptr);
}

TEST_F(DashboardTest, CompactRowPictureRuleAndSign)
{
    // A small PNG given in base64, stored below as the logo of the merchant "Logo Shop".
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    bool stored = false;
    // The logo store reports completion through the callback, so the test waits for it before
    // building rows that look the logo up.
    store->logos().setData(png, QStringLiteral("png"), LogoTarget::merchant(QStringLiteral("Logo Shop")), nullptr,
                           [&](const Status&) { stored = true; });
    ASSERT_TRUE(test::waitUntil([&] { return stored; }));
    ASSERT_TRUE(store->logos().has(LogoTarget::merchant(QStringLiteral("Logo Shop"))));
    // Same merchant as the logo but with an attached image, so the stored image is chosen over the
    // logo.
    Transaction withImage = makeTx(QStringLiteral("Logo Shop"), 12.5, TxType::Expense, utc(2026, 3, 9));
    withImage.image = QStringLiteral("receipt.jpg");
    // Income from the logo merchant without an image shows the logo.
    const Transaction logo = makeTx(QStringLiteral("Logo Shop"), 12.5, TxType::Income, utc(2026, 3, 8));
    // A transfer from a merchant without a logo falls back to the category badge.
    const Transaction badge = makeTx(QStringLiteral("Plain"), 12.5, TxType::Transfer, utc(2026, 3, 7));
    setData([&](AppData& d) { d.transactions = {withImage, logo, badge}; });
    auto view = makeView();
    // Rows come newest first, March 9, 8 and 7, matching withImage, logo and badge.
    const auto rows = test::activityRows(*test::child<ActivityCard>(view, "activityCard"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(qobject_cast<StoredImage*>(test::child<QWidget>(rows[0], "compactPicture")));
    EXPECT_TRUE(qobject_cast<MerchantLogo*>(test::child<QWidget>(rows[1], "compactPicture")));
    EXPECT_TRUE(qobject_cast<CategoryBadge*>(test::child<QWidget>(rows[2], "compactPicture")));
    // The expense takes the minus character, while the income and, in this data, the transfer take
    // a plus.
    EXPECT_EQ(test::compactAmount(*rows[0]), QStringLiteral("\u2212$12.50"));
    EXPECT_EQ(test::compactAmount(*rows[1]), QStringLiteral("+$12.50"));
    EXPECT_EQ(test::compactAmount(*rows[2]), QStringLiteral("+$12.50"));
    // The name reads category, payee and date, then the signed amount; the category is makeTx's
    // default, which the expected text shows as Groceries.
    EXPECT_EQ(rows[2]->accessibleName(), QStringLiteral("Groceries, Plain \u00B7 Mar 7, 2026, +$12.50"));
}

TEST_F(DashboardTest, CtrlNOpensANewExpenseInTheBaseCurrency)
{
    // The probe records the editor sheet the page asks for, its transaction and whether it is new,
    // and counts how many editors open.
    SheetProbe probe;
    setData([](AppData& d) { d.settings.baseCurrency = QStringLiteral("GHS"); });
    auto view = makeView();
    auto* shortcut = test::child<QShortcut>(view, "addTransactionShortcut");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(QStringLiteral("Ctrl+N")));
    // Anywhere in the window while the page is shown, not only with the focus inside it.
    EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
    // Emitting activated runs the connected slot directly, without dispatching a key event.
    emit shortcut->activated();
    ASSERT_TRUE(probe.editorTx.has_value());
    EXPECT_TRUE(probe.editorIsNew);
    EXPECT_EQ(probe.editorTx->type, TxType::Expense);
    // A blank new expense: category Other, a zero amount, no payee, the base currency set above,
    // and the fixture's current time as its date.
    EXPECT_EQ(probe.editorTx->category, QStringLiteral("Other"));
    EXPECT_EQ(probe.editorTx->amount, 0);
    EXPECT_EQ(probe.editorTx->currency, QStringLiteral("GHS"));
    EXPECT_EQ(probe.editorTx->date, utc(2026, 3, 20, 15));
    EXPECT_TRUE(probe.editorTx->payee.isEmpty());
    // The sheet is a dialog shown as a child of the view.
    EXPECT_NE(test::shownChild<QDialog>(view, "probeEditor"), nullptr);
    // The page writes nothing itself.
    EXPECT_TRUE(store->data().transactions.isEmpty());
    // While it is up, the shortcut raises the same sheet.
    emit shortcut->activated();
    // Still one: activating again while the sheet is shown opens no second editor.
    EXPECT_EQ(probe.editorCount, 1);
}

TEST_F(DashboardTest, QuickAddGetsTheSameDictationServiceEachTime)
{
    SheetProbe probe;
    auto view = makeView();
    // The button's caption and tool tip are fixed strings, whatever the AI settings are.
    EXPECT_EQ(test::child<QPushButton>(view, "quickAddButton")->text(), QStringLiteral("AI Quick Add"));
    EXPECT_EQ(test::child<QPushButton>(view, "quickAddButton")->toolTip(),
              QStringLiteral("Describe a transaction in plain English (or dictate it)"));
    test::child<QPushButton>(view, "quickAddButton")->click(); // no AI key set: the sheet still opens
    test::shownChild<QDialog>(view, "probeQuickAdd")->close();
    // Processing events lets the close complete before the second click, so the page opens the
    // sheet anew.
    QCoreApplication::processEvents();
    test::child<QPushButton>(view, "quickAddButton")->click();
    // The probe records the dictation service handed to each quick-add sheet.
    ASSERT_EQ(probe.speeches.size(), 2);
    EXPECT_EQ(probe.speeches[0], probe.speeches[1]);
    // That service is the view's own child named dashboardDictation, made once per view and passed
    // to every sheet that the view opens.
    EXPECT_EQ(probe.speeches[0], test::child<SpeechService>(view, "dashboardDictation"));
    // A second view (the section shown again) has a dictation service of its own.
    auto again = makeView();
    EXPECT_NE(test::child<SpeechService>(again, "dashboardDictation"),
              test::child<SpeechService>(view, "dashboardDictation"));
}

TEST_F(DashboardTest, EverythingShownReachesAScreenReader)
{
    // One account of 500, a budget of 100 with 20 spent, a wish of 400 with 100 saved, and March
    // income of 900 against spending of 20, so each card has something to name.
    const Account main = wallet(QStringLiteral("Main"), 500);
    Budget b;
    b.category = QStringLiteral("Dining");
    b.monthlyLimit = 100;
    WishlistItem w;
    w.name = QStringLiteral("Bike");
    w.price = 400;
    w.saved = 100;
    setData([&](AppData& d) {
        d.accounts = {main};
        d.budgets = {b};
        d.wishlist = {w};
        d.transactions = {
            makeTx(QStringLiteral("Cafe"), 20, TxType::Expense, utc(2026, 3, 5), QStringLiteral("Dining")),
            makeTx(QStringLiteral("Pay"), 900, TxType::Income, utc(2026, 3, 1), QStringLiteral("Salary"))};
    });
    auto view = makeView();
    view->show();
    QStringList names;
    QStringList descriptions;
    // Every node's name and description is collected, so a figure is found whether a widget
    // carries it as its name or as its description.
    walkAccessible(QAccessible::queryAccessibleInterface(view.get()), [&](QAccessibleInterface* iface) {
        names << iface->text(QAccessible::Name);
        descriptions << iface->text(QAccessible::Description);
    });
    // Names and descriptions are searched as one text, and the whole text is printed on failure.
    const QString all = names.join(QLatin1Char('\n')) + QLatin1Char('\n') + descriptions.join(QLatin1Char('\n'));
    // Card titles, tile labels and figures. The savings rate is 880 of 900, which is 97.8%, cut to
    // 97%. Net worth stays at $500.00, so the pill reads Up $0.00.
    for (const QString& expected :
         {QStringLiteral("Spending by category"), QStringLiteral("Income vs spending"), QStringLiteral("Budget health"),
          QStringLiteral("Projection"), QStringLiteral("Wishlist progress"), QStringLiteral("Recent activity"),
          QStringLiteral("Net worth, $"), QStringLiteral("$500.00"), QStringLiteral("Assets, $"),
          QStringLiteral("Dining $20.00"), QStringLiteral("Mar: income $900.00, spending $20.00"),
          QStringLiteral("$20.00 / $100.00"), QStringLiteral("$100.00 / $400.00"), QStringLiteral("Savings rate"),
          QStringLiteral("97%"), QStringLiteral("Up $0.00 over 6 months")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << "\n" << all.toStdString();
    // No control may be left without an accessible name; the list of unnamed ones is printed on
    // failure.
    EXPECT_TRUE(unnamedControls(view.get()).isEmpty())
        << unnamedControls(view.get()).join(QLatin1Char('\n')).toStdString();
}

namespace kv::test {
namespace {

// Recent activity keeps the row of every transaction still shown and makes rows only for the new
// ones; what the card shows is the same as a card built afresh.
TEST_F(DashboardTest, ActivityKeepsTheRowsOfTransactionsStillShown)
{
    // Ten expenses dated March 19 back to March 10, newest first, with amounts from 10 to 19.
    QList<Transaction> ten;
    for (int i = 0; i < 10; ++i)
        ten << makeTx(QStringLiteral("Shop %1").arg(i), 10 + i, TxType::Expense, utc(2026, 3, 19 - i));
    // Newer than all ten, so it belongs at the top.
    const Transaction fresh = makeTx(QStringLiteral("Fresh"), 3, TxType::Income, utc(2026, 3, 20));
    // A copy of the third transaction with a new amount: the same transaction, with changed
    // content.
    Transaction edited = ten.at(2);
    edited.amount = 99;

    struct Case
    {
        const char* name;
        QList<Transaction> after;
        int keptRows; // rows of the first list still on screen
    };
    // Each case starts with ten[0..7] shown. Adding fresh pushes ten[7] out, so 7 rows are kept.
    // Dropping ten[0] shows ten[1..8], of which 7 were shown. Editing ten[2] replaces only its
    // row, keeping 7. The reversed list runs from ten[7] down to ten[0], all 8 shown before.
    // Unchanged keeps all eight, and a single new one keeps none.
    const QList<Case> cases{
        {"one added at the top", QList<Transaction>{fresh} + ten.mid(0, 7), 7},
        {"the top one removed", ten.mid(1, 8), 7},
        {"one edited", ten.mid(0, 2) + QList<Transaction>{edited} + ten.mid(3, 5), 7},
        {"reversed", QList<Transaction>(ten.crbegin() + 2, ten.crend()), 8},
        {"unchanged", ten.mid(0, 8), 8},
        {"all new", {fresh}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new card for each case, so rows from one case never carry into the next.
        ActivityCard card(*store);
        card.setTransactions(ten.mid(0, 8));
        const QList<TransactionRowCompact*> before = test::activityRows(card);
        ASSERT_EQ(before.size(), 8);
        card.setTransactions(c.after);

        // A card given the new list at once fixes, row by row, what the updated card must show.
        ActivityCard rebuilt(*store);
        rebuilt.setTransactions(c.after);
        const QList<TransactionRowCompact*> rows = test::activityRows(card);
        const QList<TransactionRowCompact*> want = test::activityRows(rebuilt);
        ASSERT_EQ(rows.size(), want.size());
        int kept = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i)->accessibleName(), want.at(i)->accessibleName()) << i;
            EXPECT_EQ(test::compactAmount(*rows.at(i)), test::compactAmount(*want.at(i))) << i;
            // A row counts as kept only when the very same widget pointer was in the first list.
            kept += before.contains(rows.at(i)) ? 1 : 0;
        }
        EXPECT_EQ(kept, c.keptRows);
        EXPECT_EQ(test::activityDividers(card), test::activityDividers(rebuilt));
        // Counting every row child under the card catches rows that left the list but were left
        // under the card.
        EXPECT_EQ(card.findChildren<TransactionRowCompact*>().size(), rows.size()); // none left behind
    }
}

// A change that leaves the hero's and the tiles' figures as they were leaves those widgets alone.
TEST_F(DashboardTest, CardsLeftAloneWhenTheirFiguresStay)
{
    setData([](AppData& d) {
        // One account of 100 is enough for the hero to show.
        d.accounts = {Account{}};
        d.accounts[0].name = QStringLiteral("Cash");
        d.accounts[0].openingBalance = 100;
    });
    auto view = makeView();
    HeroCard* hero = test::child<HeroCard>(view, "heroCard");
    ASSERT_FALSE(hero->isHidden());
    const QString amount = test::heroAmount(*hero);
    // The markers go into properties that a refresh overwrites; a marker still in place later
    // shows the widget was not refreshed.
    const QString marker = QStringLiteral("marker");
    hero->setAccessibleDescription(marker);
    for (int i = 0; i < 4; ++i)
        tileAt(test::child<MonthTiles>(view, "monthTiles"), i)->setAccessibleName(marker);

    // A wishlist change touches nothing either shows.
    setData([](AppData& d) { d.wishlist.append(WishlistItem{}); });
    // The wishlist plays no part in the net worth or in the month figures, so nothing here may
    // change.
    EXPECT_EQ(hero->accessibleDescription(), marker);
    EXPECT_EQ(test::heroAmount(*hero), amount);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tileAt(test::child<MonthTiles>(view, "monthTiles"), i)->accessibleName(), marker) << i;

    // A change of their figures is shown.
    setData([](AppData& d) {
        // Net worth goes from 100 to 250 − 20 = 230.
        d.accounts[0].openingBalance = 250;
        d.transactions.append(makeTx(QStringLiteral("Shop"), 20, TxType::Expense, utc(2026, 3, 10)));
    });
    EXPECT_NE(test::heroAmount(*hero), amount);
    // A refreshed hero sets its description to its amount, which replaces the marker.
    EXPECT_EQ(hero->accessibleDescription(), test::heroAmount(*hero));
    // Spending and net cash flow changed; income and the savings rate ("—" without income) did not.
    EXPECT_EQ(tileAt(test::child<MonthTiles>(view, "monthTiles"), 0)->accessibleName(), marker);
    EXPECT_NE(tileAt(test::child<MonthTiles>(view, "monthTiles"), 1)->accessibleName(), marker);
    EXPECT_NE(tileAt(test::child<MonthTiles>(view, "monthTiles"), 2)->accessibleName(), marker);
    EXPECT_EQ(tileAt(test::child<MonthTiles>(view, "monthTiles"), 3)->accessibleName(), marker);
    // The spending tile's name now carries the 20 spent.
    EXPECT_TRUE(
        tileAt(test::child<MonthTiles>(view, "monthTiles"), 1)->accessibleName().contains(QStringLiteral("$20.00")));
}

} // namespace
} // namespace kv::test

// The hero's panel is copied from a picture drawn once per size; it looks as the panel drawn
// straight (recorded, so nothing is cached), at whole pixels and at twice the pixels, also when the
// copy comes from the cache. The faint shadow rings add up on a clear picture rather than on the
// page, which leaves their antialiased edges a unit or so apart.
TEST(DashboardHeroPanel, LooksAsThePanelDrawnStraight)
{
    // Device pixel ratios of 1 and 2.
    for (const qreal dpr : {1.0, 2.0}) {
        HeroCard hero;
        // Keeps the default width and sets the height to 230, the size the panel is drawn at in
        // this test.
        hero.resize(hero.width(), 230);
        QPicture recorded;
        // The recording is played back below into a canvas at each pixel ratio.
        hero.render(&recorded, QPoint(), QRegion(), QWidget::RenderFlags());
        const QSize pixels = hero.size() * dpr;
        // A white canvas of the widget's size times the ratio, tagged with that ratio so painting
        // uses logical coordinates.
        const auto canvas = [&] {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            return image;
        };
        QImage straight = canvas();
        {
            QPainter p(&straight);
            recorded.play(&p);
        }
        // The first render of this size fills the cache, and the second copies from it, so both
        // paths are compared.
        for (int round = 0; round < 2; ++round) {
            QImage copied = canvas();
            hero.render(&copied, QPoint(), QRegion(), QWidget::RenderFlags());
            int worst = 0;
            for (int y = 0; y < pixels.height(); ++y) {
                for (int x = 0; x < pixels.width(); ++x) {
                    const QRgb a = straight.pixel(x, y);
                    const QRgb b = copied.pixel(x, y);
                    // Keeps the worst single-channel difference over the image; alpha is not
                    // compared, since both canvases start opaque white.
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            }
            // Three units allow for the differently blended shadow edges.
            EXPECT_LE(worst, 3) << "ratio " << dpr << " round " << round;
        }
    }
}

namespace {

// Where QLabel sets a one-line text, the leftmost x of each character of `text` in reading order:
// the label lays a plain text out in the direction its first strong letter gives.
QList<qreal> visualLefts(const QString& text, const QFont& font)
{
    // A one-line layout wide enough that nothing wraps, with its direction taken from the text, as
    // the label does it.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    QList<qreal> lefts;
    for (int i = 0; i < text.size(); ++i)
        lefts.append(std::min(line.cursorToX(i), line.cursorToX(i + 1)));
    return lefts;
}

} // namespace

// A user's longest name, ten-digit totals and nine-digit amounts in currencies with the widest
// symbols, in the place the page has in a window of 1000 × 640 and of 1440 × 900: the greeting ends
// in "…", every amount shows whole (in reading order, a right-to-left symbol too), the page is never
// wider than its window, and the bars of one card's rows are of one length.
TEST_F(DashboardTest, LongNamesGiveWayAndAmountsShowWholeAtBothWindowSizes)
{
    // Nine digits before the point, starting with 9, which the dirham check below uses to find
    // where the digits begin.
    const double nine = 987654321.99;
    setData([&](AppData& d) {
        d.settings.baseCurrency = QStringLiteral("KES");
        d.settings.userName = QStringLiteral("Wanjiku Achieng-Odhiambo Nyawira Kamau-M");
        // Rates for the two foreign currencies in use.
        d.fxRates = {{QStringLiteral("AED"), 0.028}, {QStringLiteral("MXN"), 0.13}};
        d.accounts = {
            wallet(QStringLiteral("Kenya Commercial Bank Westlands Branch Premier Savings and Current 1"), nine)};
        d.accounts[0].currency = QStringLiteral("KES");
        for (int i = 0; i < 6; ++i) {
            Transaction t =
                makeTx(QStringLiteral("Naivas Supermarket Westgate Mall Branch on Mwanzi Road in Westlands, %1").arg(i),
                       nine - i, i == 0 ? TxType::Income : TxType::Expense, utc(2026, 3, 19 - i),
                       i % 2 ? QStringLiteral("Dining") : QStringLiteral("Groceries"));
            // Rows i = 1 and i = 4 are in AED and the rest in KES, so some rows carry the dirham
            // symbol.
            t.currency = i % 3 == 1 ? QStringLiteral("AED") : QStringLiteral("KES");
            t.accountID = d.accounts[0].id;
            d.transactions.append(t);
        }
        // Groceries at 500 is far overspent, Dining has a nine-digit limit, and Transport has no
        // spending: three rows in different states.
        Budget small;
        small.category = QStringLiteral("Groceries");
        small.monthlyLimit = 500;
        Budget large;
        large.category = QStringLiteral("Dining");
        large.monthlyLimit = nine;
        Budget none;
        none.category = QStringLiteral("Transport");
        none.monthlyLimit = 1000;
        d.budgets = {small, large, none};
        // Three wishes in three currencies, the AED one with eight-digit savings.
        for (const char* currency : {"MXN", "AED", "KES"}) {
            WishlistItem w;
            w.name = QStringLiteral("Professional Espresso Machine with Double Boiler and Conical Burr Grinde");
            w.price = nine;
            w.saved = QLatin1String(currency) == QLatin1String("AED") ? 12345678 : 75;
            w.currency = QString::fromLatin1(currency);
            d.wishlist.append(w);
        }
    });
    auto view = makeView();
    // The page's room inside windows of 1000 × 640 and 1440 × 900.
    for (const QSize size : {QSize(786, 590), QSize(1226, 850)}) {
        view->resize(size);
        view->show();
        // Processing events and then flushing layout requests settles every layout before anything
        // is measured.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const std::string at = std::to_string(size.width());

        auto* scroll = test::child<QScrollArea>(view, "dashboardScroll");
        // Content wider than the viewport would need a horizontal scroll.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << at;

        auto* greeting = test::child<QLabel>(view, "dashboardGreeting");
        EXPECT_LE(greeting->mapTo(scroll->viewport(), QPoint(greeting->width(), 0)).x(), scroll->viewport()->width())
            << at;
        // The text is cut when its full width exceeds what the contents rect leaves after the left
        // margin; only the smaller size, under 1000 wide, is expected to cut.
        const bool greetingCut = greeting->fontMetrics().horizontalAdvance(greeting->text()) >
                                 greeting->contentsRect().width() - greeting->contentsMargins().left();
        EXPECT_EQ(greetingCut, size.width() < 1000) << at;
        if (greetingCut) {
            greeting->grab(); // painted as on screen: a cut label names its whole text in its tool tip
            EXPECT_EQ(greeting->toolTip(), greeting->text()) << at;
        }

        // Every amount on the page shows every digit.
        for (const FitLabel* figure : view->findChildren<FitLabel*>()) {
            // Hidden or empty figures are skipped; each shown figure must display its full text.
            if (figure->isVisibleTo(view.get()) && !figure->text().isEmpty()) {
                EXPECT_EQ(figure->shownText(), figure->text()) << at << " " << qPrintable(figure->objectName());
            }
        }
        for (const char* name : {"compactAmount", "compactDate", "wishAmounts", "budgetAmounts"}) {
            for (const QLabel* label : test::children<QLabel>(view.get(), QString::fromLatin1(name))) {
                // Each of these plain labels must be at least as wide as its full text.
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << at << " " << name << " " << qPrintable(label->text());
            }
        }
        // An amount in dirhams reads sign, symbol, digits from left to right.
        for (const QLabel* amount : test::children<QLabel>(view.get(), QStringLiteral("compactAmount"))) {
            const QString text = amount->text();
            // Labels without the character searched for are skipped; the AED rows have it.
            const qsizetype symbol = text.indexOf(QChar(0x062F));
            if (symbol < 0)
                continue;
            // Index of the first digit of the amount.
            const qsizetype digit = text.indexOf(QLatin1Char('9'));
            const QList<qreal> lefts = visualLefts(text, amount->font());
            // The sign, at index 0, must lie left of the symbol.
            EXPECT_LT(lefts.at(0), lefts.at(symbol)) << at << " " << qPrintable(text);
            // The three characters starting at the symbol must all lie left of the first digit, so
            // the symbol reads before the number even though its script runs right to left.
            for (qsizetype i = symbol; i < symbol + 3; ++i)
                EXPECT_LT(lefts.at(i), lefts.at(digit)) << at << " " << qPrintable(text);
        }

        // One card's bars are of one length.
        for (const char* card : {"budgetCard", "wishlistCard"}) {
            const QList<ProgressBar*> bars = test::child<QWidget>(view, card)->findChildren<ProgressBar*>();
            // Three budgets and three wishes give three bars each.
            ASSERT_EQ(bars.size(), 3) << card;
            for (const ProgressBar* bar : bars) {
                EXPECT_EQ(bar->width(), bars.first()->width()) << at << " " << card;
                // Same width and same left edge in view coordinates, so the bars line up as a
                // column whatever the labels beside them hold.
                EXPECT_EQ(bar->mapTo(view.get(), QPoint(0, 0)).x(), bars.first()->mapTo(view.get(), QPoint(0, 0)).x())
                    << at << " " << card;
            }
        }
    }
}

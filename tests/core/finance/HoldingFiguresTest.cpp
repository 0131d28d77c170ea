/*
 * Table-driven tests for HoldingFigures and HoldingRecords. The holding() helper builds a Holding
 * from quantity, price, cost, currency and kind, and each test passes such holdings or an AppData
 * to one static function and compares the result. The tests pin down several behaviours: gain
 * percentages truncated toward zero, with nullopt for ratios no qint64 holds; card texts under a
 * fixed locale; portfolio totals with rate conversion; the save rule and defaults for a new
 * holding; crypto detection; and replace-or-remove by id in a list that holds copies.
 */
#include "FinanceTestUtil.h"

#include "core/finance/HoldingFigures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv;

namespace {

// Every holding built here is named "H". ReplaceAndRemoveById expects each call to give a fresh
// id, while copies of one result keep the same id.
Holding holding(double quantity, double price, double cost, const QString& currency = QStringLiteral("USD"),
                HoldingKind kind = HoldingKind::Stock)
{
    Holding h;
    h.name = QStringLiteral("H");
    h.quantity = quantity;
    h.currentPrice = price;
    h.costBasis = cost;
    h.currency = currency;
    h.kind = kind;
    return h;
}

} // namespace

// The expected values are gain / base × 100 truncated toward zero: -12.7 gives -12, 12.79 gives 12
// and -0.4 gives 0. A zero base, an infinite gain or a ratio past qint64 gives nullopt: 1e17 × 100
// = 1e19 is beyond about 9.22e18, while 9e16 × 100 = 9e18 still fits.
TEST(HoldingFigures, TruncatedPercent)
{
    struct Case
    {
        double gain;
        double base;
        std::optional<qint64> percent;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Case> cases = {
        {50, 250, 20},
        {-5, 100, -5},
        {-0.4, 100, 0},
        {-12.7, 100, -12},
        {12.79, 100, 12},
        {0, 100, 0},
        {1, 0, std::nullopt},
        {0, 0, std::nullopt},
        {1e300, 1e-300, std::nullopt},
        {inf, 1, std::nullopt},
        {1e17, 1, std::nullopt},
        {9e16, 1, 9000000000000000000},
        {9e15, 1, 900000000000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldingFigures::truncatedPercent(c.gain, c.base), c.percent) << c.gain << " / " << c.base;
}

TEST(HoldingFigures, CardTexts)
{
    // The locale is held for the test's scope so that the comma grouping and period decimals in
    // the expected texts stay stable.
    test::ScopedLocale us;
    struct Case
    {
        const char* what;
        Holding h;
        QString unit;
        QString value;
        QString gain;
        bool up;
    };
    // With no name, a lowercase symbol and a code outside the catalogue, amounts are written as
    // the code plus a space, and the card title must come from the symbol.
    Holding nameless = holding(1, 1, 0, QStringLiteral("XYZ"));
    nameless.name.clear();
    nameless.symbol = QStringLiteral("btc");
    // The gain text is the signed amount followed by the truncated percent. A zero percent takes
    // "+" unless the gain is negative, as in 99.60 against 100, which gives "-$0.40 (0%)". A zero
    // cost basis shows "+0%" and is not left out.
    const QList<Case> cases = {
        {"gain", holding(2, 150, 250), "2 @ $150.00", "$300.00", "$50.00 (+20%)", true},
        {"loss", holding(10, 9.5, 100), "10 @ $9.50", "$95.00", "-$5.00 (-5%)", false},
        {"loss that truncates to zero", holding(1, 99.6, 100), "1 @ $99.60", "$99.60", "-$0.40 (0%)", false},
        {"no cost basis", holding(0.5, 10, 0), "0.5 @ $10.00", "$5.00", "$5.00 (+0%)", true},
        {"even", holding(1, 100, 100), "1 @ $100.00", "$100.00", "$0.00 (+0%)", true},
        {"grouped quantity", holding(1500, 1, 1500), "1,500 @ $1.00", "$1,500.00", "$0.00 (+0%)", true},
        {"outside the catalogue", nameless, "1 @ XYZ 1.00", "XYZ 1.00", "XYZ 1.00 (+0%)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HoldingCardTexts t = HoldingFigures::card(c.h);
        EXPECT_EQ(t.unitLine, c.unit);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.gain, c.gain);
        EXPECT_EQ(t.gainUp, c.up);
    }
    // A percentage no whole number holds is left out, and nothing fails.
    const HoldingCardTexts huge = HoldingFigures::card(holding(1, 1e300, 1e-300));
    EXPECT_FALSE(huge.gain.contains(QLatin1Char('%')));
    // gainUp follows the sign of the gain, 1e300 − 1e-300 > 0, even when the percent is dropped.
    EXPECT_TRUE(huge.gainUp);
    // The title falls back to the symbol only when the name is empty, and it keeps the symbol as
    // written.
    EXPECT_EQ(HoldingFigures::card(nameless).title, QStringLiteral("btc"));
    EXPECT_EQ(HoldingFigures::card(holding(1, 1, 1)).title, QStringLiteral("H"));
    // kindSymbol depends on the holding's kind alone; Crypto and Other map to different fixed icon
    // names.
    EXPECT_EQ(HoldingFigures::card(holding(1, 1, 1, "USD", HoldingKind::Crypto)).kindSymbol,
              QStringLiteral("bitcoinsign.circle"));
    EXPECT_EQ(HoldingFigures::card(holding(1, 1, 1, "USD", HoldingKind::Other)).kindSymbol,
              QStringLiteral("chart.line.uptrend.xyaxis"));
}

// Only EUR has a rate (2.0); GBP has none and counts at 1. In the converted case, value = 2×10×2 +
// 1×5 = 45 and invested = 10×2 + 5 = 25, a gain of 20, which is 80%. percentText is nullopt when
// invested is zero or negative, or when the percent overflows qint64.
TEST(HoldingFigures, PortfolioTotals)
{
    test::ScopedLocale us;
    struct Case
    {
        const char* what;
        QList<Holding> holdings;
        double value;
        double invested;
        std::optional<QString> percent;
    };
    const QList<Case> cases = {
        {"none", {}, 0, 0, std::nullopt},
        {"nothing invested", {holding(1, 50, 0)}, 50, 0, std::nullopt},
        {"even", {holding(1, 100, 100)}, 100, 100, "+0%"},
        {"small loss", {holding(1, 99.6, 100)}, 99.6, 100, "0%"},
        {"loss", {holding(1, 87.3, 100)}, 87.3, 100, "-12%"},
        {"converted", {holding(2, 10, 10, "EUR"), holding(1, 5, 5, "GBP")}, 2 * 10 * 2.0 + 5, 10 * 2.0 + 5, "+80%"},
        {"negative invested", {holding(1, 5, -10)}, 5, -10, std::nullopt},
        {"percent beyond any whole number", {holding(1, 1e300, 1e-300)}, 1e300, 1e-300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppData data;
        data.fxRates[QStringLiteral("EUR")] = 2.0;
        data.holdings = c.holdings;
        const PortfolioTotals t = HoldingFigures::portfolio(data);
        EXPECT_DOUBLE_EQ(t.value, c.value);
        EXPECT_DOUBLE_EQ(t.invested, c.invested);
        // gain is checked as value minus invested in every case, including the empty list where
        // both are 0.
        EXPECT_DOUBLE_EQ(t.gain, c.value - c.invested);
        EXPECT_EQ(t.percentText, c.percent);
    }
}

// canSave needs a non-empty name or symbol, and a lone space counts as non-empty, so no trimming
// is expected. newHolding takes its currency from settings.baseCurrency and starts with kind Stock
// and all figures at zero.
TEST(HoldingFigures, EditorRulesAndNewHolding)
{
    struct Case
    {
        QString name;
        QString symbol;
        bool canSave;
    };
    const QList<Case> cases = {
        {"", "", false}, {"", "AAPL", true}, {"Apple", "", true}, {" ", "", true}, {"", " ", true}};
    for (const Case& c : cases) {
        Holding h;
        h.name = c.name;
        h.symbol = c.symbol;
        EXPECT_EQ(HoldingFigures::canSave(h), c.canSave)
            << '"' << c.name.toStdString() << "\" \"" << c.symbol.toStdString() << '"';
    }
    AppData data;
    data.settings.baseCurrency = QStringLiteral("EUR");
    const Holding h = HoldingFigures::newHolding(data);
    EXPECT_EQ(h.currency, QStringLiteral("EUR"));
    EXPECT_EQ(h.kind, HoldingKind::Stock);
    EXPECT_EQ(h.quantity, 0);
    EXPECT_EQ(h.costBasis, 0);
    EXPECT_EQ(h.currentPrice, 0);
    EXPECT_TRUE(h.name.isEmpty() && h.symbol.isEmpty());
}

// The last case passes with an empty symbol, so the Crypto kind alone is enough for hasCrypto
// here.
TEST(HoldingFigures, HasCrypto)
{
    AppData data;
    EXPECT_FALSE(HoldingFigures::hasCrypto(data));
    data.holdings = {holding(1, 1, 1), holding(1, 1, 1, "USD", HoldingKind::Other)};
    EXPECT_FALSE(HoldingFigures::hasCrypto(data));
    Holding emptySymbol = holding(1, 1, 1, "USD", HoldingKind::Crypto);
    emptySymbol.symbol.clear();
    data.holdings.append(emptySymbol);
    EXPECT_TRUE(HoldingFigures::hasCrypto(data));
}

// twin refers to b, so the list holds a, b, b, a with two shared ids. replace updates only the
// first match (index 1, not 2) and returns true. remove drops every entry with the id and returns
// how many it dropped, here 2, which leaves the edited b first. An unknown id leaves the list
// equal to before, with false and 0.
TEST(HoldingRecords, ReplaceAndRemoveById)
{
    Holding a = holding(1, 1, 1);
    Holding b = holding(2, 2, 2);
    const Holding& twin = b;
    QList<Holding> list = {a, b, twin, a};
    Holding edited = b;
    edited.currentPrice = 99;
    EXPECT_TRUE(HoldingRecords::replace(list, edited));
    EXPECT_EQ(list.at(1).currentPrice, 99);
    EXPECT_EQ(list.at(2).currentPrice, 2);
    EXPECT_EQ(HoldingRecords::remove(list, a.id), 2);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).currentPrice, 99);

    const QList<Holding> before = list;
    const Holding stranger = holding(3, 3, 3);
    EXPECT_FALSE(HoldingRecords::replace(list, stranger));
    EXPECT_EQ(HoldingRecords::remove(list, stranger.id), 0);
    EXPECT_EQ(list, before);
}

#include "FinanceTestUtil.h"

#include "core/finance/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

namespace {

struct FormatCase
{
    double value;
    const char* symbol;
    const char* expected;
};

TEST(Money, FormatTable)
{
    test::ScopedLocale us;
    const FormatCase cases[] = {
        {-20, "$", "-$20.00"},
        {1234.5, "$", "$1,234.50"},
        {1234567.891, "$", "$1,234,567.89"},
        {-0.004, "$", "-$0.00"}, // sign from the value, digits from the rounded text
        {-0.0, "$", "$0.00"},    // a negative zero is not below zero
        {0.125, "$", "$0.12"},   // exact tie: half to even
        {0.375, "$", "$0.38"},
        {2.675, "$", "$2.68"}, // rounded as the decimal the user wrote, half to even
        {2.665, "$", "$2.66"},
        {1.005, "\u20AC", "\u20AC1.00"},
        {12, "XOF ", "XOF 12.00"}, // code outside the catalogue: code and a space
        {999999.999, "$", "$1,000,000.00"},
        // a symbol written right to left is held in reading order by left-to-right marks
        {-987654321.99, "\u062F.\u0625", "\u200E-\u062F.\u0625\u200E987,654,321.99"},
        {12, "\u062F.\u0625", "\u200E\u062F.\u0625\u200E12.00"},
        // a figure that overflowed shows no number rather than "inf" or "nan"
        {std::numeric_limits<double>::infinity(), "$", "$\u2014"},
        {-std::numeric_limits<double>::infinity(), "$", "$\u2014"},
        {std::numeric_limits<double>::quiet_NaN(), "$", "$\u2014"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(money::format(c.value, QString::fromUtf8(c.symbol)), QString::fromUtf8(c.expected)) << c.value;
}

TEST(Money, FormatFollowsTheDefaultLocale)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(money::format(-1234.5, QStringLiteral("\u20AC")), QStringLiteral("-\u20AC1.234,50"));
}

TEST(Money, FixedIsPrintfStyleWhateverTheLocale)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {-12.5, 2, "-12.50"},
        {1234567.891, 2, "1234567.89"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-0.001, 2, "-0.00"},
        {0.125, 2, "0.12"},
        {1999.6, 0, "2000"},
        {std::numeric_limits<double>::infinity(), 2, "\u2014"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "\u2014"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(money::fixed(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.value;
}

TEST(Money, RateLookup)
{
    AppData data;
    data.settings.baseCurrency = QStringLiteral("USD");
    data.fxRates = {{QStringLiteral("USD"), 3.0},
                    {QStringLiteral("EUR"), 1.1},
                    {QStringLiteral("JPY"), 0.0},
                    {QStringLiteral("usd"), 0.5}};
    EXPECT_EQ(money::rate(data, QStringLiteral("USD")), 1.0); // base wins over the table
    EXPECT_EQ(money::rate(data, QStringLiteral("EUR")), 1.1);
    EXPECT_EQ(money::rate(data, QStringLiteral("JPY")), 0.0);
    EXPECT_EQ(money::rate(data, QStringLiteral("GBP")), 1.0);
    EXPECT_EQ(money::rate(data, QStringLiteral("usd")), 0.5); // codes compare exactly
    data.fxRates.remove(QStringLiteral("usd"));
    EXPECT_EQ(money::rate(data, QStringLiteral("usd")), 1.0);
}

TEST(Money, BaseSymbol)
{
    AppData data;
    EXPECT_EQ(money::baseSymbol(data), QStringLiteral("$"));
    data.settings.baseCurrency = QStringLiteral("XOF");
    EXPECT_EQ(money::baseSymbol(data), QStringLiteral("XOF "));
}

} // namespace

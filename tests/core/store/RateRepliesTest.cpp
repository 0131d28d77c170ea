/*
 * Checks how the readers in the `rates` namespace turn reply bodies into rate and price tables,
 * and the error text they give when a body cannot be used. `readExchangeRates` takes a body, a
 * base currency and, optionally, the rates kept before. It returns each quote inverted, and leaves
 * out quotes it cannot take. `readCoinPrices` reads one currency's price for each coin. Each
 * reader returns a result whose `ok()` decides whether `value()` or `error().message` is read.
 */
#include "core/store/RateReplies.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

// The base is expected at 1.0 even though the body quotes it at 7. The others are inverted: EUR
// 0.5 gives 2.0 and INR 80 gives 0.0125. A zero, a negative, a string or a subnormal quote is
// dropped without failing the read.
TEST(RateReplies, ExchangeRatesAreInvertedFinitePositiveQuotes)
{
    const auto read = rates::readExchangeRates(
        R"({"rates":{"USD":7,"EUR":0.5,"JPY":0,"GBP":"0.8","AUD":-2,"CHF":1e-320,"INR":80,"XTS":2}})", "USD");
    ASSERT_TRUE(read.ok());
    const QMap<QString, double> expected{{"USD", 1.0}, {"EUR", 2.0}, {"INR", 1.0 / 80}};
    EXPECT_EQ(read.value(), expected);
}

TEST(RateReplies, ExchangeRateFailures)
{
    struct Case
    {
        QByteArray body;
        QString prefix;
    };
    // A body that is JSON but has no object under "rates" gets the parse message. A body that is
    // not JSON, or holds a number past double range like 1e400, fails as a fetch and carries the
    // parser's own text.
    const Case cases[] = {
        {R"({"rates":[1]})", "Could not parse exchange rates."},
        {"[]", "Could not parse exchange rates."},
        {R"({"result":"error"})", "Could not parse exchange rates."},
        {"<html>", "Rate fetch failed: The data could not be read because it is not in the correct format ("},
        {R"({"rates":{"EUR":1e400}})", "Rate fetch failed: "},
    };
    for (const Case& c : cases) {
        const auto read = rates::readExchangeRates(c.body, "USD");
        ASSERT_FALSE(read.ok()) << c.body.constData();
        EXPECT_TRUE(read.error().message.startsWith(c.prefix)) << read.error().message.toStdString();
    }
}

TEST(RateReplies, CoinPricesInTheAskedCurrency)
{
    struct Case
    {
        QByteArray body;
        QHash<QString, double> prices;
    };
    // Only numeric prices under the asked key count. A top-level array or an empty object reads as
    // success with no prices, not as an error.
    const Case cases[] = {
        {R"({"bitcoin":{"usd":64000.5,"eur":1},"ethereum":{"usd":null},"x":{"usd":"1"},"y":3})",
         {{"bitcoin", 64000.5}}},
        {"[1,2]", {}},
        {"{}", {}},
    };
    for (const Case& c : cases) {
        const auto read = rates::readCoinPrices(c.body, "usd");
        ASSERT_TRUE(read.ok()) << c.body.constData();
        EXPECT_EQ(read.value(), c.prices) << c.body.constData();
    }
    const auto broken = rates::readCoinPrices("not json", "usd");
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().message.startsWith(
        "Price fetch failed: The data couldn't be read because it isn't in the correct format ("));
}

TEST(RateReplies, AbsurdQuotesAreLeftOut)
{
    struct Case
    {
        const char* quote;
        QMap<QString, double> previous;
        bool kept;
    };
    // With EUR kept at 2.0, the quote 0.0005 inverts to 2000, exactly 1000 times the kept rate, so
    // it is taken. The quote 0.0004 gives 2500 and is dropped. The quote 600 gives about 0.00167,
    // 1200 times smaller, and is dropped too.
    const Case cases[] = {
        {"1e-307", {}, false},             // its inverse, 1e307, would overflow every total
        {"1e-10", {}, false},              // below the smallest plausible quote
        {"1e10", {}, false},               // above the largest
        {"1.7e308", {}, false},            //
        {"1e-9", {}, true},                // the bounds themselves are plausible
        {"1e9", {}, true},                 //
        {"0.5", {{"EUR", 2.0}}, true},     // unchanged
        {"0.0005", {{"EUR", 2.0}}, true},  // a thousandfold move is still taken
        {"0.0004", {{"EUR", 2.0}}, false}, // further than that from the kept rate
        {"600", {{"EUR", 2.0}}, false},    //
        {"600", {{"EUR", 1e307}}, true},   // a kept rate that is itself absurd sets no limit
        {"600", {{"JPY", 2.0}}, true},     // another currency's rate sets none either
    };
    for (const Case& c : cases) {
        const QByteArray body = QByteArray(R"({"rates":{"USD":1,"EUR":)") + c.quote + "}}";
        const auto read = rates::readExchangeRates(body, "USD", c.previous);
        ASSERT_TRUE(read.ok()) << c.quote;
        EXPECT_EQ(read.value().contains("EUR"), c.kept) << c.quote;
        // Whatever is kept, every rate in the table stays within 1e-9 to 1e9.
        for (const double rate : read.value())
            EXPECT_TRUE(std::isfinite(rate) && rate >= 1e-9 && rate <= 1e9) << c.quote;
    }
}

TEST(RateReplies, AbsurdCoinPricesAreLeftOut)
{
    struct Case
    {
        const char* price;
        bool kept;
    };
    // A price must be above zero and at most 1e12. Negative zero counts as zero and is dropped.
    const Case cases[] = {
        {"-5", false},           {"0", false},   {"-0.0", false},     {"1e308", false},  {"1.7e308", false},
        {"1.0000001e12", false}, {"1e12", true}, {"0.0000001", true}, {"64000.5", true},
    };
    for (const Case& c : cases) {
        const QByteArray body = QByteArray(R"({"bitcoin":{"usd":)") + c.price + "}}";
        const auto read = rates::readCoinPrices(body, "usd");
        ASSERT_TRUE(read.ok()) << c.price;
        EXPECT_EQ(read.value().contains("bitcoin"), c.kept) << c.price;
    }
}

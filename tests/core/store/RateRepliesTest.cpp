#include "core/store/RateReplies.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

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

// The exchange-rate service's and CoinGecko's replies: every rate and price that enters the
// document is a finite number, every rate positive.
#include "FuzzSupport.h"

#include "core/store/RateReplies.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = kv::fuzz::bytes(data, size);
    if (const auto rates = kv::rates::readExchangeRates(body, QStringLiteral("USD")); rates.ok()) {
        KV_FUZZ_CHECK(rates.value().value(QStringLiteral("USD")) == 1.0);
        for (double rate : rates.value())
            KV_FUZZ_CHECK(std::isfinite(rate) && rate > 0);
    }
    if (const auto prices = kv::rates::readCoinPrices(body, QStringLiteral("usd")); prices.ok()) {
        for (double price : prices.value())
            KV_FUZZ_CHECK(std::isfinite(price));
    }
    return 0;
}

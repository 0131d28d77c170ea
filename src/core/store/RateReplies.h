#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

// Readers of the exchange-rate and crypto-price replies, apart from the network so they can be
// checked (and fuzzed) on bytes alone.
namespace kv::rates {

inline const QString errorDomain = QStringLiteral("Rates");

// The exchange-rate service's reply for `base`: the value of one unit of each catalogue currency
// in the base currency (the inverse of its quote), for every quote within the plausible range
// (plausible::isQuote) that also moves no further than plausible::maxRateStep from that
// currency's rate in `previous`, when it has one; the base itself is always 1. The error's message
// is the text to show: bytes that are not JSON, or no "rates" object.
Result<QMap<QString, double>> readExchangeRates(const QByteArray& body, const QString& base,
                                                const QMap<QString, double>& previous = {});

// CoinGecko's simple-price reply: coin id -> its price in `vs` (the lower-case currency code asked
// for), for every price that is plausible (above zero and at most plausible::maxPrice). A reply that is JSON but not an
// object has no prices; bytes that are not JSON give the error whose message is the text to show.
Result<QHash<QString, double>> readCoinPrices(const QByteArray& body, const QString& vs);

} // namespace kv::rates

/*
 * Parses rate and price reply bodies into maps without touching the network or the document.
 * Malformed JSON becomes an Error whose message is ready to show. Entries that are missing, not
 * numbers, or outside the plausible bounds are left out one by one rather than failing the whole
 * reply. The exchange-rate reader keeps only currencies in the catalogue.
 */
#include "core/store/RateReplies.h"

#include "core/model/Catalogues.h"
#include "core/model/Plausible.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kv::rates {

namespace {

Error failure(const QString& message)
{
    return Error{errorDomain, 1, message};
}

} // namespace

Result<QMap<QString, double>> readExchangeRates(const QByteArray& body, const QString& base,
                                                const QMap<QString, double>& previous)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("Rate fetch failed: The data could not be read because it is not in the "
                                      "correct format (") +
                       parseError.errorString() + QStringLiteral(")."));
    // object() on a non-object document gives an empty object, so the lookup is undefined and the
    // isObject test below fails for both cases.
    const QJsonValue rates = doc.object().value(QLatin1String("rates"));
    if (!doc.isObject() || !rates.isObject())
        return failure(QStringLiteral("Could not parse exchange rates."));
    const QJsonObject quotes = rates.toObject();
    QMap<QString, double> fetched;
    for (const CurrencyInfo& c : Currencies::all()) {
        // The base is always 1, whether or not the reply quotes it.
        if (c.code == base) {
            fetched.insert(c.code, 1.0);
            continue;
        }
        const QJsonValue q = quotes.value(c.code);
        if (!q.isDouble())
            continue;
        const double quote = q.toDouble();
        // A quote far outside any real currency's range, or far from the rate already kept, is a
        // fault of the reply: its inverse would swamp every converted total.
        if (!plausible::isQuote(quote))
            continue;
        // A quote says how many units of the currency one base unit buys. A EUR quote of 0.8
        // against base USD gives 1.25, the USD value of one euro.
        const double rate = 1.0 / quote;
        const auto kept = previous.constFind(c.code);
        // A currency with no kept rate takes any plausible value.
        if (kept != previous.constEnd() && !plausible::isRateStep(kept.value(), rate))
            continue;
        fetched.insert(c.code, rate);
    }
    return fetched;
}

Result<QHash<QString, double>> readCoinPrices(const QByteArray& body, const QString& vs)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("Price fetch failed: The data couldn't be read because it isn't in the "
                                      "correct format (") +
                       parseError.errorString() + QStringLiteral(")."));
    const QJsonObject prices = doc.object(); // not an object: empty
    QHash<QString, double> found;
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        // An entry that is not an object yields an empty object, so the lookup is undefined and
        // the coin is skipped.
        const QJsonValue quote = it.value().toObject().value(vs);
        if (quote.isDouble() && plausible::isPrice(quote.toDouble()))
            found.insert(it.key(), quote.toDouble());
    }
    return found;
}

} // namespace kv::rates

/*
 * Fetches prices for the document's crypto holdings in one GET and writes them back. refresh notes
 * each crypto holding's id and lower-cased symbol, builds the simple/price URL from serviceBase
 * and the base currency, and starts a bounded GET on the lazily made manager. The finished handler
 * checks limits and transport, then the HTTP status, then parses the body, and edits a copy of the
 * document in which each holding is found again by id. busy is raised before the request and
 * cleared on every way out after it; each failure also goes to the document's lastError.
 */
#include "core/store/PricesService.h"

#include "core/model/Plausible.h"
#include "core/store/Completion.h"
#include "core/store/DocumentHost.h"
#include "core/store/RateReplies.h"
#include "core/store/RatesService.h"
#include "core/store/SetIfChanged.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace kv {

PricesService::PricesService(DocumentHost& document, const RatesService& rates, int networkTimeoutMs, int deadlineMs)
    : m_document(document)
    , m_rates(rates)
    , m_network(this, networkTimeoutMs)
    , m_limits(network::withDeadline(network::limits::quotes, deadlineMs))
{
}

QString PricesService::serviceBase()
{
    const QByteArray env = qgetenv("QUORB_URL_COINGECKO");
    // An unset and an empty variable both fall back to the public API.
    return env.isEmpty() ? QStringLiteral("https://api.coingecko.com") : QString::fromUtf8(env);
}

void PricesService::refresh(QObject* context, std::function<void(Status)> done)
{
    // A null context makes this service the receiver of the outcome.
    const Completion<Done> complete(context ? context : this, std::move(done));

    struct Asked
    {
        QUuid id;
        QString coin; // lower-cased symbol as asked
    };
    QList<Asked> asked;
    QStringList coins;
    for (const Holding& h : std::as_const(m_document.data().holdings)) {
        if (h.kind != HoldingKind::Crypto || h.symbol.isEmpty())
            continue;
        // There is one entry per holding, so two holdings of the same coin both get its price, and
        // the ids list may name that coin twice.
        asked.append({h.id, h.symbol.toLower()});
        coins.append(h.symbol.toLower());
    }
    if (asked.isEmpty()) {
        complete.later(this, Done{});
        return;
    }

    setBusy(true);
    // The prices come back in the currency asked for; a base currency changed while the request is
    // under way must not relabel them.
    const QString base = m_document.data().settings.baseCurrency;
    const QString vs = base.toLower();
    QUrl url(serviceBase());
    url.setPath(QStringLiteral("/api/v3/simple/price"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"),
                       QString::fromUtf8(QUrl::toPercentEncoding(coins.join(QLatin1Char(',')), ",")));
    query.addQueryItem(QStringLiteral("vs_currencies"), QString::fromUtf8(QUrl::toPercentEncoding(vs)));
    url.setQuery(query);
    // An address from QUORB_URL_COINGECKO that makes no valid URL, or has no scheme, fails without
    // a request; busy is cleared first.
    if (!url.isValid() || url.scheme().isEmpty()) {
        setBusy(false);
        complete.later(this, network::unusableAddress());
        return;
    }

    const network::BoundedReply* bounds = network::boundedGet(m_network.get(), url, m_limits);
    QNetworkReply* reply = bounds->reply();
    // asked, base and vs are captured by value, so the answer is applied to what was asked even if
    // the document changed meanwhile.
    connect(reply, &QNetworkReply::finished, this, [this, reply, bounds, asked, base, vs, complete] {
        // deleteLater runs first, so the reply is freed on every return below.
        reply->deleteLater();
        const auto fail = [&](const Error& error, const QString& line) {
            m_document.setLastError(line);
            setBusy(false);
            complete(error);
        };
        // fetchFailure reports nothing once the server answered, so the status has to be checked
        // after it.
        if (const auto failed = network::fetchFailure(*bounds))
            return fail(*failed, QStringLiteral("Price fetch failed: ") + failed->message);
        const int status = network::httpStatus(reply);
        // A status outside 2xx fails with domain "HTTP" and the status as its code; 0, meaning no
        // status, counts too.
        if (status < 200 || status > 299) {
            const QString line = QStringLiteral("Price fetch failed: HTTP %1").arg(status);
            return fail(Error{QStringLiteral("HTTP"), status, line}, line);
        }
        // The prices are looked up below by the lower-cased symbol, just as it was asked.
        const Result<QHash<QString, double>> prices = rates::readCoinPrices(bounds->body(), vs);
        if (!prices.ok())
            return fail(prices.error(), prices.error().message);

        const RatesService& rates = m_rates;
        const double baseRate = rates.rate(base);
        bool any = false;
        AppData next = m_document.data();
        for (const Asked& a : asked) {
            const auto quote = prices.value().constFind(a.coin);
            if (quote == prices.value().constEnd())
                continue;
            // Found again by id: a holding deleted meanwhile, or no longer the coin that was asked
            // for, is left alone.
            auto it = std::find_if(next.holdings.begin(), next.holdings.end(),
                                   [&](const Holding& h) { return h.id == a.id; });
            if (it == next.holdings.end() || it->kind != HoldingKind::Crypto || it->symbol.toLower() != a.coin)
                continue;
            it->currentPrice = quote.value();
            if (it->currency != base) {
                // The cost basis follows the price into the base currency, so invested and gain
                // still compare like with like. Without a usable rate, or where the converted cost
                // would be beyond what the data file keeps, it is left as it was.
                const double factor = rates.rate(it->currency) / baseRate;
                // Worked example: rate(currency) 0.5 over baseRate 1 gives factor 0.5, so a cost
                // basis of 200 becomes 100.
                const double converted = it->costBasis * factor;
                // A zero baseRate makes the factor infinite or NaN and a zero rate makes it 0;
                // either way the cost basis stays as it was.
                if (std::isfinite(factor) && factor > 0 && plausible::isStoredNumber(converted))
                    it->costBasis = converted;
                // The currency moves to base even when the cost basis stayed, because the price
                // stored above is in base.
                it->currency = base;
            }
            any = true;
        }
        // The document is replaced only when some holding was updated, so an answer that names
        // none of the asked coins changes nothing.
        if (any)
            m_document.setData(std::move(next));
        setBusy(false);
        complete(Done{});
    });
}

void PricesService::setBusy(bool value)
{
    // Emits busyChanged only when the value actually changes.
    setIfChanged(m_busy, value, this, &PricesService::busyChanged);
}

} // namespace kv

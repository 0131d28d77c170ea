// Live prices of crypto holdings from the CoinGecko simple-price API, in the base currency.
#include "core/store/AppStore.h"

#include "core/store/NetworkText.h"
#include "core/store/RateReplies.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace kv {

QString AppStore::coinGeckoBase()
{
    const QByteArray env = qgetenv("QUORB_URL_COINGECKO");
    return env.isEmpty() ? QStringLiteral("https://api.coingecko.com") : QString::fromUtf8(env);
}

void AppStore::refreshHoldingPrices(QObject* context, std::function<void()> done)
{
    QPointer<QObject> caller = context ? context : this;
    auto finish = [caller, done] {
        if (caller && done)
            done();
    };

    struct Asked
    {
        QUuid id;
        QString coin; // lower-cased symbol as asked
    };
    QList<Asked> asked;
    QStringList coins;
    for (const Holding& h : std::as_const(m_data.holdings)) {
        if (h.kind != HoldingKind::Crypto || h.symbol.isEmpty())
            continue;
        asked.append({h.id, h.symbol.toLower()});
        coins.append(h.symbol.toLower());
    }
    if (asked.isEmpty()) {
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
        return;
    }

    setPricesBusy(true);
    // The prices come back in the currency asked for; a base currency changed while the request is
    // under way must not relabel them.
    const QString base = m_data.settings.baseCurrency;
    const QString vs = base.toLower();
    QUrl url(coinGeckoBase());
    url.setPath(QStringLiteral("/api/v3/simple/price"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"),
                       QString::fromUtf8(QUrl::toPercentEncoding(coins.join(QLatin1Char(',')), ",")));
    query.addQueryItem(QStringLiteral("vs_currencies"), QString::fromUtf8(QUrl::toPercentEncoding(vs)));
    url.setQuery(query);
    if (!url.isValid() || url.scheme().isEmpty()) {
        setPricesBusy(false);
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
        return;
    }

    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, asked, base, vs, finish] {
        reply->deleteLater();
        const auto end = [&] {
            setPricesBusy(false);
            finish();
        };
        if (network::transportFailed(reply)) {
            setLastError(QStringLiteral("Price fetch failed: ") + network::describeError(reply->error()));
            return end();
        }
        const int status = network::httpStatus(reply);
        if (status < 200 || status > 299) {
            setLastError(QStringLiteral("Price fetch failed: HTTP %1").arg(status));
            return end();
        }
        const Result<QHash<QString, double>> prices = rates::readCoinPrices(reply->readAll(), vs);
        if (!prices.ok()) {
            setLastError(prices.error().message);
            return end();
        }

        const double baseRate = rate(base);
        bool any = false;
        AppData next = m_data;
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
                // still compare like with like. Without a usable rate it is left as it was.
                const double factor = rate(it->currency) / baseRate;
                const double converted = it->costBasis * factor;
                if (std::isfinite(factor) && factor > 0 && std::isfinite(converted))
                    it->costBasis = converted;
                it->currency = base;
            }
            any = true;
        }
        if (any)
            setData(std::move(next));
        end();
    });
}

} // namespace kv

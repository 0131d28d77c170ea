#include "core/store/RatesService.h"

#include "core/finance/Money.h"
#include "core/store/AppStore.h"
#include "core/store/Completion.h"
#include "core/store/NetworkText.h"
#include "core/store/RateReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kv {

RatesService::RatesService(AppStore& store)
    : QObject(&store)
    , m_store(store)
    , m_network(this, store.networkTimeoutMs())
{
}

double RatesService::rate(const QString& code) const
{
    return money::rate(m_store.data(), code);
}

void RatesService::ensureBaseRate()
{
    m_store.edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(d.settings.baseCurrency, 1.0); });
}

QString RatesService::serviceBase()
{
    const QByteArray env = qgetenv("QUORB_URL_FX");
    return env.isEmpty() ? QStringLiteral("https://open.er-api.com") : QString::fromUtf8(env);
}

void RatesService::fetch(QObject* context, std::function<void(Status)> done)
{
    const Completion<Done> complete(context ? context : &m_store, std::move(done));
    const QString base = m_store.data().settings.baseCurrency;
    QUrl url(serviceBase());
    url.setPath(QStringLiteral("/v6/latest/") + QString::fromLatin1(QUrl::toPercentEncoding(base)), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        complete.later(this, network::unusableAddress());
        return;
    }
    QNetworkReply* reply = m_network.get()->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, base, complete] {
        reply->deleteLater();
        if (network::transportFailed(reply)) {
            const Error error = network::replyError(reply);
            m_store.setLastError(QStringLiteral("Rate fetch failed: ") + error.message);
            return complete(error);
        }
        const Result<QMap<QString, double>> read =
            rates::readExchangeRates(reply->readAll(), base, m_store.data().fxRates);
        if (!read.ok()) {
            m_store.setLastError(read.error().message);
            return complete(read.error());
        }
        QMap<QString, double> fetched = read.value();
        m_store.edit(DocumentChange::FxRates, [&](AppData& d) {
            for (auto it = d.fxRates.cbegin(); it != d.fxRates.cend(); ++it) {
                if (!fetched.contains(it.key()))
                    fetched.insert(it.key(), it.value());
            }
            d.fxRates = fetched;
        });
        complete(Done{});
    });
}

} // namespace kv

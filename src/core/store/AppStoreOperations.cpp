#include "store/AppStore.h"

#include "finance/Money.h"
#include "model/Catalogues.h"
#include "store/NetworkText.h"
#include "store/RateReplies.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kv {

// ---------------------------------------------------------------- transactions

void AppStore::sortTx()
{
    std::stable_sort(m_data.transactions.begin(), m_data.transactions.end(),
                     [](const Transaction& a, const Transaction& b) { return a.date > b.date; });
}

void AppStore::add(const Transaction& tx)
{
    edit([&](AppData& d) { d.transactions.append(tx); });
    sortTx();
    changed();
    applyRoundUp(tx);
}

void AppStore::update(const Transaction& tx)
{
    const auto it = std::find_if(m_data.transactions.cbegin(), m_data.transactions.cend(),
                                 [&](const Transaction& t) { return t.id == tx.id; });
    if (it == m_data.transactions.cend())
        return;
    const qsizetype index = it - m_data.transactions.cbegin();
    edit([&](AppData& d) {
        d.transactions[index] = tx;
        std::stable_sort(d.transactions.begin(), d.transactions.end(),
                         [](const Transaction& a, const Transaction& b) { return a.date > b.date; });
    });
}

void AppStore::deleteTransactions(const QSet<QUuid>& ids)
{
    edit([&](AppData& d) {
        if (!ids.isEmpty())
            d.transactions.removeIf([&](const Transaction& t) { return ids.contains(t.id); });
    });
}

void AppStore::deleteWithUndo(const QSet<QUuid>& ids)
{
    m_lastDeleted.clear();
    for (const Transaction& t : std::as_const(m_data.transactions)) {
        if (ids.contains(t.id))
            m_lastDeleted.append(t);
    }
    deleteTransactions(ids);
    const qsizetype n = m_lastDeleted.size();
    setUndoBanner(QStringLiteral("Deleted %1 transaction%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
}

void AppStore::undoDelete()
{
    if (m_lastDeleted.isEmpty())
        return;
    edit([&](AppData& d) {
        d.transactions.append(m_lastDeleted);
        std::stable_sort(d.transactions.begin(), d.transactions.end(),
                         [](const Transaction& a, const Transaction& b) { return a.date > b.date; });
    });
    m_lastDeleted.clear();
    setUndoBanner(std::nullopt);
}

void AppStore::bulkRecategorize(const QSet<QUuid>& ids, const QString& category)
{
    edit([&](AppData& d) {
        for (qsizetype i = 0; i < d.transactions.size(); ++i) {
            if (!ids.contains(d.transactions.at(i).id))
                continue;
            Transaction& t = d.transactions[i];
            t.category = category;
            t.subcategory.clear();
        }
    });
}

// ---------------------------------------------------------------- currencies and money text

double AppStore::rate(const QString& code) const
{
    return money::rate(m_data, code);
}

void AppStore::ensureBaseRate()
{
    edit([](AppData& d) { d.fxRates.insert(d.settings.baseCurrency, 1.0); });
}

QString AppStore::format(double value, const QString& symbol)
{
    return money::format(value, symbol);
}

void AppStore::useGroupedMoneyLocale()
{
    if (QLocale().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString AppStore::fxServiceBase()
{
    const QByteArray env = qgetenv("QUORB_URL_FX");
    return env.isEmpty() ? QStringLiteral("https://open.er-api.com") : QString::fromUtf8(env);
}

void AppStore::fetchFXRates()
{
    const QString base = m_data.settings.baseCurrency;
    QUrl url(fxServiceBase());
    url.setPath(QStringLiteral("/v6/latest/") + QString::fromLatin1(QUrl::toPercentEncoding(base)), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply, base] {
        reply->deleteLater();
        if (network::transportFailed(reply)) {
            setLastError(QStringLiteral("Rate fetch failed: ") + network::describeError(reply->error()));
            return;
        }
        const Result<QMap<QString, double>> read = rates::readExchangeRates(reply->readAll(), base);
        if (!read.ok()) {
            setLastError(read.error().message);
            return;
        }
        QMap<QString, double> fetched = read.value();
        edit([&](AppData& d) {
            for (auto it = d.fxRates.cbegin(); it != d.fxRates.cend(); ++it) {
                if (!fetched.contains(it.key()))
                    fetched.insert(it.key(), it.value());
            }
            d.fxRates = fetched;
        });
    });
}

// ---------------------------------------------------------------- AI keys

AIService::Keys AppStore::aiKeys() const
{
    const AppSettings& s = m_data.settings;
    return AIService::Keys{s.apiKey, s.openAIKey, s.googleKey};
}

bool AppStore::anyAIKey() const
{
    const AppSettings& s = m_data.settings;
    return !s.apiKey.isEmpty() || !s.openAIKey.isEmpty() || !s.googleKey.isEmpty();
}

namespace {

const QString& keyOf(const AppSettings& s, AIProvider provider)
{
    switch (provider) {
    case AIProvider::OpenAI:
        return s.openAIKey;
    case AIProvider::Google:
        return s.googleKey;
    case AIProvider::Anthropic:
        break;
    }
    return s.apiKey;
}

} // namespace

bool AppStore::hasKey(const QString& modelId) const
{
    return !keyOf(m_data.settings, AIModel::providerFor(modelId)).isEmpty();
}

void AppStore::ensureUsableModel()
{
    if (!anyAIKey() || hasKey(m_data.settings.defaultModel))
        return;
    for (AIProvider provider : {AIProvider::Anthropic, AIProvider::OpenAI, AIProvider::Google}) {
        if (keyOf(m_data.settings, provider).isEmpty())
            continue;
        for (const AIModel& model : AIModel::all()) {
            if (model.provider == provider) {
                const QString id = model.id;
                edit([&](AppData& d) { d.settings.defaultModel = id; });
                return;
            }
        }
    }
}

} // namespace kv

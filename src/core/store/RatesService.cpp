/*
 * Keeps the document's fxRates table, which maps each currency to the base-currency value of one
 * unit. It also changes the base currency by re-basing that table. fetch sends a bounded GET for
 * the current base and checks transport, parse and HTTP status in that order. It re-bases the
 * answer if the base moved meanwhile, then merges it over the table. changeBaseCurrency applies at
 * once when rebased can convert the table. Otherwise it fetches first and applies afterwards,
 * unless a newer request has started.
 */
#include "core/store/RatesService.h"

#include "core/finance/Money.h"
#include "core/model/Plausible.h"
#include "core/store/Completion.h"
#include "core/store/DocumentHost.h"
#include "core/store/NetworkText.h"
#include "core/store/RateReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kv {

RatesService::RatesService(DocumentHost& document, int networkTimeoutMs, int deadlineMs)
    : m_document(document)
    , m_network(this, networkTimeoutMs)
    , m_limits(network::withDeadline(network::limits::quotes, deadlineMs))
{
}

double RatesService::rate(const QString& code) const
{
    return money::rate(m_document.data(), code);
}

std::optional<QMap<QString, double>> RatesService::rebased(const QMap<QString, double>& rates, const QString& oldBase,
                                                           const QString& newBase)
{
    // The same base only forces its own entry to exactly 1.
    if (newBase == oldBase) {
        QMap<QString, double> same = rates;
        same.insert(newBase, 1.0);
        return same;
    }
    // With {USD: 1, EUR: 1.1, GBP: 1.25} moving from USD to EUR, value is 1.1. GBP becomes 1.25 /
    // 1.1 ≈ 1.136 and USD becomes 1 / 1.1 ≈ 0.909.
    const double value = rates.value(newBase, 0.0); // one unit of the new base, in the old base
    if (!plausible::isStoredRate(value) || !plausible::isStoredRate(1.0 / value))
        return std::nullopt;
    QMap<QString, double> result;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        const double moved = it.value() / value;
        // A value beyond the range the data file keeps counts as unknown rather than entering the
        // document: the file would not read it back.
        if (!plausible::isStoredRate(moved))
            return std::nullopt;
        result.insert(it.key(), moved);
    }
    // These are set after the loop so the old base is present even when the table lacked it, and
    // the new base is exactly 1 rather than value / value.
    result.insert(oldBase, 1.0 / value);
    result.insert(newBase, 1.0);
    return result;
}

bool RatesService::nothingToConvert(const AppData& data, const QString& code)
{
    const auto others = [&](const auto& records) {
        return std::any_of(records.cbegin(), records.cend(), [&](const auto& r) { return r.currency != code; });
    };
    // Any rate for a third currency needs a known conversion, so the shortcut fails.
    for (auto it = data.fxRates.cbegin(); it != data.fxRates.cend(); ++it) {
        if (it.key() != code && it.key() != data.settings.baseCurrency)
            return false;
    }
    return !others(data.transactions) && !others(data.accounts) && !others(data.debts) && !others(data.holdings) &&
           !others(data.wishlist) && !others(data.goals);
}

Status RatesService::applyBaseCurrency(const QString& code)
{
    const AppData& data = m_document.data();
    const QString oldBase = data.settings.baseCurrency;
    std::optional<QMap<QString, double>> table = rebased(data.fxRates, oldBase, code);
    // With nothing told in another currency (a new user, offline) no rate is needed: no figure
    // can count at par, and the next fetch fills the table.
    if (!table && nothingToConvert(data, code))
        table = QMap<QString, double>{{code, 1.0}};
    if (!table) {
        const QString message =
            QStringLiteral("The base currency stays %1: no exchange rate between %1 and %2 is known. Fetch live "
                           "rates or enter the rate of %2, then choose it again.")
                .arg(oldBase, code);
        m_document.setLastError(message);
        return Error{QStringLiteral("Rates"), 2, message};
    }
    m_document.edit(DocumentChange::Parts(DocumentChange::FxRates) | DocumentChange::Settings, [&](AppData& d) {
        d.settings.baseCurrency = code;
        d.fxRates = *table;
    });
    return Done{};
}

void RatesService::changeBaseCurrency(const QString& code, Refresh refresh, QObject* context,
                                      std::function<void(Status)> done)
{
    const Completion<Done> complete(context ? context : this, std::move(done));
    // Each call takes a new number, so a fetch callback can tell whether a later call has
    // superseded it.
    const quint64 request = ++m_baseRequest;
    const AppData& data = m_document.data();
    const bool known = rebased(data.fxRates, data.settings.baseCurrency, code).has_value();
    if (known) {
        const Status changed = applyBaseCurrency(code);
        if (refresh == Refresh::WhenUnknown)
            return complete(changed);
        // The rates of the new base, merged into the re-based table.
        fetch(this, [complete](const Status& fetched) { complete(fetched); });
        return;
    }
    // The current base's rates may price `code`; a failed fetch has said so in lastError.
    fetch(this, [this, code, request, complete](const Status&) {
        // A newer change is pending; this one reports success and leaves the document alone.
        if (request != m_baseRequest)
            return complete(Done{});
        complete(applyBaseCurrency(code));
    });
}

QString RatesService::serviceBase()
{
    const QByteArray env = qgetenv("QUORB_URL_FX");
    return env.isEmpty() ? QStringLiteral("https://open.er-api.com") : QString::fromUtf8(env);
}

void RatesService::fetch(QObject* context, std::function<void(Status)> done)
{
    const Completion<Done> complete(context ? context : this, std::move(done));
    const QString base = m_document.data().settings.baseCurrency;
    QUrl url(serviceBase());
    // The base code is percent-encoded so any characters in it cannot alter the path.
    url.setPath(QStringLiteral("/v6/latest/") + QString::fromLatin1(QUrl::toPercentEncoding(base)), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        complete.later(this, network::unusableAddress());
        return;
    }
    const network::BoundedReply* bounds = network::boundedGet(m_network.get(), url, m_limits);
    QNetworkReply* reply = bounds->reply();
    connect(reply, &QNetworkReply::finished, this, [this, reply, bounds, base, complete] {
        // deleteLater, not delete, because the reply is still emitting finished.
        reply->deleteLater();
        if (const auto failed = network::fetchFailure(*bounds)) {
            m_document.setLastError(QStringLiteral("Rate fetch failed: ") + failed->message);
            return complete(*failed);
        }
        const Result<QMap<QString, double>> read =
            rates::readExchangeRates(bounds->body(), base, m_document.data().fxRates);
        if (!read.ok()) {
            m_document.setLastError(read.error().message);
            return complete(read.error());
        }
        // A failed answer is never applied, even when its body reads as rates.
        const int status = network::httpStatus(reply);
        if (status < 200 || status > 299) {
            const QString line = QStringLiteral("Rate fetch failed: HTTP %1").arg(status);
            m_document.setLastError(line);
            return complete(Error{QStringLiteral("HTTP"), status, line});
        }
        QMap<QString, double> fetched = read.value();
        const QString current = m_document.data().settings.baseCurrency;
        // Rates fetched for USD that arrive after the base became EUR are divided by their EUR
        // entry. Without an EUR entry, rebased gives none and the answer is dropped.
        if (current != base) {
            // The base changed while the request was out: the answer is told in the old one.
            std::optional<QMap<QString, double>> moved = rebased(fetched, base, current);
            if (!moved) {
                return complete(Error{QStringLiteral("Rates"), 3,
                                      QStringLiteral("The base currency changed while the rates were fetched.")});
            }
            fetched = *std::move(moved);
        }
        m_document.edit(DocumentChange::FxRates, [&](AppData& d) {
            // Currencies the reply did not quote keep their stored rates; quoted ones take the
            // fetched value.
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

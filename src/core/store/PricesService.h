#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

class DocumentHost;
class RatesService;

// Live prices of crypto holdings from the CoinGecko simple-price API, in the base currency.
class PricesService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    PricesService(DocumentHost& document, const RatesService& rates, int networkTimeoutMs, int deadlineMs = 0);

    // True while a refresh runs.
    bool busy() const { return m_busy; }
    // Announces real changes only; the refresh sets it, a test may too.
    void setBusy(bool value);

    // Asks for the price of every crypto holding with a symbol; busy while it runs. Without
    // such holdings it completes with success and asks nothing. A failure also goes to lastError.
    // The prices are applied even when `context` has gone (null: this service).
    void refresh(QObject* context, std::function<void(kv::Status)> done);

    static QString serviceBase(); // QUORB_URL_COINGECKO or the CoinGecko API

signals:
    void busyChanged();

private:
    DocumentHost& m_document;
    const RatesService& m_rates;
    bool m_busy = false;
    network::LazyManager m_network;
    network::Limits m_limits;
};

} // namespace kv

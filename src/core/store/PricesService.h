#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

class AppStore;

// Live prices of crypto holdings from the CoinGecko simple-price API, in the base currency.
class PricesService : public QObject
{
public:
    explicit PricesService(AppStore& store);

    // Asks for the price of every crypto holding with a symbol; pricesBusy while it runs. Without
    // such holdings it completes with success and asks nothing. A failure also goes to lastError.
    // The prices are applied even when `context` has gone (null: the store itself).
    void refresh(QObject* context, std::function<void(kv::Status)> done);

    static QString serviceBase(); // QUORB_URL_COINGECKO or the CoinGecko API

private:
    AppStore& m_store;
    network::LazyManager m_network;
};

} // namespace kv

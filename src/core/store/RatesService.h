#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

class AppStore;

// Exchange rates: the base-currency value of one unit of each currency, kept in the document's
// fxRates, and their refresh from the open exchange-rate service.
class RatesService : public QObject
{
public:
    explicit RatesService(AppStore& store);

    // Base-currency value of one unit of `code` (see money::rate).
    double rate(const QString& code) const;
    // The base currency is worth 1 of itself; a change announced and saved like any other.
    void ensureBaseRate();
    // Asks for the latest rates of the base currency and merges them into fxRates. A failure also
    // goes to the store's lastError. The store applies the answer even when `context` has gone;
    // only the report to `done` is dropped then (null: the store itself).
    void fetch(QObject* context, std::function<void(kv::Status)> done);

    static QString serviceBase(); // QUORB_URL_FX or the open exchange-rate service

private:
    AppStore& m_store;
    network::LazyManager m_network;
};

} // namespace kv

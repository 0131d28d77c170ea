#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class DocumentHost;
struct AppData;

// Exchange rates: the base-currency value of one unit of each currency, kept in the document's
// fxRates, and their refresh from the open exchange-rate service.
class RatesService : public QObject
{
    Q_OBJECT

public:
    // Requests end after `networkTimeoutMs` without a byte, and in all by the quotes' deadline
    // (or `deadlineMs` when set).
    RatesService(DocumentHost& document, int networkTimeoutMs, int deadlineMs = 0);

    // Base-currency value of one unit of `code` (see money::rate).
    double rate(const QString& code) const;

    enum class Refresh
    {
        WhenUnknown,
        Always
    };
    // Makes `code` the base currency and re-bases the table with it, in one change, so every
    // figure keeps its value: each rate is divided by the value `code` had in the old base, the
    // new base becomes 1 and the old one the inverse of that value. When the table does not know
    // `code`, the rates of the current base are fetched first; when it is still unknown then and
    // something is told in another currency, nothing changes (a base whose rate is unknown would count every other
    // currency at par) and the error, also put in lastError, goes to `done`. With Always, a known `code` becomes the
    // base at once and its own rates are fetched after. A change asked for later wins over one
    // still waiting for its fetch; that one then changes nothing.
    void changeBaseCurrency(const QString& code, Refresh refresh, QObject* context,
                            std::function<void(kv::Status)> done);
    // The table re-based to `newBase`, or none when the table has no finite positive value for it.
    static std::optional<QMap<QString, double>> rebased(const QMap<QString, double>& rates, const QString& oldBase,
                                                        const QString& newBase);
    // Asks for the latest rates of the base currency and merges them into fxRates. A failure also
    // goes to the store's lastError. The store applies the answer even when `context` has gone;
    // only the report to `done` is dropped then (null: this service).
    void fetch(QObject* context, std::function<void(kv::Status)> done);

    static QString serviceBase(); // QUORB_URL_FX or the open exchange-rate service

private:
    kv::Status applyBaseCurrency(const QString& code);
    // True when no record is told in a currency other than `code` and the table holds no rate
    // but the current base's and `code`'s: the base can then change without knowing a rate.
    static bool nothingToConvert(const AppData& data, const QString& code);

    DocumentHost& m_document;
    quint64 m_baseRequest = 0;
    network::LazyManager m_network;
    network::Limits m_limits;
};

} // namespace kv

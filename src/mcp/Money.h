#pragma once

#include "Snapshot.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace kv::mcp {

// "USD" unless settings.baseCurrency is a string (an empty string stays empty).
QString baseCurrency(const QJsonObject& data);

// The conversion rule, with the base currency and rates read once per tool call.
class Converter
{
public:
    explicit Converter(const DataSnapshot& data);
    Converter(QString base, QHash<QString, double> rates);

    const QString& base() const { return m_base; }
    double convert(double amount, const QString& from, const QString& to) const;
    double toBase(double amount, const QString& from) const { return convert(amount, from, m_base); }

private:
    double rateOf(const QString& code) const;

    QString m_base;
    QHash<QString, double> m_rates;
};

// Balance of every wallet in its own currency, index for index with `data.accounts`, in one pass
// over the transactions. Each balance adds its wallet's transactions in file order to its opening
// balance, exactly as summing wallet by wallet would. Of wallets sharing an id, the transactions
// naming it count towards the first only.
std::vector<double> accountBalances(const DataSnapshot& data, const Converter& converter);

} // namespace kv::mcp

#pragma once

#include "McpTime.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace kv::mcp {

// "USD" unless settings.baseCurrency is a string (an empty string stays empty).
QString baseCurrency(const QJsonObject& data);
// Every member of fxRates, a member that is not a number giving rate 0.
QHash<QString, double> fxRates(const QJsonObject& data);

// The conversion rule, with the base currency and rates read once per tool call.
class Converter
{
public:
    explicit Converter(const QJsonObject& data);
    Converter(QString base, QHash<QString, double> rates);

    const QString& base() const { return m_base; }
    double convert(double amount, const QString& from, const QString& to) const;
    double toBase(double amount, const QString& from) const { return convert(amount, from, m_base); }

private:
    double rateOf(const QString& code) const;

    QString m_base;
    QHash<QString, double> m_rates;
};

double convert(double amount, const QString& from, const QString& to, const QJsonObject& data);

enum class TxKind
{
    Expense,
    Income,
    Transfer,
    Other
};

// One transaction as the tools read it; the type is matched exactly and case-sensitively.
struct TxRecord
{
    QJsonObject object;
    TxKind kind = TxKind::Other;
    QString type;
    double amount = 0;
    QString currency;
    QString accountID;
    QString transferAccountID;
    std::optional<Instant> date;
};

// The transactions list in file order; absent or not a list of objects reads as empty.
std::vector<TxRecord> readTransactions(const QJsonObject& data, const QTimeZone& zone);

// Balance of one wallet in its own currency.
double accountBalance(const QJsonObject& account, const std::vector<TxRecord>& transactions,
                      const Converter& converter);
double accountBalance(const QJsonObject& account, const QJsonObject& data);

} // namespace kv::mcp

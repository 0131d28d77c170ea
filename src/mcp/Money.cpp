#include "Money.h"

#include "JsonRead.h"

namespace kv::mcp {

QString baseCurrency(const QJsonObject& data)
{
    const std::optional<QJsonObject> settings = objectValue(data, u"settings");
    if (!settings) {
        return QStringLiteral("USD");
    }
    return stringValue(*settings, u"baseCurrency", QStringLiteral("USD"));
}

QHash<QString, double> fxRates(const QJsonObject& data)
{
    QHash<QString, double> rates;
    const std::optional<QJsonObject> table = objectValue(data, u"fxRates");
    if (!table) {
        return rates;
    }
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        rates.insert(it.key(), numberValue(*table, it.key(), 0));
    }
    return rates;
}

Converter::Converter(const QJsonObject& data)
    : m_base(baseCurrency(data))
    , m_rates(fxRates(data))
{
}

Converter::Converter(QString base, QHash<QString, double> rates)
    : m_base(std::move(base))
    , m_rates(std::move(rates))
{
}

double Converter::rateOf(const QString& code) const
{
    if (code == m_base) {
        return 1;
    }
    const auto it = m_rates.constFind(code);
    return it == m_rates.constEnd() ? 1 : it.value();
}

double Converter::convert(double amount, const QString& from, const QString& to) const
{
    if (from == to) {
        return amount;
    }
    const double target = rateOf(to);
    if (target == 0) {
        return amount;
    }
    return amount * rateOf(from) / target;
}

double convert(double amount, const QString& from, const QString& to, const QJsonObject& data)
{
    return Converter(data).convert(amount, from, to);
}

namespace {

TxKind kindOf(const QString& type)
{
    if (type == u"Expense") {
        return TxKind::Expense;
    }
    if (type == u"Income") {
        return TxKind::Income;
    }
    if (type == u"Transfer") {
        return TxKind::Transfer;
    }
    return TxKind::Other;
}

} // namespace

std::vector<TxRecord> readTransactions(const QJsonObject& data, const QTimeZone& zone)
{
    std::vector<TxRecord> records;
    const std::optional<QJsonArray> list = listOfObjects(data, u"transactions");
    if (!list) {
        return records;
    }
    records.reserve(list->size());
    for (const QJsonValue& value : *list) {
        TxRecord record;
        record.object = value.toObject();
        const QJsonObject& tx = record.object;
        record.type = stringValue(tx, u"type");
        record.kind = kindOf(record.type);
        record.amount = numberValue(tx, u"amount");
        record.currency = stringValue(tx, u"currency");
        record.accountID = stringValue(tx, u"accountID");
        record.transferAccountID = stringValue(tx, u"transferAccountID");
        const QJsonValue date = tx.value(u"date");
        if (date.isString()) {
            record.date = parseDate(date.toString(), zone);
        }
        records.push_back(std::move(record));
    }
    return records;
}

double accountBalance(const QJsonObject& account, const std::vector<TxRecord>& transactions, const Converter& converter)
{
    const QString id = stringValue(account, u"id");
    const QString currency = stringValue(account, u"currency");
    double balance = numberValue(account, u"openingBalance");
    for (const TxRecord& tx : transactions) {
        switch (tx.kind) {
        case TxKind::Income:
            if (tx.accountID == id) {
                balance += converter.convert(tx.amount, tx.currency, currency);
            }
            break;
        case TxKind::Expense:
            if (tx.accountID == id) {
                balance -= converter.convert(tx.amount, tx.currency, currency);
            }
            break;
        case TxKind::Transfer:
            // A transfer from a wallet to itself nets to zero.
            if (tx.accountID == id) {
                balance -= converter.convert(tx.amount, tx.currency, currency);
            }
            if (tx.transferAccountID == id) {
                balance += converter.convert(tx.amount, tx.currency, currency);
            }
            break;
        case TxKind::Other:
            break;
        }
    }
    return balance;
}

double accountBalance(const QJsonObject& account, const QJsonObject& data)
{
    return accountBalance(account, readTransactions(data, QTimeZone::systemTimeZone()), Converter(data));
}

} // namespace kv::mcp

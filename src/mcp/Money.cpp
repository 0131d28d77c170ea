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

Converter::Converter(const DataSnapshot& data)
    : m_base(data.baseCurrency)
    , m_rates(data.fxRates)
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

std::vector<double> accountBalances(const DataSnapshot& data, const Converter& converter)
{
    std::vector<double> balances;
    balances.reserve(data.accounts.size());
    // Wallets by id. Of wallets sharing an id the first keeps it, as in the application, which
    // gives each later one an id of its own: the transactions naming the id are the first's alone,
    // and no transaction counts twice towards the net worth.
    QHash<QString, size_t> byId;
    for (size_t i = 0; i < data.accounts.size(); ++i) {
        balances.push_back(data.accounts[i].openingBalance);
        if (!byId.contains(data.accounts[i].id)) {
            byId.insert(data.accounts[i].id, i);
        }
    }
    // The same per distinct text of the transactions, so no row looks an id up by its text.
    constexpr size_t kNone = size_t(-1);
    std::vector<size_t> walletOf(data.texts.size(), kNone);
    for (size_t id = 0; id < data.texts.size(); ++id) {
        const auto it = byId.constFind(data.texts[id]);
        if (it != byId.constEnd()) {
            walletOf[id] = it.value();
        }
    }
    const auto apply = [&](TextId id, const TxRecord& tx, double sign) {
        const size_t i = walletOf[id];
        if (i == kNone) {
            return;
        }
        balances[i] += sign * converter.convert(tx.amount, data.text(tx.currency), data.accounts[i].currency);
    };
    for (const TxRecord& tx : data.transactions) {
        switch (tx.kind) {
        case TxKind::Income:
            apply(tx.accountID, tx, 1);
            break;
        case TxKind::Expense:
            apply(tx.accountID, tx, -1);
            break;
        case TxKind::Transfer:
            // A transfer from a wallet to itself nets to zero.
            apply(tx.accountID, tx, -1);
            apply(tx.transferAccountID, tx, 1);
            break;
        case TxKind::Other:
            break;
        }
    }
    return balances;
}

} // namespace kv::mcp

#pragma once

#include "core/finance/LedgerDays.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerTable.h"

#include <QHash>
#include <QString>

namespace kv {

struct AppData;

// Rates looked up once per currency code; most neighbours share the previous one's.
class NetRates
{
public:
    explicit NetRates(const AppData& data)
        : m_data(data)
    {
    }

    double netOf(const Transaction& tx)
    {
        if (tx.type == TxType::Transfer)
            return 0.0;
        if (!m_haveLast || tx.currency != m_lastCode) {
            auto it = m_rates.constFind(tx.currency);
            if (it == m_rates.constEnd())
                it = m_rates.insert(tx.currency, rateOf(tx.currency));
            m_lastCode = tx.currency;
            m_lastRate = *it;
            m_haveLast = true;
        }
        return tx.type == TxType::Expense ? -tx.amount * m_lastRate : tx.amount * m_lastRate;
    }

private:
    double rateOf(const QString& code) const;

    const AppData& m_data;
    QHash<QString, double> m_rates;
    QString m_lastCode;
    double m_lastRate = 1;
    bool m_haveLast = false;
};

// What the ledger remembers of a transaction (its day, net and filter result), worked out for one
// pass over the store's list.
class LedgerFacts
{
public:
    LedgerFacts(const AppData& data, const LedgerFilter& filter)
        : LedgerFacts(data, filter, sharedDays())
    {
    }
    // With a cache of days of its own (a worker's).
    LedgerFacts(const AppData& data, const LedgerFilter& filter, LedgerDays& days)
        : m_rates(data)
        , m_check(filter)
        , m_days(days)
    {
    }

    // One cache of days for every ledger model: a day depends only on the instant and the time
    // zone, so the ledger opened again finds the days of all its transactions already worked out.
    // Asked for afresh on each use, so a zone set for the process in between starts a new one.
    static LedgerDays& sharedDays();

    qint64 dayOf(const Transaction& tx) { return m_days.dayOf(tx.id, tx.date.toMSecsSinceEpoch()); }
    LedgerTxInfo of(const Transaction& tx)
    {
        return LedgerTxInfo{tx.id, dayOf(tx), m_rates.netOf(tx), m_check.passes(tx)};
    }

private:
    NetRates m_rates;
    const ledger::FilterCheck m_check;
    LedgerDays& m_days;
};

} // namespace kv

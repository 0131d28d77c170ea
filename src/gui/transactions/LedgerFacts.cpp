/*
 * Gives NetRates the document's rate for each currency, and keeps one process-wide day cache,
 * started afresh whenever TZ differs from the previous call's value.
 */
#include "gui/transactions/LedgerFacts.h"

#include "core/finance/Money.h"
#include "core/model/AppData.h"

#include <memory>

namespace kv {

double NetRates::rateOf(const QString& code) const
{
    return money::rate(m_data, code);
}

LedgerDays& LedgerFacts::sharedDays()
{
    static QByteArray zone = qgetenv("TZ");
    static auto days = std::make_unique<LedgerDays>();
    const QByteArray now = qgetenv("TZ");
    if (now != zone) {
        zone = now;
        days = std::make_unique<LedgerDays>();
    }
    return *days;
}

} // namespace kv

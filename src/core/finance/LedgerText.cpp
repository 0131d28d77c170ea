#include "core/finance/LedgerText.h"

#include "core/finance/Money.h"

#include <cmath>

namespace kv::ledger {

QString relativeDay(const QDate& day, const QDate& today, const QLocale& locale)
{
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (day.year() == today.year())
        return locale.toString(day, QStringLiteral("dddd, MMM d"));
    return locale.toString(day, QStringLiteral("ddd, MMM d, yyyy"));
}

QString signedMoney(double value, const QString& symbol)
{
    const QString sign = value >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + money::format(std::abs(value), symbol);
}

} // namespace kv::ledger

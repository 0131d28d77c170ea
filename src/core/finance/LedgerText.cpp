/*
 * Builds the ledger's day-header and amount texts. relativeDay names a day relative to today. The
 * amount functions put a sign in front of the money::format text, choosing it either from the
 * value itself or from the transaction's type.
 */
#include "core/finance/LedgerText.h"

#include "core/finance/Money.h"
#include "core/model/Catalogues.h"

#include <cmath>

namespace kv::ledger {

QString relativeDay(const QDate& day, const QDate& today, const QLocale& locale)
{
    if (day == today)
        return QStringLiteral("Today");
    // addDays(-1) crosses month and year boundaries, so with today on Jan 1 the previous Dec 31
    // still reads "Yesterday".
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

QString amountSign(TxType type, TransferSign transfer)
{
    switch (type) {
    case TxType::Expense:
        return QString(QChar(0x2212));
    case TxType::Income:
        return QStringLiteral("+");
    case TxType::Transfer:
        break;
    }
    // Transfers fall out of the switch to here, and TransferSign::Bare gives an empty sign.
    return transfer == TransferSign::Plus ? QStringLiteral("+") : QString();
}

QString signedAmount(const Transaction& tx, TransferSign transfer)
{
    return amountSign(tx.type, transfer) + money::format(tx.amount, Currencies::symbol(tx.currency));
}

} // namespace kv::ledger

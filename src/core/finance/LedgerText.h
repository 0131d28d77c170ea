#pragma once

#include "core/model/Transaction.h"

#include <QDate>
#include <QLocale>
#include <QString>

// Day and money texts of the ledger's day headers, shared with every screen that lists days.
namespace kv::ledger {

// "Today", "Yesterday", else the weekday form of the day (long in the current year, short with the
// year otherwise), in `locale`.
QString relativeDay(const QDate& day, const QDate& today, const QLocale& locale = QLocale());

// "+" for zero or more, the minus sign U+2212 below zero, then the money text of the absolute value.
QString signedMoney(double value, const QString& symbol);

// How a transfer's amount reads: the ledger shows it bare, since it moves money without earning or
// spending any; lists that only tell money out from money in show it with "+".
enum class TransferSign
{
    Bare,
    Plus,
};

// The sign a transaction's amount is shown with: the minus sign U+2212 for an expense, "+" for
// income, and for a transfer what `transfer` says ("" when bare).
QString amountSign(TxType type, TransferSign transfer = TransferSign::Plus);

// That sign, then the money text of the amount in the transaction's own currency.
QString signedAmount(const Transaction& tx, TransferSign transfer = TransferSign::Plus);

} // namespace kv::ledger

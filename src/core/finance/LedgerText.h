#pragma once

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

} // namespace kv::ledger

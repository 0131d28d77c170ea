#pragma once

#include <QString>

namespace kv::moneytext {

// "-" for a value below zero (a negative zero is not), the symbol, then the absolute value with
// exactly two decimals, ties rounded half to even on the shortest decimal form of the number, and
// grouped with the default locale's separators.
QString format(double value, const QString& symbol);

} // namespace kv::moneytext

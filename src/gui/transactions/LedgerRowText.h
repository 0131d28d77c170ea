#pragma once

#include "core/model/Transaction.h"

#include <QDate>
#include <QVariant>

namespace kv {

class AppStore;

// What a screen reader is given for a ledger row under `role` (accessible text and description,
// and the row's accessible role): a transaction when `tx` is set, else the header of `day` with
// its net. Other roles give no value.
QVariant ledgerRowAccessibleData(const AppStore& store, const Transaction* tx, const QDate& day, double dayNet,
                                 int role);

} // namespace kv

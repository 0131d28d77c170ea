#pragma once

#include "core/model/AppData.h"

#include <QtGlobal>

namespace kv::bench {

// A realistic document for benchmarks: `transactions` transactions over the last few years (some
// split, tagged, with companions, wallets and transfers) plus wallets, budgets, recurring items,
// goals, wishes, debts with payments, holdings, contacts, rules, reports, exchange rates and filled
// settings. The same seed always gives the same document, ids included.
AppData makeDocument(int transactions, quint32 seed = 42);

} // namespace kv::bench

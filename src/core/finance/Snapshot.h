#pragma once

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QString>

namespace kv {

// The plain-text snapshot of the user's finances that AI requests carry along.
class Snapshot
{
public:
    Snapshot() = delete;

    static constexpr int kCategoryLines = 15;
    static constexpr int kWishLines = 12;
    static constexpr int kTransactionLines = 25;

    // Built afresh from `data` as of `now`; every line ends with a line break.
    static QString financialContext(const AppData& data, const QDateTime& now = Clock::now());
};

} // namespace kv

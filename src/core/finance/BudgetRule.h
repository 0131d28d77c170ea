#pragma once

#include "core/model/AppData.h"

#include <QList>

#include <functional>

namespace kv {

// A budget's month: what it spent and the limit that applies, both in the base currency.
struct BudgetLine
{
    Budget budget;
    double spent = 0; // in the month
    double limit = 0; // effective limit: the monthly limit plus any rollover

    bool operator==(const BudgetLine&) const = default;
};

// How a month of budgets is read, the one place that says it: every figure of the budgets (their
// status, effective limits, the room safe to spend sets aside, the budgets page) comes from here,
// whoever summed the spending.
//
// - Carry-over: a rollover budget's limit is its monthly limit plus the unspent part of the six
//   months before, its present limit standing for each of them; an overspent month lowers what the
//   others carry, the carry is never below 0 and earlier carries are not added again.
// - Order of use: most used first by spent ÷ the plain monthly limit (a limit below 0.01 counts as
//   0.01), so a rollover never reorders; equal usage keeps the stored order.
class BudgetRule
{
public:
    BudgetRule() = delete;

    static constexpr int kRolloverMonths = 6;

    // What the budget at `index` in the list spent `monthsBack` months before the month in question
    // (0 for the month itself), in the base currency.
    using Spending = std::function<double(qsizetype index, int monthsBack)>;

    // What a caller reads of the limits: the effective ones, or none (the order of use alone, which
    // the carry-over never changes), when each limit is left the monthly one and no month before is
    // read.
    enum class Limits
    {
        Effective,
        None,
    };

    struct Use
    {
        qsizetype index = 0; // in the list of budgets given
        double spent = 0;
        double limit = 0;

        bool operator==(const Use&) const = default;
    };

    // The months before the month in question that the rule reads for `budgets`: kRolloverMonths
    // when one of them rolls over and the effective limits are read, else none. A caller sums only
    // those.
    static int monthsBefore(const QList<Budget>& budgets, Limits limits = Limits::Effective);

    // Every budget of `budgets` in order of use, with its spending and its limit. `spending` is asked
    // for the months before only for a rollover budget whose effective limit is read.
    static QList<Use> inOrderOfUse(const QList<Budget>& budgets, const Spending& spending,
                                   Limits limits = Limits::Effective);
    // The same as lines of the budgets themselves.
    static QList<BudgetLine> lines(const QList<Budget>& budgets, const Spending& spending);
};

} // namespace kv

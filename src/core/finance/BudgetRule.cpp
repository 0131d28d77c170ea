/*
 * Reads a month of budgets through a caller's Spending callback. inOrderOfUse asks the callback
 * for each budget's current month, and for the six months before only when the budget rolls over
 * under Limits::Effective, then sorts by usage. lines reshapes that result into BudgetLine values.
 */
#include "core/finance/BudgetRule.h"

#include <algorithm>

namespace kv {

namespace {

double usage(double spent, const Budget& budget)
{
    // A limit of 0 or below is read as 0.01, so the ratio stays finite.
    return spent / std::max(budget.monthlyLimit, 0.01);
}

// Example: a limit of 100 with 80, 120, 90, 100, 100 and 100 spent one to six months back carries
// 20 − 20 + 10 = 10, giving 110.
double effectiveLimit(const Budget& budget, qsizetype index, const BudgetRule::Spending& spending)
{
    if (!budget.rollover)
        return budget.monthlyLimit;
    double carry = 0;
    for (int k = 1; k <= BudgetRule::kRolloverMonths; ++k)
        carry += budget.monthlyLimit - spending(index, k);
    return budget.monthlyLimit + std::max(carry, 0.0);
}

} // namespace

int BudgetRule::monthsBefore(const QList<Budget>& budgets, Limits limits)
{
    const bool anyRollover = std::any_of(budgets.cbegin(), budgets.cend(), [](const Budget& b) { return b.rollover; });
    return anyRollover && limits == Limits::Effective ? kRolloverMonths : 0;
}

QList<BudgetRule::Use> BudgetRule::inOrderOfUse(const QList<Budget>& budgets, const Spending& spending, Limits limits)
{
    QList<Use> out;
    out.reserve(budgets.size());
    for (qsizetype b = 0; b < budgets.size(); ++b) {
        const Budget& budget = budgets.at(b);
        const double limit = limits == Limits::Effective ? effectiveLimit(budget, b, spending) : budget.monthlyLimit;
        out.append({b, spending(b, 0), limit});
    }
    std::stable_sort(out.begin(), out.end(), [&](const Use& x, const Use& y) {
        return usage(x.spent, budgets.at(x.index)) > usage(y.spent, budgets.at(y.index));
    });
    return out;
}

QList<BudgetLine> BudgetRule::lines(const QList<Budget>& budgets, const Spending& spending)
{
    QList<BudgetLine> out;
    out.reserve(budgets.size());
    for (const Use& use : inOrderOfUse(budgets, spending))
        out.append({budgets.at(use.index), use.spent, use.limit});
    return out;
}

} // namespace kv

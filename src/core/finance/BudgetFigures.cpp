#include "core/finance/BudgetFigures.h"

#include "core/finance/Balances.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/PeriodFigures.h"

#include <algorithm>

namespace kv {

using namespace finance_detail;

namespace {

constexpr int kRolloverMonths = 6;

// Index of the month of interest inside a BudgetSpend that starts six months earlier.
constexpr int kCurrent = kRolloverMonths;

double usage(const BudgetStatusEntry& e)
{
    return e.spent / std::max(e.budget.monthlyLimit, 0.01);
}

QList<BudgetStatusEntry> statusFrom(const QList<Budget>& budgets, const BudgetSpend& spend, int month)
{
    QList<BudgetStatusEntry> out;
    out.reserve(budgets.size());
    for (qsizetype b = 0; b < budgets.size(); ++b)
        out.append({budgets.at(b), spend.spent(int(b), month)});
    std::stable_sort(out.begin(), out.end(),
                     [](const BudgetStatusEntry& a, const BudgetStatusEntry& b) { return usage(a) > usage(b); });
    return out;
}

double effectiveFrom(const Budget& budget, const BudgetSpend& spend, int index)
{
    if (!budget.rollover)
        return budget.monthlyLimit;
    double carry = 0;
    for (int k = 1; k <= kRolloverMonths; ++k)
        carry += budget.monthlyLimit - spend.spent(index, kCurrent - k);
    return budget.monthlyLimit + std::max(carry, 0.0);
}

bool isLiquid(AccountType type)
{
    return type != AccountType::CreditCard && type != AccountType::Investment && type != AccountType::Loan;
}

double safeToSpendFrom(const AppData& data, const QDateTime& now, const QList<double>& balances, const Totals& month,
                       const BudgetSpend* spend)
{
    const RateTable rates(data);

    double liquid = 0;
    for (qsizetype i = 0; i < data.accounts.size(); ++i) {
        const Account& a = data.accounts.at(i);
        if (!a.archived && isLiquid(a.type))
            liquid += balances.at(i) * rates(a.currency);
    }
    const double base = liquid > 0 ? liquid : std::max(month.income - month.expenses, 0.0);

    // Budget room in status order (most used first), as the sum is defined.
    double room = 0;
    if (spend && !data.budgets.isEmpty()) {
        std::vector<int> order(size_t(data.budgets.size()));
        for (size_t b = 0; b < order.size(); ++b)
            order[b] = int(b);
        auto usageOf = [&](int b) {
            return spend->spent(b, kCurrent) / std::max(data.budgets.at(b).monthlyLimit, 0.01);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return usageOf(a) > usageOf(b); });
        for (int b : order)
            room += std::max(effectiveFrom(data.budgets.at(b), *spend, b) - spend->spent(b, kCurrent), 0.0);
    }

    const qint64 from = ms(now);
    const qint64 until = ms(monthStart(now, 1));
    double bills = 0;
    for (const RecurringRule& r : data.recurring) {
        if (!r.enabled || r.type != TxType::Expense)
            continue;
        const qint64 t = ms(r.nextDate);
        if (t >= from && t < until)
            bills += r.amount;
    }
    return base - room - bills;
}

} // namespace

QList<BudgetStatusEntry> BudgetFigures::budgetStatus(const AppData& data, const QDateTime& inMonthOf)
{
    if (data.budgets.isEmpty())
        return {};
    const RateTable rates(data);
    const BudgetSpend spend(data, data.budgets, rates, inMonthOf, 0, 1);
    return statusFrom(data.budgets, spend, 0);
}

double BudgetFigures::effectiveLimit(const AppData& data, const Budget& budget, const QDateTime& inMonthOf)
{
    if (!budget.rollover)
        return budget.monthlyLimit;
    const RateTable rates(data);
    const QList<Budget> one{budget};
    const BudgetSpend spend(data, one, rates, inMonthOf, -kRolloverMonths, kRolloverMonths + 1);
    return effectiveFrom(budget, spend, 0);
}

QList<double> BudgetFigures::effectiveLimits(const AppData& data, const QDateTime& inMonthOf)
{
    QList<double> out;
    out.reserve(data.budgets.size());
    const RateTable rates(data);
    const BudgetSpend spend(data, data.budgets, rates, inMonthOf, -kRolloverMonths, kRolloverMonths + 1);
    for (qsizetype b = 0; b < data.budgets.size(); ++b)
        out.append(effectiveFrom(data.budgets.at(b), spend, int(b)));
    return out;
}

double BudgetFigures::safeToSpend(const AppData& data, const QDateTime& now)
{
    return safeToSpend(data, now, Balances::currentBalances(data), PeriodFigures::totalsInMonthOf(data, now));
}

double BudgetFigures::safeToSpend(const AppData& data, const QDateTime& now, const QList<double>& balances,
                                  const Totals& month)
{
    if (data.budgets.isEmpty())
        return safeToSpendFrom(data, now, balances, month, nullptr);
    const RateTable rates(data);
    const BudgetSpend spend(data, data.budgets, rates, now, -kRolloverMonths, kRolloverMonths + 1);
    return safeToSpendFrom(data, now, balances, month, &spend);
}

BudgetMonthFigures BudgetFigures::monthFigures(const AppData& data, const QDateTime& now, const QList<double>& balances,
                                               const Totals& month)
{
    BudgetMonthFigures out;
    if (data.budgets.isEmpty()) {
        out.safeToSpend = safeToSpendFrom(data, now, balances, month, nullptr);
        return out;
    }
    // The status month is the last of the seven the rollover reads: the same sums, one pass.
    const RateTable rates(data);
    const BudgetSpend spend(data, data.budgets, rates, now, -kRolloverMonths, kRolloverMonths + 1);
    out.status = statusFrom(data.budgets, spend, kCurrent);
    out.limits.reserve(data.budgets.size());
    for (qsizetype b = 0; b < data.budgets.size(); ++b)
        out.limits.append(effectiveFrom(data.budgets.at(b), spend, int(b)));
    out.safeToSpend = safeToSpendFrom(data, now, balances, month, &spend);
    return out;
}

} // namespace kv

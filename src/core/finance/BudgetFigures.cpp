/*
 * Turns budgets and their spending into status lines, effective limits and the safeToSpend amount.
 * Every figure starts from spendingOf, which sums the anchor month and the months the budget rule
 * reads before it in one pass. BudgetRule then orders the budgets by use and works out their
 * limits. monthFigures reuses one such use list for its status, limits and safeToSpend, instead of
 * repeating the pass for each figure.
 */
#include "core/finance/BudgetFigures.h"

#include "core/finance/Balances.h"
#include "core/finance/BudgetRule.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/PeriodFigures.h"

#include <algorithm>
#include <memory>

namespace kv {

using namespace finance_detail;

namespace {

// What `budgets` spent in the months the budget rule reads around `anchor`, from one pass.
BudgetRule::Spending spendingOf(const AppData& data, const QList<Budget>& budgets, const QDateTime& anchor,
                                BudgetRule::Limits limits)
{
    if (budgets.isEmpty())
        return [](qsizetype, int) { return 0.0; };
    const int before = BudgetRule::monthsBefore(budgets, limits);
    // Buckets run from `before` months back through the anchor month; the sums are shared, so
    // every copy of the returned function reads the same ones.
    const auto spend = std::make_shared<const BudgetSpend>(data, budgets, RateTable(data), anchor, -before, before + 1);
    // monthsBack counts back from the anchor month: with before = 2, a monthsBack of 0 reads
    // bucket 2 and a monthsBack of 2 reads bucket 0.
    return [spend, before](qsizetype b, int monthsBack) { return spend->spent(int(b), before - monthsBack); };
}

QList<BudgetRule::Use> monthOf(const AppData& data, const QList<Budget>& budgets, const QDateTime& anchor,
                               BudgetRule::Limits limits = BudgetRule::Limits::Effective)
{
    return BudgetRule::inOrderOfUse(budgets, spendingOf(data, budgets, anchor, limits), limits);
}

QList<BudgetStatusEntry> statusOf(const QList<Budget>& budgets, const QList<BudgetRule::Use>& uses)
{
    QList<BudgetStatusEntry> out;
    out.reserve(uses.size());
    for (const BudgetRule::Use& use : uses)
        out.append({budgets.at(use.index), use.spent});
    return out;
}

QList<double> limitsOf(const QList<BudgetRule::Use>& uses)
{
    // Limits go back into the budgets' own order, placed by use.index.
    QList<double> out(uses.size());
    for (const BudgetRule::Use& use : uses)
        out[use.index] = use.limit;
    return out;
}

// What the budgets still allow this month, added in their order of use.
double roomOf(const QList<BudgetRule::Use>& uses)
{
    double room = 0;
    for (const BudgetRule::Use& use : uses)
        room += std::max(use.limit - use.spent, 0.0);
    return room;
}

bool isLiquid(AccountType type)
{
    // Credit card, investment and loan wallets do not count as cash available to spend.
    return type != AccountType::CreditCard && type != AccountType::Investment && type != AccountType::Loan;
}

double safeToSpendFrom(const AppData& data, const QDateTime& now, const QList<double>& balances, const Totals& month,
                       double room)
{
    const RateTable rates(data);

    double liquid = 0;
    for (qsizetype i = 0; i < data.accounts.size(); ++i) {
        const Account& a = data.accounts.at(i);
        if (!a.archived && isLiquid(a.type))
            liquid += balances.at(i) * rates(a.currency);
    }
    // Without positive cash, the month's income minus its expenses stands in instead, never below
    // zero.
    const double base = liquid > 0 ? liquid : std::max(month.income - month.expenses, 0.0);

    const qint64 from = ms(now);
    const qint64 until = ms(monthStart(now, 1));
    double bills = 0;
    for (const RecurringRule& r : data.recurring) {
        if (!r.enabled || r.type != TxType::Expense)
            continue;
        const qint64 t = ms(r.nextDate);
        // Each enabled expense rule counts once, by its next date only, and only when that date
        // falls between now and the start of next month.
        if (t >= from && t < until)
            bills += r.amount;
    }
    // The result may be negative: cash of 1000, room of 300 and bills of 200 give 500, while bills
    // of 900 give −200.
    return base - room - bills;
}

} // namespace

QList<BudgetStatusEntry> BudgetFigures::budgetStatus(const AppData& data, const QDateTime& inMonthOf)
{
    // The order of use alone: the carry-over never changes it, so no month before is summed.
    return statusOf(data.budgets, monthOf(data, data.budgets, inMonthOf, BudgetRule::Limits::None));
}

QList<BudgetLine> BudgetFigures::budgetLines(const AppData& data, const QDateTime& now)
{
    return BudgetRule::lines(data.budgets, spendingOf(data, data.budgets, now, BudgetRule::Limits::Effective));
}

double BudgetFigures::effectiveLimit(const AppData& data, const Budget& budget, const QDateTime& inMonthOf)
{
    if (!budget.rollover)
        return budget.monthlyLimit;
    // A rollover budget is worked out alone, through the same rule as the full list.
    return monthOf(data, {budget}, inMonthOf).constFirst().limit;
}

QList<double> BudgetFigures::effectiveLimits(const AppData& data, const QDateTime& inMonthOf)
{
    return limitsOf(monthOf(data, data.budgets, inMonthOf));
}

double BudgetFigures::safeToSpend(const AppData& data, const QDateTime& now)
{
    // This overload computes the balances and the month's totals itself; the other overload takes
    // them ready-made.
    return safeToSpend(data, now, Balances::currentBalances(data), PeriodFigures::totalsInMonthOf(data, now));
}

double BudgetFigures::safeToSpend(const AppData& data, const QDateTime& now, const QList<double>& balances,
                                  const Totals& month)
{
    return safeToSpendFrom(data, now, balances, month, roomOf(monthOf(data, data.budgets, now)));
}

BudgetMonthFigures BudgetFigures::monthFigures(const AppData& data, const QDateTime& now, const QList<double>& balances,
                                               const Totals& month)
{
    // A single use list feeds all three figures, so they agree on the order of use and on the
    // limits.
    const QList<BudgetRule::Use> uses = monthOf(data, data.budgets, now);
    BudgetMonthFigures out;
    out.status = statusOf(data.budgets, uses);
    out.limits = limitsOf(uses);
    out.safeToSpend = safeToSpendFrom(data, now, balances, month, roomOf(uses));
    return out;
}

} // namespace kv

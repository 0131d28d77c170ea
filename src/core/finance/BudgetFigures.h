#pragma once

#include "core/finance/BudgetRule.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QList>

namespace kv {

struct BudgetStatusEntry
{
    Budget budget;
    double spent = 0; // base currency

    bool operator==(const BudgetStatusEntry&) const = default;
};

// What a page showing the budgets and safe to spend together needs, from one pass.
struct BudgetMonthFigures
{
    QList<BudgetStatusEntry> status; // budgetStatus()
    QList<double> limits;            // effectiveLimits()
    double safeToSpend = 0;

    bool operator==(const BudgetMonthFigures&) const = default;
};

// Budget figures for a local calendar month and the safe-to-spend estimate.
class BudgetFigures
{
public:
    BudgetFigures() = delete;

    // Every budget with its spending in the month of `inMonthOf`, in BudgetRule's order of use.
    static QList<BudgetStatusEntry> budgetStatus(const AppData& data, const QDateTime& inMonthOf);

    // One line per budget in the order of budgetStatus(), each with its effective limit for the
    // month of `now`: what a page listing the budgets draws.
    static QList<BudgetLine> budgetLines(const AppData& data, const QDateTime& now);

    // The limit that applies in the month of `inMonthOf`: BudgetRule's carry-over.
    static double effectiveLimit(const AppData& data, const Budget& budget, const QDateTime& inMonthOf);
    // effectiveLimit of every stored budget, index for index with `data.budgets`, in one pass: for a
    // page that draws a row per budget.
    static QList<double> effectiveLimits(const AppData& data, const QDateTime& inMonthOf);

    // Liquid balances (or this month's net, at least 0, when they are not positive) minus what the
    // budgets still allow this month minus the enabled recurring expenses due before next month.
    static double safeToSpend(const AppData& data, const QDateTime& now = Clock::now());
    // The same from figures a caller already has: Balances::currentBalances(data) and
    // PeriodFigures::totalsInMonthOf(data, now).
    static double safeToSpend(const AppData& data, const QDateTime& now, const QList<double>& currentBalances,
                              const Totals& month);
    // budgetStatus(), effectiveLimits() and safeToSpend() for the month of `now`, with the same
    // given figures as above.
    static BudgetMonthFigures monthFigures(const AppData& data, const QDateTime& now,
                                           const QList<double>& currentBalances, const Totals& month);
};

} // namespace kv

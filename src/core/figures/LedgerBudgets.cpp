/*
 * Answers budget questions from LedgerMonths. spent finds the month holding a date and asks it for
 * a category's spending. budgetLines gives BudgetRule the spending of each budget, counted back
 * month by month from now.
 */
#include "core/figures/LedgerBudgets.h"

#include "core/figures/LedgerMonths.h"
#include "core/finance/FinanceDetail.h"

#include <array>

namespace kv {

using namespace finance_detail;

LedgerBudgets::LedgerBudgets(LedgerMonths& months, const AppData& data)
    : m_months(months)
    , m_data(data)
{
}

double LedgerBudgets::spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf)
{
    return m_months.month(m_data, m_months.monthOf(ms(inMonthOf))).spent(category, subcategory);
}

QList<planning::BudgetLine> LedgerBudgets::budgetLines(const QDateTime& now)
{
    const QList<Budget>& budgets = m_data.budgets;
    // months[k]: k months before the month of `now`, looked up once the rule asks for it.
    std::array<const LedgerMonths::Month*, BudgetRule::kRolloverMonths + 1> months{};
    return BudgetRule::lines(budgets, [&](qsizetype b, int monthsBack) {
        // Each month back is looked up at most once per call and shared by all budgets. months.at
        // throws when the rule asks further back than kRolloverMonths.
        const LedgerMonths::Month*& month = months.at(size_t(monthsBack));
        if (!month)
            month = &m_months.month(m_data, m_months.monthOf(ms(monthStart(now, -monthsBack))));
        return month->spent(budgets.at(b).category, budgets.at(b).subcategory);
    });
}

} // namespace kv

#include "core/figures/LedgerBudgets.h"

#include "core/figures/LedgerMonths.h"
#include "core/finance/FinanceDetail.h"

#include <algorithm>
#include <array>

namespace kv {

using namespace finance_detail;

namespace {

// A rollover budget carries what the six months before left unspent.
constexpr int kRolloverMonths = 6;

double usage(const planning::BudgetLine& line)
{
    return line.spent / std::max(line.budget.monthlyLimit, 0.01);
}

} // namespace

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
    if (m_data.budgets.isEmpty())
        return {};
    // months[k]: k months before the month of `now`.
    std::array<const LedgerMonths::Month*, kRolloverMonths + 1> months{};
    for (int k = 0; k <= kRolloverMonths; ++k)
        months[size_t(k)] = &m_months.month(m_data, m_months.monthOf(ms(monthStart(now, -k))));

    QList<planning::BudgetLine> out;
    out.reserve(m_data.budgets.size());
    for (const Budget& budget : m_data.budgets) {
        double limit = budget.monthlyLimit;
        if (budget.rollover) {
            double carry = 0;
            for (int k = 1; k <= kRolloverMonths; ++k)
                carry += budget.monthlyLimit - months[size_t(k)]->spent(budget.category, budget.subcategory);
            limit += std::max(carry, 0.0);
        }
        out.append({budget, months[0]->spent(budget.category, budget.subcategory), limit});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const planning::BudgetLine& a, const planning::BudgetLine& b) { return usage(a) > usage(b); });
    return out;
}

} // namespace kv

/*
 * Keeps the editor's copy of a debt with a due-date switch of its own; the plan caption and the
 * save test are taken from the shared debt figures.
 */
#include "gui/debts/DebtDraft.h"

#include "core/finance/DebtFigures.h"

namespace kv {

DebtDraft::DebtDraft(Debt debt, bool isNew, const QDateTime& defaultDue)
    : m_debt(std::move(debt))
    , m_isNew(isNew)
    , m_hasDue(m_debt.dueDate.has_value())
    , m_due(m_debt.dueDate.value_or(defaultDue))
{
}

QString DebtDraft::counterpartyLabel() const
{
    return m_debt.kind == DebtKind::OwedToMe ? QStringLiteral("Borrower / who owes me")
                                             : QStringLiteral("Lender / who I owe");
}

std::optional<QString> DebtDraft::planCaption() const
{
    return debts::planCaption(m_debt);
}

bool DebtDraft::canSave() const
{
    return debts::canSave(m_debt);
}

Debt DebtDraft::toSave() const
{
    Debt out = m_debt;
    out.dueDate = m_hasDue ? std::optional<QDateTime>(m_due) : std::nullopt;
    return out;
}

} // namespace kv

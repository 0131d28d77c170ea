/*
 * Keeps the recurring editor's copy and its category rule, which depends on the type and reads the
 * document's category lists.
 */
#include "gui/planning/recurring/RecurringDraft.h"

#include "core/finance/PlanningFigures.h"

namespace kv {

RecurringDraft::RecurringDraft(const AppData& data, RecurringRule rule)
    : m_data(data)
    , m_rule(std::move(rule))
{
}

QStringList RecurringDraft::categories() const
{
    return planning::categoriesForType(m_data, m_rule.type);
}

bool RecurringDraft::setType(TxType type)
{
    if (type == m_rule.type)
        return false;
    m_rule.type = type;
    // The current category survives the type change only if the new type's list holds it.
    m_rule.category = planning::categoryForType(m_data, type, m_rule.category);
    return true;
}

} // namespace kv

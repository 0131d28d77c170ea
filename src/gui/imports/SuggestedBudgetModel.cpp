/*
 * Keeps the suggested budgets together with the set of chosen ids, so a choice follows a budget's
 * id rather than its row. setBudgets resets the model and marks every budget chosen. toggle,
 * toggleRow and selectOrDeselectAll edit the set, emit dataChanged for the affected rows and then
 * pickedChanged. data supplies the texts and the chosen flag that the delegate paints.
 */
#include "gui/imports/SuggestedBudgetModel.h"

#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "gui/widgets/Accessibility.h"

namespace kv {

SuggestedBudgetModel::SuggestedBudgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void SuggestedBudgetModel::setBudgets(const QList<Budget>& budgets, const QString& symbol)
{
    beginResetModel();
    m_budgets = budgets;
    m_symbol = symbol;
    // Ids left over from an earlier list are dropped; budgets sharing an id take one entry.
    m_picked.clear();
    for (const Budget& b : budgets)
        m_picked.insert(b.id);
    endResetModel();
    emit pickedChanged();
}

QList<Budget> SuggestedBudgetModel::pickedBudgets() const
{
    QList<Budget> picked;
    // Returned in list order, not in the set's order.
    for (const Budget& b : m_budgets) {
        if (m_picked.contains(b.id))
            picked.append(b);
    }
    return picked;
}

void SuggestedBudgetModel::toggle(const QUuid& id)
{
    // remove returns false when the id was absent, so this single line flips it either way.
    if (!m_picked.remove(id))
        m_picked.insert(id);
    // Every row carrying that id is refreshed.
    for (int row = 0; row < m_budgets.size(); ++row) {
        if (m_budgets[row].id == id)
            emit dataChanged(index(row), index(row));
    }
    emit pickedChanged();
}

void SuggestedBudgetModel::toggleRow(int row)
{
    if (row >= 0 && row < m_budgets.size())
        toggle(m_budgets[row].id);
}

void SuggestedBudgetModel::selectOrDeselectAll()
{
    // allPicked compares sizes, so an empty list counts as all chosen and simply stays empty.
    if (allPicked()) {
        m_picked.clear();
    } else {
        for (const Budget& b : m_budgets)
            m_picked.insert(b.id);
    }
    if (!m_budgets.isEmpty())
        emit dataChanged(index(0), index(int(m_budgets.size()) - 1));
    emit pickedChanged();
}

int SuggestedBudgetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_budgets.size());
}

QVariant SuggestedBudgetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_budgets.size())
        return {};
    const Budget& b = m_budgets[index.row()];
    const bool picked = m_picked.contains(b.id);
    switch (role) {
    case Qt::DisplayRole:
        return Categories::emoji(b.category) + QLatin1Char(' ') + b.label();
    case NoteRole:
        return b.note;
    case LimitTextRole:
        // The formatted limit followed by "/mo", using the symbol given to setBudgets.
        return money::format(b.monthlyLimit, m_symbol) + QStringLiteral("/mo");
    case PickedRole:
        return picked;
    case Qt::AccessibleTextRole:
        // Spoken form leads with the chosen state, then the label and the limit.
        return (picked ? QStringLiteral("Chosen: ") : QStringLiteral("Not chosen: ")) + b.label() +
               QStringLiteral(", ") + money::format(b.monthlyLimit, m_symbol) + QStringLiteral("/mo");
    case Qt::AccessibleDescriptionRole:
        return b.note;
    default:
        return {};
    }
}

} // namespace kv

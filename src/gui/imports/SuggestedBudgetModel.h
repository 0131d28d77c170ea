#pragma once

#include "core/model/Planning.h"

#include <QAbstractListModel>
#include <QSet>

namespace kv {

// The budgets the assistant suggests, each chosen or not. A click anywhere on a row flips it once
// (the view's clicked signal calls toggle); the row paints its own check symbol.
class SuggestedBudgetModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        NoteRole = Qt::UserRole + 1,
        LimitTextRole,
        PickedRole,
    };

    explicit SuggestedBudgetModel(QObject* parent = nullptr);

    // Every suggestion starts chosen; `symbol` is the base currency's, for the limits.
    void setBudgets(const QList<Budget>& budgets, const QString& symbol);
    const QList<Budget>& budgets() const { return m_budgets; }
    QList<Budget> pickedBudgets() const;
    int pickedCount() const { return int(m_picked.size()); }
    bool allPicked() const { return m_picked.size() == m_budgets.size(); }

    void toggle(const QUuid& id);
    void toggleRow(int row);
    // "Select all" chooses every one; "Deselect all" (when all are chosen) clears the choice.
    void selectOrDeselectAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void pickedChanged();

private:
    QList<Budget> m_budgets;
    QSet<QUuid> m_picked;
    QString m_symbol;
};

} // namespace kv

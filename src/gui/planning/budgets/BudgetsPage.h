#pragma once

#include "core/finance/PlanningFigures.h"
#include "gui/planning/PlanningPage.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <functional>

namespace kv {

class BudgetLimitRow;
class LedgerFigures;

// The Budgets page: one row per budget in the order of this month's usage, with what is left or
// over against the effective limit; "AI Import" and "Add Budget" in the title row.
class BudgetsPage : public PlanningPage
{
    Q_OBJECT

public:
    BudgetsPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);

    static QString emptyText();

    BudgetLimitRow* row(int index) const;

    void openNew();
    void openEdit(const QUuid& id);

protected:
    bool redraw() override;

private:
    LedgerFigures& m_ledgerFigures;
    QPushButton* m_import;
    QPushButton* m_add;
    OpenOnce<BudgetEditorSheet> m_editor;
    // The spreadsheet import assistant, once registered; without it "AI Import" opens nothing.
    OpenOnce<QDialog> m_assistant;
    QList<QUuid> m_ids;
    QList<planning::BudgetLine> m_lines;
    QString m_symbol;
    int m_amountsColumn = 0;
};

} // namespace kv

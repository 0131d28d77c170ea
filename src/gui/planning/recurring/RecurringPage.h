#pragma once

#include "core/finance/RecurringPosting.h"
#include "gui/planning/PlanningPage.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

namespace kv {

class LedgerFigures;
class RecurringRow;
class RecurringSummaryCard;

// The Recurring page: the summary card, then one row per item in stored order with its switch,
// figures and share; "Post Due Now" and "Add" in the title row.
class RecurringPage : public PlanningPage
{
    Q_OBJECT

public:
    RecurringPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);

    static QString emptyText();

    RecurringRow* row(int index) const;

    void openNew();
    void openEdit(const QUuid& id);

protected:
    bool redraw() override;
    bool canAlter(const DocumentChange& change) const override;

private:
    LedgerFigures& m_ledgerFigures;
    void setEnabled(const QUuid& id, bool enabled);

    QPushButton* m_postDue;
    QPushButton* m_add;
    RecurringSummaryCard* m_summary;
    OpenOnce<RecurringEditorSheet> m_editor;
    QList<QUuid> m_ids;
    RecurringSummary m_figures;
    QString m_symbol;
    double m_baseRate = 1;
};

} // namespace kv

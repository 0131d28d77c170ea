/*
 * Lists the budgets in a RowColumn and opens the budget editor or the import assistant from the
 * title row's actions. Each redraw asks the ledger figures for this month's budget lines and keeps
 * them, the base currency symbol and one amounts width for all rows in members, then hands the ids
 * to arrange. The row factory and updater read those members rather than copies, so rows made
 * later while scrolling show the latest figures. A row's edit and delete are bound to its budget's
 * id, not to its place in the list.
 */
#include "gui/planning/budgets/BudgetsPage.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/BudgetRow.h"

#include <QPushButton>
#include <QScrollArea>

namespace kv {

BudgetsPage::BudgetsPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : PlanningPage(store, QStringLiteral("Budgets"), emptyText(),
                   DocumentChange::Budgets | DocumentChange::Transactions | DocumentChange::FxRates |
                       DocumentChange::Settings,
                   parent)
    , m_ledgerFigures(figures)
{
    setObjectName(QStringLiteral("budgetsPage"));
    // Its rows are each a Tab stop: the column is read by its name, each row as the keyboard reaches it.
    a11y::readByNameAlone(scrollArea());
    m_import =
        addAction(QStringLiteral("wand.and.stars"), QStringLiteral("AI Import"), QStringLiteral("aiImportButton"),
                  QStringLiteral("Upload a spreadsheet or paste a Google Sheet link and let AI build budgets"));
    m_add = addAction(QStringLiteral("plus"), QStringLiteral("Add Budget"), QStringLiteral("addBudgetButton"));
    connect(m_import, &QPushButton::clicked, this, [this] {
        m_assistant.show([this] {
            return PageRegistry::createSheet(SheetKind::ImportAssistant, SheetRequest{m_store, this});
        });
    });
    connect(m_add, &QPushButton::clicked, this, &BudgetsPage::openNew);
    refresh();
}

QString BudgetsPage::emptyText()
{
    return QStringLiteral("No budgets yet.\nSet a monthly limit per category \u2014 whole-category or by subcategory "
                          "\u2014 and track how you're doing. You can also import a spreadsheet with AI.");
}

BudgetLimitRow* BudgetsPage::row(int index) const
{
    return static_cast<BudgetLimitRow*>(rows()->rowAt(index));
}

void BudgetsPage::openNew()
{
    m_editor.show([this] { return new BudgetEditorSheet(m_store, BudgetEditorSheet::newBudget(), true, this); });
}

void BudgetsPage::openEdit(const QUuid& id)
{
    // The budget is looked up by id when asked; an id no longer in the document opens nothing.
    for (const Budget& b : m_store.data().budgets) {
        if (b.id == id) {
            m_editor.show([&] { return new BudgetEditorSheet(m_store, b, false, this); });
            return;
        }
    }
}

bool BudgetsPage::redraw()
{
    // The figures are worked out once per change; rows made later read them from here. The
    // month's spending and the rollover months before it come from the shared month sums.
    m_lines = m_ledgerFigures.budgetLines(Clock::now());
    m_symbol = money::baseSymbol(m_store.data());
    m_ids.clear();
    QList<QString> amounts;
    for (const auto& line : std::as_const(m_lines)) {
        m_ids.append(line.budget.id);
        amounts.append(BudgetRow::amountsText(line.spent, line.limit, m_symbol));
    }
    // One room for the amounts of every row, so the rows' bars line up.
    m_amountsColumn = BudgetRow::amountsColumn(amounts);
    rows()->arrange(
        m_ids,
        [this](int index) {
            auto* row = new BudgetLimitRow(rows());
            // The id, not the index, is captured, so a kept row still acts on its own budget after
            // the list is reordered.
            const QUuid id = m_ids.at(index);
            connect(row, &PlanningRow::editRequested, this, [this, id] { openEdit(id); });
            connect(row, &PlanningRow::deleteRequested, this, [this, id] {
                // Deletion goes through the store as a Budgets change, whose redraw then drops
                // this row.
                m_store.edit(DocumentChange::Budgets, [&](AppData& data) { planning::removeRecord(data.budgets, id); });
            });
            return row;
        },
        [this](QWidget* row, int index) {
            // The cast holds because every row in this column comes from the factory above.
            static_cast<BudgetLimitRow*>(row)->setLine(m_lines.at(index), m_symbol, m_amountsColumn);
        });
    // False makes the page show its empty hint instead of the column.
    return !m_lines.isEmpty();
}

} // namespace kv

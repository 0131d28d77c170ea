#pragma once

#include "core/ai/AIService.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace kv {

class EmptyHint;
class SuggestedBudgetModel;

// What the AI made of a spreadsheet: its summary, the budgets it suggests (each chosen or not),
// the transactions it found, listed read-only so none enters the ledger unseen, and the switch
// that takes them too.
class AssistantResultView : public QWidget
{
    Q_OBJECT

public:
    explicit AssistantResultView(QWidget* parent = nullptr);

    static QString emptyText();
    static QString importToggleText(int count);

    // Every suggested budget starts chosen; the transaction switch keeps its state.
    void setResult(const AIService::SheetUnderstanding& result, const QString& baseSymbol);
    const AIService::SheetUnderstanding& result() const { return m_result; }

    bool importTransactions() const;
    void setImportTransactions(bool on);
    // Import needs a chosen budget, or transactions to take and the switch on.
    bool canImport() const;

    // The suggested budgets and which of them are picked.
    SuggestedBudgetModel* budgetModel() const { return m_budgets; }

signals:
    void changed();

private:
    void refresh();

    AIService::SheetUnderstanding m_result;
    SuggestedBudgetModel* m_budgets;
    QStandardItemModel* m_transactions;
    QLabel* m_summary;
    EmptyHint* m_empty;
    QWidget* m_budgetHeader;
    QLabel* m_budgetTitle;
    QPushButton* m_selectAll;
    QListView* m_budgetList;
    QLabel* m_txTitle;
    QTableView* m_txList;
    QCheckBox* m_importToggle;
};

} // namespace kv

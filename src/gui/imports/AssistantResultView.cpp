/*
 * Builds the review page of the AI spreadsheet import: a summary box, a hint shown when nothing
 * was found, a list of suggested budgets that each click picks or unpicks with a select-all
 * button, a read-only four-column table of found transactions, and a checkbox that adds them to
 * the import. setResult copies the AI's answer, hands the budgets to SuggestedBudgetModel and
 * rebuilds the table. Each setResult, each change of picks and each toggle of the checkbox runs
 * refresh, which shows or hides every part by the budget and transaction counts and emits changed
 * so the owning sheet can re-check canImport.
 */
#include "gui/imports/AssistantResultView.h"

#include "core/finance/LedgerText.h"
#include "core/model/Catalogues.h"
#include "gui/imports/SuggestedBudgetDelegate.h"
#include "gui/imports/SuggestedBudgetModel.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {

// Minimum pixel height of both the budget list and the transaction table, so a short result still
// reads as a list.
constexpr int kListMinHeight = 120;
// Every transaction row gets this fixed pixel height, because the vertical header is set to Fixed
// below.
constexpr int kTxRowHeight = 24;

// Makes a read-only cell whose accessible text repeats its display text; cells are left-aligned
// unless a caller passes another alignment, as the amount column does.
QStandardItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    item->setData(text, Qt::AccessibleTextRole);
    return item;
}

} // namespace

AssistantResultView::AssistantResultView(QWidget* parent)
    : QWidget(parent)
    , m_budgets(new SuggestedBudgetModel(this))
    , m_transactions(new QStandardItemModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    auto* box = new QGroupBox(QStringLiteral("What this looks like"), this);
    box->setObjectName(QStringLiteral("assistantSummaryBox"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(Theme::margins(Theme::Spacing::S));
    m_summary = Labels::body(QString(), box);
    m_summary->setObjectName(QStringLiteral("assistantSummary"));
    m_summary->setWordWrap(true);
    boxLayout->addWidget(m_summary);
    layout->addWidget(box);

    // The hint is made with its text once; refresh shows it only when the result has neither
    // budgets nor transactions.
    m_empty = new EmptyHint(emptyText(), this);
    m_empty->setObjectName(QStringLiteral("assistantEmpty"));
    layout->addWidget(m_empty);

    m_budgetHeader = new QWidget(this);
    auto* header = new QHBoxLayout(m_budgetHeader);
    header->setContentsMargins(0, 0, 0, 0);
    m_budgetTitle = Labels::make(QString(), Theme::TextStyle::Subheadline, QColor(), m_budgetHeader);
    // This bold font is also given to the transactions title, so both section titles match.
    QFont bold = m_budgetTitle->font();
    bold.setBold(true);
    m_budgetTitle->setFont(bold);
    m_budgetTitle->setObjectName(QStringLiteral("suggestedBudgetsTitle"));
    header->addWidget(m_budgetTitle);
    header->addStretch(1);
    m_selectAll = new QPushButton(m_budgetHeader);
    m_selectAll->setObjectName(QStringLiteral("selectAllBudgets"));
    // Without auto-default, the button never becomes the dialog's default when focused, so Return
    // stays with the sheet.
    m_selectAll->setAutoDefault(false);
    header->addWidget(m_selectAll);
    layout->addWidget(m_budgetHeader);

    m_budgetList = new QListView(this);
    m_budgetList->setObjectName(QStringLiteral("suggestedBudgets"));
    m_budgetList->setModel(m_budgets);
    m_budgetList->setItemDelegate(new SuggestedBudgetDelegate(m_budgetList));
    m_budgetList->setMinimumHeight(kListMinHeight);
    m_budgetList->setUniformItemSizes(true);
    // Picking goes through row clicks, not selection or editing; the model keeps which budgets are
    // picked.
    m_budgetList->setSelectionMode(QAbstractItemView::NoSelection);
    m_budgetList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    a11y::exposeRows(m_budgetList, QStringLiteral("Suggested budgets"));
    layout->addWidget(m_budgetList, 1);

    m_txTitle = Labels::make(QString(), Theme::TextStyle::Subheadline, QColor(), this);
    m_txTitle->setFont(bold);
    m_txTitle->setObjectName(QStringLiteral("sheetTransactionsTitle"));
    layout->addWidget(m_txTitle);
    m_txList = new QTableView(this);
    m_txList->setObjectName(QStringLiteral("sheetTransactions"));
    m_txList->setAccessibleName(QStringLiteral("Transactions found in the sheet"));
    m_txList->setModel(m_transactions);
    m_txList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_txList->setSelectionMode(QAbstractItemView::NoSelection);
    m_txList->setShowGrid(false);
    m_txList->verticalHeader()->hide();
    m_txList->horizontalHeader()->hide();
    m_txList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_txList->verticalHeader()->setDefaultSectionSize(kTxRowHeight);
    m_txList->setMinimumHeight(kListMinHeight);
    layout->addWidget(m_txList, 1);

    m_importToggle = new QCheckBox(this);
    m_importToggle->setObjectName(QStringLiteral("alsoImportTransactions"));
    m_importToggle->setChecked(true);
    layout->addWidget(m_importToggle);
    layout->addStretch(0);

    // A click anywhere on a row flips that budget's pick; the model's pickedChanged then runs
    // refresh.
    connect(m_budgetList, &QListView::clicked, this,
            [this](const QModelIndex& index) { m_budgets->toggleRow(index.row()); });
    connect(m_selectAll, &QPushButton::clicked, m_budgets, &SuggestedBudgetModel::selectOrDeselectAll);
    connect(m_budgets, &SuggestedBudgetModel::pickedChanged, this, &AssistantResultView::refresh);
    connect(m_importToggle, &QCheckBox::toggled, this, &AssistantResultView::refresh);
    // Run once with the empty starting result: only the summary box and the empty hint show until
    // setResult.
    refresh();
}

QString AssistantResultView::emptyText()
{
    return QStringLiteral("AI couldn't extract budgets or transactions from this. Try a clearer sheet.");
}

QString AssistantResultView::importToggleText(int count)
{
    return QStringLiteral("Also import %1 transactions found in the sheet").arg(count);
}

void AssistantResultView::setResult(const AIService::SheetUnderstanding& result, const QString& baseSymbol)
{
    // The answer is kept so refresh's counts and canImport read the same data as the lists.
    m_result = result;
    m_summary->setText(result.summary);
    m_budgets->setBudgets(result.budgets, baseSymbol);

    // clear() also drops the columns, so the count of four is set again before rows go in.
    m_transactions->clear();
    m_transactions->setColumnCount(4);
    for (const Transaction& tx : result.transactions) {
        // One row per transaction: local date as yyyy-MM-dd, payee, labelled category, and the
        // signed amount right-aligned.
        m_transactions->appendRow({cell(tx.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))), cell(tx.payee),
                                   cell(Categories::labelled(tx.category)),
                                   cell(ledger::signedAmount(tx), Qt::AlignRight | Qt::AlignVCenter)});
    }
    // Column sizes are set every time the model is rebuilt: date 90, category 140 and amount 110
    // pixels fixed, and the payee takes the remaining width.
    QHeaderView* columns = m_txList->horizontalHeader();
    columns->setSectionResizeMode(0, QHeaderView::Fixed);
    columns->resizeSection(0, 90);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::Fixed);
    columns->resizeSection(2, 140);
    columns->setSectionResizeMode(3, QHeaderView::Fixed);
    columns->resizeSection(3, 110);
    refresh();
}

bool AssistantResultView::importTransactions() const
{
    return m_importToggle->isChecked();
}

void AssistantResultView::setImportTransactions(bool on)
{
    m_importToggle->setChecked(on);
}

bool AssistantResultView::canImport() const
{
    // With no budget picked and 5 transactions, import is possible only while the checkbox is on;
    // with it off, at least one picked budget is needed.
    return m_budgets->pickedCount() > 0 || (importTransactions() && !m_result.transactions.isEmpty());
}

void AssistantResultView::refresh()
{
    // Counts come from the stored result, not from the views, so they match what setResult last
    // received.
    const int budgetCount = int(m_result.budgets.size());
    const int txCount = int(m_result.transactions.size());
    m_empty->setVisible(budgetCount == 0 && txCount == 0);
    m_budgetHeader->setVisible(budgetCount > 0);
    m_budgetList->setVisible(budgetCount > 0);
    m_budgetTitle->setText(QStringLiteral("Suggested budgets (%1)").arg(budgetCount));
    // The button offers "Deselect all" when the model reports every budget picked, and "Select
    // all" otherwise.
    m_selectAll->setText(m_budgets->allPicked() ? QStringLiteral("Deselect all") : QStringLiteral("Select all"));
    m_txTitle->setVisible(txCount > 0);
    m_txTitle->setText(QStringLiteral("Transactions found in the sheet (%1)").arg(txCount));
    m_txList->setVisible(txCount > 0);
    // Hidden without transactions, yet the checkbox keeps its checked state for the next result.
    m_importToggle->setVisible(txCount > 0);
    m_importToggle->setText(importToggleText(txCount));
    // Emitted on every refresh, including the one in the constructor, so the sheet's primary
    // button follows each change.
    emit changed();
}

} // namespace kv

// The ledger's actions: row menu, bulk bar, the Import / Export button (LedgerFileMenu), AI
// categorisation and the "Import complete" alert.
#include "gui/transactions/TransactionsPage.h"

#include "core/ledgerio/LedgerImportExport.h"
#include "core/model/Clock.h"
#include "core/store/AIOperations.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/Pages.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/LedgerListView.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/LedgerSelection.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Icons.h"

#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace kv {

namespace {

// The transaction stored under `id` now, or none when it is gone.
const Transaction* stored(const AppData& data, const QUuid& id)
{
    const auto it = std::find_if(data.transactions.cbegin(), data.transactions.cend(),
                                 [&](const Transaction& t) { return t.id == id; });
    return it == data.transactions.cend() ? nullptr : &*it;
}

} // namespace

QDialog* TransactionsPage::openStatementImport()
{
    return m_statementImport.show([this] {
        return PageRegistry::createSheet(SheetKind::StatementImport, SheetRequest{m_store, this});
    });
}

QWidget* TransactionsPage::buildImportExportButton()
{
    m_importExport = new LedgerFileMenu(m_store, this);
    connect(m_importExport, &LedgerFileMenu::statementRequested, this, &TransactionsPage::openStatementImport);
    connect(m_importExport, &LedgerFileMenu::imported, this,
            [this](const QString& summary) { setImportSummary(summary); });
    return m_importExport;
}

void TransactionsPage::buildAICategorizeButton()
{
    // While categorizing its label gives way to the busy indicator.
    m_aiCategorize =
        new BusyButton(icons::icon(QStringLiteral("wand.and.stars")), QStringLiteral("AI Categorize"), this);
    m_aiCategorize->setObjectName(QStringLiteral("aiCategorizeButton"));
    m_aiCategorize->setToolTip(aiCategorizeHelp());
    connect(m_aiCategorize, &QPushButton::clicked, this, &TransactionsPage::aiCategorize);
}

QPushButton* TransactionsPage::aiCategorizeButton() const
{
    return m_aiCategorize;
}

QString TransactionsPage::aiCategorizeHelp()
{
    return QStringLiteral("Let AI assign categories to expenses (selected, or all)");
}

// ---------------------------------------------------------------- rows

QMenu* TransactionsPage::rowMenu(const Transaction& tx)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // Each item acts on the clicked row only, never on the selection. The menu stays open while the
    // ledger may change under it, so it keeps the row's id and reads the transaction again when
    // chosen; one deleted meanwhile is left alone.
    const QUuid id = tx.id;
    QAction* edit = menu->addAction(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("rowEditAction"));
    connect(edit, &QAction::triggered, this, [this, id] {
        if (const Transaction* current = stored(m_store.data(), id))
            openEditor(*current, false);
    });
    QAction* copy = menu->addAction(QStringLiteral("Duplicate"));
    copy->setObjectName(QStringLiteral("rowDuplicateAction"));
    connect(copy, &QAction::triggered, this, [this, id] {
        if (const Transaction* current = stored(m_store.data(), id))
            duplicate(Transaction(*current));
    });
    QAction* remove = menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("rowDeleteAction"));
    connect(remove, &QAction::triggered, this, [this, id] {
        if (const Transaction* current = stored(m_store.data(), id))
            deleteRow(Transaction(*current));
    });
    return menu;
}

void TransactionsPage::showRowMenu(const QPoint& pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    const Transaction* tx = index.isValid() ? m_model->transactionAt(index.row()) : nullptr;
    if (!tx)
        return;
    QMenu* menu = rowMenu(*tx);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void TransactionsPage::duplicate(const Transaction& tx)
{
    Transaction copy = tx;
    copy.id = QUuid::createUuid();
    copy.date = Clock::now();
    m_store.add(copy);
}

void TransactionsPage::deleteRow(const Transaction& tx)
{
    m_store.notices().deleteWithUndo({tx.id});
}

// ---------------------------------------------------------------- selection

void TransactionsPage::recategorizeSelection(const QString& category)
{
    m_selection->prune();
    if (category.isEmpty() || m_selection->isEmpty())
        return;
    m_store.bulkRecategorize(m_selection->ids(), category);
}

void TransactionsPage::deleteSelection()
{
    // Deleting nothing must not replace the banner of the last real delete, whose Undo would
    // then restore nothing.
    m_selection->prune();
    if (m_selection->isEmpty())
        return;
    // No confirmation: the undo banner offers the way back.
    const QSet<QUuid> ids = m_selection->ids();
    setSelection({});
    m_store.notices().deleteWithUndo(ids);
}

void TransactionsPage::clearSelection()
{
    setSelection({});
}

void TransactionsPage::selectionCountChanged()
{
    m_bulkBar->setSelectedCount(int(m_selection->ids().size()));
}

void TransactionsPage::aiCategorize()
{
    if (m_store.ai().categorizingBusy() || !m_store.secrets().anyAIKey())
        return;
    const std::optional<QSet<QUuid>> ids =
        m_selection->isEmpty() ? std::nullopt : std::optional<QSet<QUuid>>(m_selection->ids());
    // A page closed before the answer drops the report; the store still applies the categories.
    m_store.ai().autoCategorize(ids, this, [this](const Result<int>& count) {
        // A failure is reported by the store (lastError); the summary then says none changed.
        setImportSummary(ledgerio::categorizedText(count ? count.value() : 0));
    });
}

// ---------------------------------------------------------------- the alert

namespace {

const QString kImportAlert = QStringLiteral("importCompleteAlert");

} // namespace

void TransactionsPage::setImportSummary(const std::optional<QString>& summary)
{
    m_importSummary = summary;
    AlertPresenter& alerts = AlertPresenter::current();
    if (!summary) {
        alerts.dismiss(this, kImportAlert);
        return;
    }
    if (m_importAlertShowing) {
        alerts.updateMessage(this, kImportAlert, *summary);
        return;
    }
    Alert alert;
    alert.name = kImportAlert;
    alert.title = QStringLiteral("Import complete");
    alert.message = *summary;
    m_importAlertShowing = true;
    // OK and every other way of dismissing it clear the summary.
    QPointer<TransactionsPage> self(this);
    alerts.present(this, alert, [self] {
        if (!self)
            return;
        self->m_importAlertShowing = false;
        self->m_importSummary.reset();
    });
}

QMessageBox* TransactionsPage::importAlert() const
{
    return MessageBoxPresenter::shown(this, kImportAlert);
}

} // namespace kv

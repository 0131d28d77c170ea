#include "gui/transactions/LedgerActions.h"

#include "core/ledgerio/LedgerImportExport.h"
#include "core/model/Clock.h"
#include "core/store/AIOperations.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/transactions/LedgerSelection.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/WhenNoSheetIsOpen.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kv {

namespace {

const QString kImportAlert = QStringLiteral("importCompleteAlert");

// The transaction stored under `id` now, or none when it is gone; looked for first where its row
// showed it, through the ids alone after that.
const Transaction* stored(const AppData& data, const QUuid& id, qsizetype near)
{
    const qsizetype at = data.transactions.indexOfIdNear(id, near);
    return at < 0 ? nullptr : &data.transactions.at(at);
}

} // namespace

LedgerActions::LedgerActions(AppStore& store, LedgerSelection& selection, QWidget* page)
    : QObject(page)
    , m_store(store)
    , m_selection(selection)
    , m_page(page)
{
    setObjectName(QStringLiteral("ledgerActions"));
    connect(&m_store, &AppStore::documentChanged, this, &LedgerActions::refreshAICategorize);
    connect(&m_store.ai(), &AIOperations::categorizingBusyChanged, this, &LedgerActions::refreshAICategorize);
}

// ---------------------------------------------------------------- rows

QMenu* LedgerActions::rowMenu(const Transaction& tx, qsizetype storedAt)
{
    auto* menu = new QMenu(m_page);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // Each item acts on the clicked row only, never on the selection. The menu stays open while the
    // ledger may change under it, so it keeps the row's id and reads the transaction again when
    // chosen; one deleted meanwhile is left alone.
    const QUuid id = tx.id;
    QAction* edit = menu->addAction(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("rowEditAction"));
    connect(edit, &QAction::triggered, this, [this, id, storedAt] {
        if (const Transaction* current = stored(m_store.data(), id, storedAt))
            emit editRequested(*current);
    });
    QAction* copy = menu->addAction(QStringLiteral("Duplicate"));
    copy->setObjectName(QStringLiteral("rowDuplicateAction"));
    connect(copy, &QAction::triggered, this, [this, id, storedAt] {
        if (const Transaction* current = stored(m_store.data(), id, storedAt))
            duplicate(Transaction(*current));
    });
    QAction* remove = menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("rowDeleteAction"));
    connect(remove, &QAction::triggered, this, [this, id, storedAt] {
        if (const qsizetype at = m_store.data().transactions.indexOfIdNear(id, storedAt); at >= 0)
            deleteRow(id, at);
    });
    return menu;
}

void LedgerActions::duplicate(const Transaction& tx)
{
    Transaction copy = tx;
    copy.id = QUuid::createUuid();
    copy.date = Clock::now();
    m_store.add(copy);
}

void LedgerActions::deleteRow(const QUuid& id, qsizetype storedAt)
{
    m_store.notices().deleteWithUndo({id}, storedAt);
}

// ---------------------------------------------------------------- selection

void LedgerActions::recategorizeSelection(const QString& category)
{
    m_selection.prune();
    if (category.isEmpty() || m_selection.isEmpty())
        return;
    m_store.bulkRecategorize(m_selection.ids(), category);
}

void LedgerActions::deleteSelection()
{
    // Deleting nothing must not replace the banner of the last real delete, whose Undo would
    // then restore nothing.
    m_selection.prune();
    if (m_selection.isEmpty())
        return;
    // No confirmation: the undo banner offers the way back.
    const QSet<QUuid> ids = m_selection.ids();
    m_selection.set({});
    m_store.notices().deleteWithUndo(ids);
}

void LedgerActions::clearSelection()
{
    m_selection.set({});
}

// ---------------------------------------------------------------- AI categorisation

BusyButton* LedgerActions::makeAICategorizeButton(QWidget* parent)
{
    // While categorizing its label gives way to the busy indicator.
    m_aiCategorize =
        new BusyButton(icons::icon(QStringLiteral("wand.and.stars")), QStringLiteral("AI Categorize"), parent);
    m_aiCategorize->setObjectName(QStringLiteral("aiCategorizeButton"));
    m_aiCategorize->setToolTip(QStringLiteral("Let AI assign categories to expenses (selected, or all)"));
    connect(m_aiCategorize, &QPushButton::clicked, this, &LedgerActions::aiCategorize);
    refreshAICategorize();
    return m_aiCategorize;
}

void LedgerActions::refreshAICategorize()
{
    if (!m_aiCategorize)
        return;
    const bool busy = m_store.ai().categorizingBusy();
    m_aiCategorize->setEnabled(!busy && m_store.secrets().anyAIKey());
    m_aiCategorize->setBusy(busy);
}

void LedgerActions::aiCategorize()
{
    if (m_store.ai().categorizingBusy() || !m_store.secrets().anyAIKey())
        return;
    const std::optional<QSet<QUuid>> ids =
        m_selection.isEmpty() ? std::nullopt : std::optional<QSet<QUuid>>(m_selection.ids());
    // A page closed before the answer drops the report; the store still applies the categories.
    m_store.ai().autoCategorize(ids, this, [this](const Result<int>& count) {
        // A failure is reported by the store (lastError); the summary then says none changed.
        setImportSummary(ledgerio::categorizedText(count ? count.value() : 0));
    });
}

// ---------------------------------------------------------------- the alert

void LedgerActions::setImportSummary(const std::optional<QString>& summary)
{
    AlertPresenter& alerts = AlertPresenter::current();
    if (!summary) {
        alerts.dismiss(m_page, kImportAlert);
        return;
    }
    if (m_importAlertShowing) {
        alerts.updateMessage(m_page, kImportAlert, *summary);
        return;
    }
    // The import or categorisation ran while the window was free; the user may be in a sheet by
    // now (Add Transaction on another page), and the alert would take the keys typed there.
    whenNoSheetIsOpen(m_page, [self = QPointer<LedgerActions>(this), text = *summary] {
        if (self)
            self->showImportSummary(text);
    });
}

void LedgerActions::showImportSummary(const QString& summary)
{
    AlertPresenter& alerts = AlertPresenter::current();
    if (m_importAlertShowing) {
        alerts.updateMessage(m_page, kImportAlert, summary);
        return;
    }
    Alert alert;
    alert.name = kImportAlert;
    alert.title = QStringLiteral("Import complete");
    alert.message = summary;
    m_importAlertShowing = true;
    // OK and every other way of dismissing it end the alert; the next summary opens a new one.
    QPointer<LedgerActions> self(this);
    alerts.present(m_page, alert, [self] {
        if (self)
            self->m_importAlertShowing = false;
    });
}

} // namespace kv

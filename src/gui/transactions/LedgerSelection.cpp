#include "gui/transactions/LedgerSelection.h"

#include "core/store/AppStore.h"
#include "core/store/DocumentChange.h"
#include "gui/transactions/LedgerListView.h"
#include "gui/transactions/LedgerModel.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

namespace kv {

LedgerSelection::LedgerSelection(AppStore& store, LedgerModel* model, LedgerListView* list, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_model(model)
    , m_list(list)
{
    connect(m_list, &LedgerListView::selectionReplaced, this, &LedgerSelection::dropHidden);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LedgerSelection::onListChanged);
    // A rebuild of the rows clears the list's selection; the ids stay and are shown again.
    connect(m_model, &LedgerModel::modelAboutToBeReset, this, [this] {
        m_restoring = true;
        noteCurrent();
    });
    // Rows removed and inserted for a change of the document are not the user's gesture.
    connect(m_model, &LedgerModel::aboutToUpdate, this, [this] {
        m_restoring = true;
        noteCurrent();
    });
    // Rows changed in place keep their selection; only rows that came, went or moved need it shown.
    connect(m_model, &LedgerModel::rebuilt, this, [this] {
        if (!m_model->lastUpdateInPlace())
            showInList();
        moveCurrentOffGone();
        placeWantedCurrent();
    });
}

void LedgerSelection::makeCurrent(const QUuid& id)
{
    m_wantedCurrent = id;
    placeWantedCurrent();
}

void LedgerSelection::placeWantedCurrent()
{
    if (!m_wantedCurrent || !m_model->hasRows())
        return;
    const QUuid id = *m_wantedCurrent;
    const int rows = m_model->rowCount();
    int row = 0;
    while (row < rows && m_model->idAt(row) != id)
        ++row;
    if (row == rows) {
        // Not among the rows: wait for the ones a layout under way brings, else it is filtered out.
        if (!m_model->isBuilding())
            m_wantedCurrent.reset();
        return;
    }
    m_wantedCurrent.reset();
    const QModelIndex index = m_model->index(row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_list->scrollTo(index);
}

void LedgerSelection::noteCurrent()
{
    // The rows still describe the document before the change: the id comes from them.
    const QModelIndex current = m_list->currentIndex();
    const QUuid id = current.isValid() ? m_model->idAt(current.row()) : QUuid();
    if (!id.isNull())
        m_current = Current{id, current.row()};
}

void LedgerSelection::moveCurrentOffGone()
{
    // Rows still to come (a large ledger laid out on a worker) keep the note until they are in.
    if (!m_current || !m_model->hasRows())
        return;
    const Current noted = *std::exchange(m_current, std::nullopt);
    if (!m_store.lastChange().removedTransactions().contains(noted.id))
        return;
    // The list's own choice on a removal is the row above, which may be a day's header, or none.
    const int rows = m_model->rowCount();
    int row = -1;
    for (int r = std::max(0, std::min(noted.row, rows - 1)); r < rows && row < 0; ++r) {
        if (m_model->transactionAt(r))
            row = r;
    }
    for (int r = std::min(noted.row, rows) - 1; r >= 0 && row < 0; --r) {
        if (m_model->transactionAt(r))
            row = r;
    }
    m_list->selectionModel()->setCurrentIndex(row >= 0 ? m_model->index(row) : QModelIndex(),
                                              QItemSelectionModel::NoUpdate);
}

void LedgerSelection::set(const QSet<QUuid>& ids)
{
    m_ids = ids;
    prune();
    showInList();
    emit changed();
}

void LedgerSelection::prune()
{
    if (m_ids.isEmpty())
        return;
    // One pass over the document, and only while something is selected; the ids are copied only
    // when some went (a whole ledger selected costs a look-up per transaction, not a second set).
    const TransactionList& txs = m_store.data().transactions;
    const qsizetype stored =
        std::count_if(txs.cbegin(), txs.cend(), [this](const Transaction& tx) { return m_ids.contains(tx.id); });
    if (stored == m_ids.size())
        return;
    QSet<QUuid> existing;
    existing.reserve(stored);
    for (const Transaction& tx : txs) {
        if (m_ids.contains(tx.id))
            existing.insert(tx.id);
    }
    m_ids = std::move(existing);
    emit changed();
}

void LedgerSelection::follow(const DocumentChange& change)
{
    if (m_ids.isEmpty() || !change.touches(DocumentChange::Transactions))
        return;
    if (change.transactionsExact()) {
        // Only a named departure can take a selected id away; the others need no pass.
        const QSet<QUuid>& removed = change.removedTransactions();
        const bool any =
            std::any_of(removed.cbegin(), removed.cend(), [this](const QUuid& id) { return m_ids.contains(id); });
        if (!any)
            return;
    }
    prune();
}

void LedgerSelection::dropHidden()
{
    // The gesture is about to make the shown selection the whole one: what the filters hide goes,
    // what is shown stays until the list applies the gesture.
    QSet<QUuid> shown;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) {
        if (const Transaction* tx = m_model->transactionAt(index.row()))
            shown.insert(tx->id);
    }
    if (shown.size() == m_ids.size())
        return;
    m_ids = std::move(shown);
    emit changed();
}

void LedgerSelection::showInList()
{
    m_restoring = true;
    // Runs of selected rows go in as one range each: the list and the selection model go over the
    // ranges (some in pairs), and a whole day selected is one of them rather than a range per row.
    QItemSelection shown;
    if (!m_ids.isEmpty()) {
        const int rows = m_model->rowCount();
        int runStart = -1;
        for (int row = 0; row <= rows; ++row) {
            const Transaction* tx = row < rows ? m_model->transactionAt(row) : nullptr;
            const bool selected = tx && m_ids.contains(tx->id);
            if (selected && runStart < 0)
                runStart = row;
            if (!selected && runStart >= 0) {
                shown.select(m_model->index(runStart), m_model->index(row - 1));
                runStart = -1;
            }
        }
    }
    m_list->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
}

void LedgerSelection::onListChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_restoring)
        return;
    // Row by row within each range: a select-all is one range of every row, whose list of indexes
    // alone would cost a pass over the model's flags.
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (const Transaction* tx = m_model->transactionAt(row))
                m_ids.remove(tx->id);
        }
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (const Transaction* tx = m_model->transactionAt(row))
                m_ids.insert(tx->id);
        }
    }
    emit changed();
}

} // namespace kv

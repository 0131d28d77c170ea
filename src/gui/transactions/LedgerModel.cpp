#include "gui/transactions/LedgerModel.h"

#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerFacts.h"
#include "gui/transactions/LedgerRowEdits.h"
#include "gui/transactions/LedgerRowMove.h"
#include "gui/transactions/LedgerRowText.h"
#include "gui/widgets/Accessibility.h"

#include <utility>

namespace kv {

namespace {

qsizetype g_inlineRows = -1;

qsizetype namedCount(const DocumentChange& change)
{
    return change.addedTransactions().size() + change.removedTransactions().size() +
           change.changedTransactions().size();
}

} // namespace

LedgerModel::LedgerModel(AppStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_rebuilder(new LedgerRebuilder(this))
{
    connect(&m_store, &AppStore::documentChanged, this, &LedgerModel::onDocumentChanged);
    connect(m_rebuilder, &LedgerRebuilder::built, this, &LedgerModel::onRebuilt);
    rebuildAll();
}

LedgerModel::~LedgerModel() = default;

qsizetype LedgerModel::inlineRows()
{
    return g_inlineRows < 0 ? kInlineRows : g_inlineRows;
}

void LedgerModel::setInlineRowsForTesting(qsizetype rows)
{
    g_inlineRows = rows;
}

void LedgerModel::setFilter(const LedgerFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_inPlace = false;
    // A filter set from another slot of the same change can run before the change reaches the
    // model: the rows must describe this list, never index past an older one.
    if (m_stale || m_revision != m_store.revision() || m_table.info.size() != m_store.data().transactions.size()) {
        rebuildAll();
        return;
    }
    const TransactionList& txs = m_store.data().transactions;
    if (txs.size() > inlineRows()) {
        // The rows of the filter before stay, and are read, until the new ones are in.
        startRebuild(false);
        return;
    }
    beginResetModel();
    const ledger::FilterCheck check(m_filter);
    for (qsizetype i = 0; i < txs.size(); ++i)
        m_table.info[i].passes = check.passes(txs.at(i));
    m_table.install(LedgerTable::layOut(m_table.order, m_table.info));
    endResetModel();
    emit rebuilt();
}

void LedgerModel::refresh()
{
    if (m_rebuilder->isRunning())
        return; // the layout under way starts again when it ends if the document moved on meanwhile
    if (m_stale || m_revision != m_store.revision() || m_table.info.size() != m_store.data().transactions.size())
        rebuildAll();
}

void LedgerModel::onDocumentChanged(const DocumentChange& change)
{
    if (m_stale) {
        // No rows yet: the layout under way must describe this document. One that is running
        // starts again when it ends, since the document moved on meanwhile: starting it again for
        // every change would only leave the worker's copy of the list behind, which the store's
        // next change then copies whole on the GUI thread.
        if (!m_rebuilder->isRunning())
            startRebuild(true);
        return;
    }
    if (change.fromRevision() != m_revision) {
        rebuildAll();
        return;
    }
    m_inPlace = true;
    if (change.touches(DocumentChange::Transactions)) {
        // Thousands of rows coming, going or changing at once (a bulk delete, its undo, an import)
        // are laid out anew: following each would cost a look-up per row and per view.
        if (!change.transactionsExact() || namedCount(change) > kFollowedIds) {
            rebuildAll();
            return;
        }
        if (!LedgerRowEdits(m_table, *this, m_store.data(), m_filter).inPlace(change)) {
            m_inPlace = false;
            if (!applyExact(change)) {
                rebuildAll();
                return;
            }
        }
        if (!m_vocabulary.apply(change, m_store.data().transactions))
            m_vocabulary.reset(m_store.data().transactions);
    }
    // Rates and the base currency give every row its net; any other setting (a key, a name) leaves
    // every net as it is, so no row is worked out again for it.
    if (change.touches(DocumentChange::FxRates | DocumentChange::Settings) && !netsHold())
        applyNets();
    m_revision = m_store.revision();
    // A new filter's layout under way must describe this document too: it starts again once it
    // ends (onRebuilt), as the document moved on meanwhile.
    emit rebuilt();
}

void LedgerModel::rebuildAll()
{
    if (m_store.data().transactions.size() <= inlineRows()) {
        const bool wasBuilding = m_rebuilder->isRunning();
        m_rebuilder->cancel();
        rebuildNow();
        if (wasBuilding)
            emit buildingChanged();
        return;
    }
    if (!m_stale) {
        // What the rows pointed at may be gone: none are shown until the new layout is in.
        m_inPlace = false;
        beginResetModel();
        m_table = LedgerTable{};
        m_stale = true;
        endResetModel();
        emit rebuilt();
    }
    startRebuild(true);
}

void LedgerModel::rebuildNow()
{
    const TransactionList& txs = m_store.data().transactions;
    LedgerFacts::sharedDays().trim(txs.size());
    install(rebuildLedger(m_store.data(), m_filter, true, LedgerFacts::sharedDays(), {}), m_store.revision());
    emit rebuilt();
}

void LedgerModel::install(LedgerRebuilt built, quint64 revision)
{
    m_inPlace = false;
    beginResetModel();
    m_table = std::move(built.table);
    if (built.vocabulary)
        m_vocabulary = std::move(*built.vocabulary);
    m_revision = revision;
    // Installed only while it describes the document as it is: its nets are of today's rates.
    noteNetRates();
    m_stale = false;
    endResetModel();
}

void LedgerModel::startRebuild(bool withVocabulary)
{
    const bool wasBuilding = m_rebuilder->isRunning();
    // A layout that was to bring the vocabulary still brings it when asked for again.
    if (wasBuilding && m_rebuilder->running()->withVocabulary)
        withVocabulary = true;
    m_rebuilder->start(m_store.data(), {m_store.revision(), m_filter, withVocabulary || m_stale});
    if (!wasBuilding)
        emit buildingChanged();
}

void LedgerModel::onRebuilt(const LedgerRebuilder::Request& request, const std::shared_ptr<LedgerRebuilt>& result)
{
    if (!result) {
        // Failed on the worker: laid out here instead, so the rows still come.
        rebuildNow();
        emit buildingChanged();
        return;
    }
    if (request.revision != m_store.revision() || request.filter != m_filter) {
        // The document or the filter moved on while the worker laid the rows out: once more.
        startRebuild(request.withVocabulary);
        return;
    }
    install(std::move(*result), request.revision);
    emit buildingChanged();
    emit rebuilt();
}

bool LedgerModel::netsHold() const
{
    const AppData& data = m_store.data();
    return data.settings.baseCurrency == m_netBase && data.fxRates == m_netRates;
}

void LedgerModel::noteNetRates()
{
    m_netBase = m_store.data().settings.baseCurrency;
    m_netRates = m_store.data().fxRates;
}

void LedgerModel::applyNets()
{
    const TransactionList& txs = m_store.data().transactions;
    if (m_table.info.size() != txs.size())
        return rebuildAll();
    noteNetRates();
    NetRates rates(m_store.data());
    for (qsizetype i = 0; i < txs.size(); ++i)
        m_table.info[i].net = rates.netOf(txs.at(i));
    m_table.install(LedgerTable::layOut(m_table.order, m_table.info));
    if (!m_table.rows.isEmpty())
        emit dataChanged(index(0), index(int(m_table.rows.size()) - 1));
}

bool LedgerModel::applyExact(const DocumentChange& change)
{
    const TransactionList& txs = m_store.data().transactions;
    const auto walked = ChangeWalk::walk(
        change, m_table.info.size(), [this](qsizetype i) { return m_table.info.at(i).id; }, txs);
    if (!walked)
        return false;
    if (LedgerRowEdits(m_table, *this, m_store.data(), m_filter).atPlaces(*walked))
        return true;
    return LedgerRowMove(m_table, *this).follow(*walked, m_store.data(), m_filter);
}

void LedgerModel::rowsAboutToUpdate()
{
    emit aboutToUpdate();
}

void LedgerModel::beginInsert(int first, int last)
{
    beginInsertRows({}, first, last);
}

void LedgerModel::endInsert()
{
    endInsertRows();
}

void LedgerModel::beginRemove(int first, int last)
{
    beginRemoveRows({}, first, last);
}

void LedgerModel::endRemove()
{
    endRemoveRows();
}

void LedgerModel::relayout(LedgerLayout next, const QList<int>& oldToNewRow)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    m_table.install(std::move(next));
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int row = oldToNewRow.value(index.row(), -1);
        to.append(row < 0 ? QModelIndex() : this->index(row));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

void LedgerModel::rowChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

void LedgerModel::rowsChanged(int first, int last)
{
    emit dataChanged(index(first), index(last));
}

QModelIndex LedgerModel::index(int row, int column, const QModelIndex& parent) const
{
    // The list asks for every row each time it lays itself out: the bounds without virtual calls.
    return row >= 0 && row < m_table.rows.size() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                                     : QModelIndex();
}

int LedgerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

bool LedgerModel::isHeader(int row) const
{
    return row >= 0 && row < m_table.rows.size() && m_table.rows.at(row).tx < 0;
}

const Transaction* LedgerModel::transactionAt(int row) const
{
    if (row < 0 || row >= m_table.rows.size() || m_table.rows.at(row).tx < 0)
        return nullptr;
    // Rows follow every change of the document; the bound only guards a missed one.
    const TransactionList& txs = m_store.data().transactions;
    const qsizetype index = m_table.rows.at(row).tx;
    return index < txs.size() ? &txs.at(index) : nullptr;
}

QUuid LedgerModel::idAt(int row) const
{
    if (row < 0 || row >= m_table.rows.size() || m_table.rows.at(row).tx < 0)
        return {};
    const qsizetype index = m_table.rows.at(row).tx;
    return index < m_table.info.size() ? m_table.info.at(index).id : QUuid();
}

qsizetype LedgerModel::storedPositionAt(int row) const
{
    return row >= 0 && row < m_table.rows.size() ? m_table.rows.at(row).tx : -1;
}

const LedgerModel::DayGroup* LedgerModel::groupAt(int row) const
{
    if (row < 0 || row >= m_table.rows.size())
        return nullptr;
    const int group = m_table.rows.at(row).group;
    return group >= 0 && group < m_table.groups.size() ? &m_table.groups.at(group) : nullptr;
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rows.size())
        return {};
    const int row = index.row();
    const DayGroup* group = groupAt(row);
    if (!group)
        return {};
    const Transaction* tx = transactionAt(row);
    switch (role) {
    case IsHeaderRole:
        return tx == nullptr;
    case TransactionIdRole:
        return tx ? QVariant::fromValue(tx->id) : QVariant();
    case DayRole:
        return group->day;
    case DayLabelRole:
        return ledger::relativeDay(group->day, Clock::today());
    case DayNetRole:
        return group->net;
    case DayNetTextRole:
        return ledger::signedMoney(group->net, money::baseSymbol(m_store.data()));
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole:
    case a11y::RowRole:
        return ledgerRowAccessibleData(m_store, tx, group->day, group->net, role);
    case Qt::DisplayRole:
        if (!tx)
            return ledger::relativeDay(group->day, Clock::today());
        return tx->payee.isEmpty() ? tx->category : tx->payee;
    default:
        return {};
    }
}

Qt::ItemFlags LedgerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isHeader(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace kv

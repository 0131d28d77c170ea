#pragma once

#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerRowSignals.h"
#include "gui/transactions/LedgerTable.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QUuid>

namespace kv {

class AppStore;
class DocumentChange;

// The ledger's rows: one header row per day (newest day first) followed by that day's filtered
// transactions in stored order. Rows point into the store's transaction list. A change the store
// describes exactly moves, inserts, removes and updates only the rows it touched; any other change
// lays the rows out anew from what is remembered per transaction (its day above all).
class LedgerModel : public QAbstractListModel, private LedgerRowSignals
{
    Q_OBJECT

public:
    enum Role
    {
        IsHeaderRole = Qt::UserRole + 1,
        TransactionIdRole,
        DayRole,      // QDate of the row's day
        DayLabelRole, // "Today", "Yesterday", …
        DayNetRole,   // double, base currency
        DayNetTextRole,
    };

    using DayGroup = LedgerDayGroup;

    explicit LedgerModel(AppStore& store, QObject* parent = nullptr);

    const LedgerFilter& filter() const { return m_filter; }
    void setFilter(const LedgerFilter& filter);
    // Catches up with the store when a change has not reached the model yet; otherwise nothing.
    void refresh();

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isHeader(int row) const;
    // Null for a header row or a row out of range.
    const Transaction* transactionAt(int row) const;
    const DayGroup* groupAt(int row) const;

    int filteredCount() const { return m_table.count; }
    double filteredNet() const { return m_table.net; }
    // Whether the last update of the rows only changed rows in place (no row came, went or moved).
    bool lastUpdateInPlace() const { return m_inPlace; }

signals:
    // Before the rows change for a change of the document (rows may then be removed and inserted).
    void aboutToUpdate();
    // After the rows changed (filter or data), once they are in place.
    void rebuilt();

private:
    void onDocumentChanged(const DocumentChange& change);
    // Everything worked out again (days from the cache) and the model reset.
    void rebuildAll();
    // False when the change could not be followed; the caller then rebuilds.
    bool applyExact(const DocumentChange& change);
    void applyNets();

    // What the edits of the row table tell the views.
    void rowsAboutToUpdate() override;
    void beginInsert(int first, int last) override;
    void endInsert() override;
    void beginRemove(int first, int last) override;
    void endRemove() override;
    void relayout(LedgerLayout next, const QList<int>& oldToNewRow) override;
    void rowChanged(int row) override;

    AppStore& m_store;
    LedgerFilter m_filter;
    quint64 m_revision = 0; // the store's revision the rows describe
    LedgerTable m_table;
    bool m_inPlace = false;
};

} // namespace kv

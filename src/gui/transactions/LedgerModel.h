#pragma once

#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerLogic.h"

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
class LedgerModel : public QAbstractListModel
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

    struct DayGroup
    {
        QDate day;
        int firstRow = 0; // the header row
        int count = 0;    // transactions under it
        double net = 0;
    };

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
    // The row of a listed transaction, or -1.
    int rowOf(const QUuid& id) const;

    const QList<DayGroup>& groups() const { return m_groups; }
    int filteredCount() const { return m_filteredCount; }
    double filteredNet() const { return m_net; }
    QList<QUuid> filteredIds() const;
    // Whether the last update of the rows only changed rows in place (no row came, went or moved).
    bool lastUpdateInPlace() const { return m_inPlace; }

signals:
    // Before the rows change for a change of the document (rows may then be removed and inserted).
    void aboutToUpdate();
    // After the rows changed (filter or data), once they are in place.
    void rebuilt();

private:
    // What the model remembers of each stored transaction, index for index with the store's list.
    struct TxInfo
    {
        QUuid id;
        qint64 day = 0;
        double net = 0;
        bool passes = false;
    };
    struct Row
    {
        int group = 0;
        qsizetype tx = -1; // -1 for the header
    };
    struct Layout
    {
        QList<Row> rows;
        QList<DayGroup> groups;
        double net = 0;
        int count = 0;
    };

    void onDocumentChanged(const DocumentChange& change);
    // Everything worked out again (days from the cache) and the model reset.
    void rebuildAll();
    // False when the change could not be followed; the caller then rebuilds.
    bool applyExact(const DocumentChange& change);
    // False unless the change only edited transactions that keep their place, day and filter
    // result; then only their rows and their days' headers changed.
    bool applyInPlace(const DocumentChange& change);
    // False unless the rows run in stored order and the change is a few arrivals, departures and
    // edits in place: then the rows are edited where they stand and nothing else is laid out.
    bool applyAtPlaces(const QList<ChangeWalk::Step>& steps);
    void insertAt(qsizetype position, const TxInfo& info);
    void removeAt(qsizetype position);
    // Rows from `from` on show stored positions `positions` further and belong to days `groups` further.
    void shiftRows(int from, int positions, int groups);
    // The first row showing a stored position at or past `position` (rows in stored order).
    int firstRowFrom(qsizetype position) const;
    int groupOfDay(qint64 day) const;
    void applyNets();
    Layout layOut(const QList<qsizetype>& order, const QList<TxInfo>& info) const;
    void orderByDay();
    // Emits the row changes that turn the current rows into `next`; false when they do not match.
    bool moveTo(Layout next, const QList<qsizetype>& oldToNew, const QList<bool>& keptTx, const QList<bool>& touched);
    void install(Layout layout);

    AppStore& m_store;
    LedgerFilter m_filter;
    quint64 m_revision = 0; // the store's revision the rows describe
    QList<TxInfo> m_info;
    QList<qsizetype> m_order;     // every stored position, newest day first, stored order inside a day
    bool m_inStoredOrder = false; // m_order is every stored position in turn
    QList<DayGroup> m_groups;
    QList<Row> m_rows;
    double m_net = 0;
    int m_filteredCount = 0;
    bool m_inPlace = false;
};

} // namespace kv

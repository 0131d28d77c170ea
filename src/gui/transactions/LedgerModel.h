#pragma once

#include "transactions/LedgerLogic.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QUuid>

namespace kv {

class AppStore;

// The ledger's rows: one header row per day (newest day first) followed by that day's filtered
// transactions in stored order. Rows point into the store's transaction list, so the model is
// rebuilt synchronously on every change of the document; filtering is one pass over the list.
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
    // Recomputes from the store; called on every change of the document.
    void refresh();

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
    int filteredCount() const { return int(m_filtered.size()); }
    double filteredNet() const { return m_net; }
    QList<QUuid> filteredIds() const;

signals:
    // After a rebuild (filter or data), once the rows are in place.
    void rebuilt();

private:
    struct Row
    {
        int group = 0;
        qsizetype tx = -1; // -1 for the header
    };

    void rebuildRows();
    void refreshDays();

    AppStore& m_store;
    LedgerFilter m_filter;
    QList<qint64> m_dayOfTx;    // local julian day of every stored transaction
    quint64 m_daysRevision = 0; // the store's revision m_dayOfTx was worked out for
    QList<qsizetype> m_filtered;
    QList<DayGroup> m_groups;
    QList<Row> m_rows;
    double m_net = 0;
};

} // namespace kv

#pragma once

#include "core/ledgerio/ImportPipeline.h"

#include <QAbstractTableModel>
#include <QList>

namespace kv {

class AppStore;

// The statement's transactions under review, one row each: the tick, the sign, the payee, the day,
// the category, the "dup" tag, the amount and the currency. Every edit writes into the row at
// once; what goes into the ledger is decided only by the import.
class StatementRowModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Include,
        Sign,
        Payee,
        Day,
        Category,
        Dup,
        Amount,
        Currency,
        ColumnCount
    };

    explicit StatementRowModel(const AppStore& store, QObject* parent = nullptr);

    void setRows(QList<importpipeline::ImportRow> rows);
    const QList<importpipeline::ImportRow>& rows() const { return m_rows; }

    // Turning it on unticks every likely duplicate, turning it off ticks them; others keep theirs.
    void setSkipDuplicates(bool skip);
    // Expense becomes income, anything else expense; a category the new type lacks is replaced.
    void flipSign(int row);
    // The categories offered for the row's type.
    QStringList categoriesFor(int row) const;

    static QString tooltipForSign();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The counts line and the import button follow every tick and every amount.
    void countsChanged();

private:
    void rowChanged(int row);

    const AppStore& m_store;
    QList<importpipeline::ImportRow> m_rows;
};

} // namespace kv

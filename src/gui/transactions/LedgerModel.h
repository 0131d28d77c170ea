#pragma once

#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerRebuild.h"
#include "gui/transactions/LedgerRowSignals.h"
#include "gui/transactions/LedgerTable.h"
#include "gui/transactions/LedgerVocabulary.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QMap>
#include <QUuid>

namespace kv {

class AppStore;
class DocumentChange;

// The ledger's rows: one header row per day (newest day first) followed by that day's filtered
// transactions in stored order, and the categories and tags the transactions use. Rows point into
// the store's transaction list. A change the store describes exactly, naming a few thousand
// transactions at most, moves, inserts, removes and updates only the rows it touched; any other
// change lays the rows out anew from what is remembered per transaction (its day above all).
//
// A ledger of more than kInlineRows transactions is laid out anew on a worker, so the window keeps
// answering: a new filter keeps the rows of the old one until the new ones are in, a change the
// rows cannot follow leaves none until then. isBuilding() says whether such a layout is under way.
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

    // Ledgers up to this many transactions are laid out at once, larger ones on a worker.
    static constexpr qsizetype kInlineRows = 8000;
    // Changes that name more transactions than this are laid out anew rather than followed.
    static constexpr qsizetype kFollowedIds = 4096;

    explicit LedgerModel(AppStore& store, QObject* parent = nullptr);
    ~LedgerModel() override;

    // The filter asked for; while isBuilding() the rows may still show the one before.
    const LedgerFilter& filter() const { return m_filter; }
    void setFilter(const LedgerFilter& filter);
    // Catches up with the store when a change has not reached the model yet; otherwise nothing.
    void refresh();
    // A layout is being worked out on a worker.
    bool isBuilding() const { return m_rebuilder->isRunning(); }
    // Whether the rows describe the document (false while a layout that replaces none is under way).
    bool hasRows() const { return !m_stale; }
    // The categories and tags the stored transactions use.
    const LedgerVocabulary& vocabulary() const { return m_vocabulary; }

    // Test seam: lays ledgers of more than `rows` transactions out on a worker (kInlineRows when
    // negative).
    static void setInlineRowsForTesting(qsizetype rows);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isHeader(int row) const;
    // Null for a header row or a row out of range.
    const Transaction* transactionAt(int row) const;
    // The id of the transaction the row shows, from what the rows remember: also right while the
    // document has changed and the rows are about to follow. Null for a header.
    QUuid idAt(int row) const;
    // Where the transaction of `row` lies in the store's list; -1 for a header.
    qsizetype storedPositionAt(int row) const;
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
    // A layout on a worker started or ended.
    void buildingChanged();

private:
    void onDocumentChanged(const DocumentChange& change);
    // Everything worked out again (days from the cache) and the model reset, at once for a small
    // ledger; a large one goes to the worker and shows no rows meanwhile.
    void rebuildAll();
    void rebuildNow();
    // Puts the rows of a layout in place as one reset.
    void install(LedgerRebuilt built, quint64 revision);
    void startRebuild(bool withVocabulary);
    void onRebuilt(const LedgerRebuilder::Request& request, const std::shared_ptr<LedgerRebuilt>& result);
    // False when the change could not be followed; the caller then rebuilds.
    bool applyExact(const DocumentChange& change);
    void applyNets();
    // Whether the rows' nets were worked out with the document's base currency and rates.
    bool netsHold() const;
    void noteNetRates();
    static qsizetype inlineRows();

    // What the edits of the row table tell the views.
    void rowsAboutToUpdate() override;
    void beginInsert(int first, int last) override;
    void endInsert() override;
    void beginRemove(int first, int last) override;
    void endRemove() override;
    void relayout(LedgerLayout next, const QList<int>& oldToNewRow) override;
    void rowChanged(int row) override;
    void rowsChanged(int first, int last) override;

    AppStore& m_store;
    LedgerFilter m_filter;
    quint64 m_revision = 0; // the store's revision the rows describe
    LedgerTable m_table;
    LedgerVocabulary m_vocabulary;
    LedgerRebuilder* m_rebuilder;
    bool m_inPlace = false;
    bool m_stale = false; // no rows, until the worker's layout is in
    // The base currency and rates the rows' nets were worked out with.
    QString m_netBase;
    QMap<QString, double> m_netRates;
};

} // namespace kv

#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class QItemSelection;

namespace kv {

class AppStore;
class DocumentChange;
class LedgerListView;
class LedgerModel;

// The ledger's selection by transaction id, kept across rebuilds of the rows. Rows a filter hides
// stay selected through filter changes and Ctrl or Shift gestures; a plain gesture on the list
// makes what it selects the whole selection. Ids of transactions that no longer exist leave it
// whenever the page prunes it, which it does on every change of the document. The list's current
// row, where the keyboard acts (the Menu key's row), moves to its neighbour when its transaction
// is deleted.
class LedgerSelection : public QObject
{
    Q_OBJECT

public:
    LedgerSelection(AppStore& store, LedgerModel* model, LedgerListView* list, QObject* parent = nullptr);

    const QSet<QUuid>& ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Selects exactly these (those that exist) and shows them in the list.
    void set(const QSet<QUuid>& ids);
    // Drops ids of transactions that are gone.
    void prune();
    // Prunes after `change` only when it may have removed a selected transaction.
    void follow(const DocumentChange& change);
    // The row of transaction `id` becomes the list's current row (the selection stays), shown in the
    // list: where the keys act and what a screen reader reads as the keyboard comes back to the
    // list. Rows still being laid out take it once they are in; a row the filter hides takes none.
    void makeCurrent(const QUuid& id);

signals:
    void changed();

private:
    void dropHidden();
    void showInList();
    void onListChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Remembers the current row before the rows change for the document.
    void noteCurrent();
    // A current row whose transaction went gives way to the row now in its place (the next
    // transaction, or the one before at the end).
    void moveCurrentOffGone();
    void placeWantedCurrent();

    struct Current
    {
        QUuid id;
        int row = 0;
    };

    AppStore& m_store;
    LedgerModel* m_model;
    LedgerListView* m_list;
    QSet<QUuid> m_ids;
    std::optional<Current> m_current;
    std::optional<QUuid> m_wantedCurrent;
    bool m_restoring = false;
};

} // namespace kv

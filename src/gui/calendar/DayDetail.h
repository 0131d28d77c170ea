#pragma once

#include "core/model/Transaction.h"

#include <QDateTime>
#include <QUuid>
#include <QWidget>

class QLabel;
class QListWidget;
class QMenu;
class QToolButton;

namespace kv {

class AppStore;
class Surface;

// The panel beside the month grid: the chosen day's complete date with an add button, then either a
// hint that the day is empty or its "Net: " line and its transactions in stored order, each
// drawn as the ledger's full row. A row's
// context menu deletes that transaction at once (no prompt, no undo).
class DayDetail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 320;

    DayDetail(AppStore& store, QWidget* parent = nullptr);

    void setDay(const QDateTime& day);
    // Reads the day's transactions again from the store.
    void refresh();

    // The row's context menu (one destructive "Delete"); the caller owns it.
    QMenu* contextMenuForRow(int row);

signals:
    void addRequested();

private:
    void showMenuAt(const QPoint& pos);

    AppStore& m_store;
    QDateTime m_day;
    QLabel* m_date;
    QToolButton* m_add;
    QLabel* m_hint;
    QLabel* m_net;
    Surface* m_panel;
    QListWidget* m_list;
    QList<QUuid> m_ids;
    QList<Transaction> m_txs; // what the rows draw, in the list's order
};

} // namespace kv

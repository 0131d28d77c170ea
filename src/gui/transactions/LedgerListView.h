#pragma once

#include "gui/widgets/UniformRowsView.h"

#include <QPersistentModelIndex>

namespace kv {

// The ledger's list. A plain click or plain arrow key replaces the whole selection, also the rows
// a filter hides, and announces it first through selectionReplaced(); Ctrl and Shift gestures
// extend it and leave hidden rows selected. A right-click never changes the selection: the row
// menu acts on the clicked row only. Its rows are of one height and placed arithmetically, so a
// change to a ledger of 300,000 rows lays out only the rows on screen.
class LedgerListView : public UniformRowsView
{
    Q_OBJECT

public:
    explicit LedgerListView(QWidget* parent = nullptr);

    // Inside the handling of a left-button press: what it selects may be the first click of a
    // double click.
    bool isPressing() const { return m_pressing; }

signals:
    // A user gesture is about to make the shown selection the whole selection.
    void selectionReplaced();

protected:
    // Rows that changed in place are repainted, nothing more: every row has the one height
    // (uniform item sizes), so none can move, where QListView lays every row of the list out anew
    // for each changed row, a frame's time at 100,000 rows.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex m_pressedRow; // the row the last press took, followed as rows come and go
    bool m_pressing = false;
};

} // namespace kv

#include "gui/transactions/LedgerListView.h"

#include "gui/widgets/Accessibility.h"

#include <QAccessible>
#include <QMouseEvent>

namespace kv {
namespace {

bool isRightButtonEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent*>(event)->buttons() & Qt::RightButton;
    default:
        return false;
    }
}

// A span of more rows than this is repainted as the whole visible list.
constexpr int kRowsLookedAt = 64;

} // namespace

LedgerListView::LedgerListView(QWidget* parent)
    : UniformRowsView(parent)
{
    setObjectName(QStringLiteral("ledgerList"));
    a11y::exposeRows(this, QStringLiteral("Transactions"));
}

void LedgerListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!uniformItemSizes() || viewMode() != ListMode) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (topLeft.isValid() && bottomRight.isValid() && bottomRight.row() - topLeft.row() >= kRowsLookedAt) {
        // A wide span (another device's edits spread over the ledger): QAbstractItemView works out
        // the rectangle of every row in it to find what to repaint, tens of milliseconds at
        // 100,000 rows. The visible rows are repainted instead, and the bridge told of the span
        // once, as it would have been; the list has no editors whose data could be stale.
        viewport()->update();
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
            event.setFirstRow(topLeft.row());
            event.setFirstColumn(topLeft.column());
            event.setLastRow(bottomRight.row());
            event.setLastColumn(bottomRight.column());
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    // QAbstractItemView's part: the editors' data, the changed rows repainted, and the accessibility
    // bridge told. QListView's own is passed over on purpose: it lays every row out again, and rows
    // of one height keep their places whatever their data.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles); // NOLINT(bugprone-parent-virtual-call)
}

QItemSelectionModel::SelectionFlags LedgerListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const
{
    if (event && isRightButtonEvent(event))
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // Programmatic changes (no event) restore a selection; only a gesture replaces it.
    if (event && command.testFlag(QItemSelectionModel::Clear))
        emit const_cast<LedgerListView*>(this)->selectionReplaced();
    return command;
}

void LedgerListView::mousePressEvent(QMouseEvent* event)
{
    m_pressedRow = indexAt(event->position().toPoint());
    m_pressing = event->button() == Qt::LeftButton;
    QListView::mousePressEvent(event);
    m_pressing = false;
}

void LedgerListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressedRow.isValid() &&
        m_pressedRow != indexAt(event->position().toPoint())) {
        // The rows moved under the pointer between the two clicks: the user meant the row the first
        // click chose (the double-click gate lets no other first press through), which the
        // selection still holds.
        const QModelIndex row = m_pressedRow;
        event->accept();
        emit doubleClicked(row);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

} // namespace kv

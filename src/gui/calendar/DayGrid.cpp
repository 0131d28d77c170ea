/*
 * Lays out the month's cells in a seven-column grid and gives the grid one Tab stop and arrow-key
 * movement. Each cell's key presses pass through eventFilter, which turns an arrow into a step
 * through m_cells, emits dayChosen and moves the focus. A click on a cell with a valid day emits
 * dayChosen as well. The caller first gives the cells their days and then calls settle, which
 * picks the stop from the cells' state.
 */
#include "gui/calendar/DayGrid.h"

#include "gui/calendar/DayCell.h"
#include "gui/widgets/Accessibility.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace kv {
namespace {

constexpr int kColumns = 7;
constexpr int kGridGap = 4;

} // namespace

DayGrid::DayGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dayGrid"));
    a11y::setRole(this, QAccessible::Grouping);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setHorizontalSpacing(kGridGap);
    grid->setVerticalSpacing(kGridGap);
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new DayCell(this);
        cell->setObjectName(QStringLiteral("dayCell%1").arg(i));
        // Only the stop is reached with Tab; a click still gives any cell the focus.
        cell->setFocusPolicy(Qt::ClickFocus);
        cell->installEventFilter(this);
        connect(cell, &DayCell::clicked, this, [this, cell] {
            if (cell->day().isValid())
                emit dayChosen(cell->day());
        });
        // Cell i sits at row i / 7, column i % 7: cell 15 is row 2, column 1, and the 42 cells
        // fill six rows.
        grid->addWidget(cell, i / kColumns, i % kColumns);
        m_cells.append(cell);
    }
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
}

DayCell* DayGrid::stop() const
{
    // The selected cell wins at once; otherwise the first today cell, then the first in-month
    // cell; with none of these the grid has no stop.
    DayCell* today = nullptr;
    DayCell* first = nullptr;
    for (DayCell* cell : m_cells) {
        if (!cell->day().isValid())
            continue;
        if (cell->isSelectedDay())
            return cell;
        if (!today && cell->isToday())
            today = cell;
        if (!first && cell->inMonth())
            first = cell;
    }
    return today ? today : first;
}

void DayGrid::settle(const QString& name)
{
    setAccessibleName(name);
    DayCell* target = stop();
    bool held = false;
    for (DayCell* cell : m_cells) {
        // Whether any cell held the focus is read before the policies change, so the focus moves
        // only when the grid already had it.
        held = held || cell->hasFocus();
        cell->setFocusPolicy(cell == target ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if (held && target && !target->hasFocus())
        target->setFocus(Qt::OtherFocusReason);
}

DayCell* DayGrid::cellFrom(const DayCell* from, int step) const
{
    const qsizetype at = m_cells.indexOf(from);
    if (at < 0)
        return nullptr;
    const qsizetype to = at + step;
    // A step past either end, or onto a cell without a valid day, gives none: from cell 3, Up
    // (step -7) reaches -4.
    if (to < 0 || to >= m_cells.size() || !m_cells.at(to)->day().isValid())
        return nullptr;
    return m_cells.at(to);
}

bool DayGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* cell = qobject_cast<DayCell*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key with any modifier but the keypad's, such as Shift or Ctrl, is left to normal handling.
    if (!cell || !m_cells.contains(cell) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    // The weeks run left to right, or right to left where the layout is mirrored.
    const int ahead = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        // When the layout is mirrored, ahead is -1, so Left gives a step of +1 and moves to the
        // next cell.
        step = -ahead;
        break;
    case Qt::Key_Right:
        step = ahead;
        break;
    case Qt::Key_Up:
        step = -kColumns;
        break;
    case Qt::Key_Down:
        step = kColumns;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // At the grid's ends the key does nothing, rather than leave the grid as a button's arrows do.
    if (DayCell* next = cellFrom(cell, step)) {
        emit dayChosen(next->day());
        next->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

} // namespace kv

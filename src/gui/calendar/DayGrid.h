#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

namespace kv {

class DayCell;

// The month's six weeks of day cells as one Tab stop, as a date grid is: Tab reaches the chosen
// day's cell (else today's, else the month's first), and the arrows move from it by a day (Left,
// Right) or a week (Up, Down), choosing each day they reach as a click does, over the days of the
// neighbouring months the grid shows too. The shown month changes only through the page's own
// buttons, so the arrows stop at the grid's first and last cells.
class DayGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCells = 42;

    explicit DayGrid(QWidget* parent = nullptr);

    const QList<DayCell*>& cells() const { return m_cells; }

    // After the cells were given their days: moves the Tab stop to the cell it belongs on, and
    // the focus with it while the grid holds the focus. `name` is read for the grid as a whole.
    void settle(const QString& name);
    // The cell that is the grid's Tab stop.
    DayCell* stop() const;

signals:
    // A click, Space, or an arrow chose the day.
    void dayChosen(const QDate& day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell `step` cells from `from`, or none past the grid's ends or on a blank cell.
    DayCell* cellFrom(const DayCell* from, int step) const;

    QList<DayCell*> m_cells;
};

} // namespace kv

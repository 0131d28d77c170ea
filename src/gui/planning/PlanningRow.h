#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>

class QGridLayout;
class QMenu;
class QScrollArea;
class QSpacerItem;
class QTimer;

namespace kv {
class GridMotion;
}

namespace kv {

// One row of a planning list (budgets, goals, recurring items): a double click, Return and the
// context menu's "Edit" ask for its editor, "Delete" for its removal. The page decides what they do.
class PlanningRow : public QFrame
{
    Q_OBJECT

public:
    explicit PlanningRow(QWidget* parent = nullptr);

signals:
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* makeMenu();
};

// The column of a page's rows, each kept by its record's id across changes: arrange() reuses the
// row of an id that is still there, makes rows for new ids and drops the rest, so a change to one
// record rebuilds nothing else and a row's own state (a half-typed field) survives.
//
// Rows are made lazily and always as a leading run: arrange() makes only what fills the visible
// part of the followed scroll area (and keeps every row it already had), a spacer stands in for
// the rest at their estimated height, and the rest are made as the view scrolls toward them or,
// all at once, shortly after the column is shown, so every row soon exists for screen readers and
// keyboard focus. Asking for a row makes it.
class RowColumn : public QWidget
{
    Q_OBJECT

public:
    explicit RowColumn(QWidget* parent = nullptr);
    ~RowColumn() override;

    using Make = std::function<QWidget*(int index)>;
    using Update = std::function<void(QWidget* row, int index)>;

    // `make` builds the row for ids[index] when it has none yet; `update` then refreshes every
    // row that exists. Both are kept for the rows made later, so they must read the page's current
    // figures rather than capture one redraw's.
    void arrange(const QList<QUuid>& ids, Make make, Update update);

    // The row at `index`, made (with every row before it) when it does not exist yet.
    QWidget* rowAt(int index);
    // The number of ids listed, made or not.
    int count() const { return int(m_keys.size()); }
    // The rows made so far: rows 0 … builtCount() - 1.
    int builtCount() const { return int(m_rows.size()); }
    const QList<QWidget*>& rows() const { return m_rows; }

    // Rows are made to fill what `area` shows of this column, and more as it scrolls.
    void follow(QScrollArea* area);

    // Rows fill this many columns, left to right, then the next line (1: a list).
    void setColumns(int columns);
    int columns() const { return m_columns; }
    void setSpacing(int horizontal, int vertical);
    // Rows that come and go in arrange() move with `motion` (made on this column); none by default.
    void setMotion(GridMotion* motion) { m_motion = motion; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildThrough(int count);
    // Makes and refreshes the row after the last one made.
    QWidget* makeNext();
    void fillView();
    void buildMoreWhenIdle();
    int wantedBottom() const;
    int builtHeight() const;
    void place(int first);
    void reserveRest();

    QGridLayout* m_grid;
    QSpacerItem* m_rest;
    QScrollArea* m_area = nullptr;
    QWidget* m_viewport = nullptr;
    QTimer* m_idle;
    QList<QWidget*> m_rows;
    QList<QString> m_keys;
    Make m_make;
    Update m_update;
    int m_columns = 1;
    GridMotion* m_motion = nullptr;
};

} // namespace kv

#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>

class QGridLayout;

namespace kv {

// One row of a planning list (budgets, goals, recurring items): a double click and the context
// menu's "Edit" ask for its editor, "Delete" for its removal. The page decides what they do.
class PlanningRow : public QFrame
{
    Q_OBJECT

public:
    explicit PlanningRow(QWidget* parent = nullptr);

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The column of a page's rows, each kept by its record's id across changes: arrange() reuses the
// row of an id that is still there, makes rows for new ids and drops the rest, so a change to one
// record rebuilds nothing else and a row's own state (a half-typed field) survives.
class RowColumn : public QWidget
{
    Q_OBJECT

public:
    explicit RowColumn(QWidget* parent = nullptr);

    // `make` builds the row for ids[index] when it has none yet; `update` then refreshes every row.
    void arrange(const QList<QUuid>& ids, const std::function<QWidget*(int index)>& make,
                 const std::function<void(QWidget* row, int index)>& update);

    QWidget* rowAt(int index) const { return m_rows.value(index); }
    int count() const { return int(m_rows.size()); }
    const QList<QWidget*>& rows() const { return m_rows; }

    // Rows fill this many columns, left to right, then the next line (1: a list).
    void setColumns(int columns);
    int columns() const { return m_columns; }
    void setSpacing(int horizontal, int vertical);

private:
    void place();

    QGridLayout* m_grid;
    QList<QWidget*> m_rows;
    QList<QString> m_keys;
    int m_columns = 1;
};

} // namespace kv

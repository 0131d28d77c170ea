#pragma once

#include "core/store/DocumentChange.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kv {

class AppStore;
class EmptyHint;
class PageHeader;
class RowColumn;

// The frame the four planning pages share: the title row with the page's actions, then either the
// empty hint or the scrolling column of rows. The page redraws from the store when a change
// touches one of `parts`, and keeps nothing of its own between redraws.
class PlanningPage : public QWidget
{
    Q_OBJECT

public:
    PlanningPage(AppStore& store, const QString& title, const QString& emptyText, DocumentChange::Parts parts,
                 QWidget* parent = nullptr);

    RowColumn* rows() const { return m_rows; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Recomputes from the store; the store's change signal calls it.
    void refresh();

protected:
    // Fills the rows; returns false when there is nothing to list (the empty hint shows).
    virtual bool redraw() = 0;
    // Whether a change that touches the page's parts can alter what it shows (every one, unless
    // the page knows better from what it showed last).
    virtual bool canAlter(const DocumentChange& change) const;
    // A button for the title row, named for tests and screen readers.
    QPushButton* addAction(const QString& symbol, const QString& text, const QString& objectName,
                           const QString& help = {});

    AppStore& m_store;

private:
    PageHeader* m_header;
    QStackedWidget* m_stack;
    EmptyHint* m_empty;
    QScrollArea* m_scroll;
    RowColumn* m_rows;
    DocumentChange::Parts m_parts;
};

} // namespace kv

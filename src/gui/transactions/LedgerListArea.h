#pragma once

#include <QStackedWidget>

namespace kv {

class BusyIndicator;
class EmptyHint;
class LedgerListView;
class LedgerModel;
class TransactionRowDelegate;

// Where the ledger's rows go: the list, the empty state's text when nothing is listed, or, while
// a large ledger's rows are worked out and there are none to show yet, a busy indicator.
class LedgerListArea : public QStackedWidget
{
    Q_OBJECT

public:
    LedgerListArea(LedgerModel* model, TransactionRowDelegate* delegate, QWidget* parent = nullptr);

    LedgerListView* list() const { return m_list; }
    // Shows what the model has; `noTransactions` tells the empty state's two texts apart.
    void refresh(bool noTransactions);

    // The empty state's two texts: no transactions at all, or none the filters let through.
    static QString emptyLedgerText();
    static QString noMatchText();

private:
    LedgerModel* m_model;
    EmptyHint* m_empty;
    BusyIndicator* m_busy;
    LedgerListView* m_list;
};

} // namespace kv

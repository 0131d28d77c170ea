#pragma once

#include "gui/transactions/LedgerLogic.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {

class AppStore;
class Chip;

// The ledger's filter bar: search, the category, wallet, tag and type pickers, and the net of what
// is listed; it also drives the period chip, which the page places. It shows a filter and reports
// the user's edits; the page owns the filter. Nothing in it changes width when a value is picked, so no control moves
// under the pointer: each picker is as wide as its longest entry (within its maximum) and the net keeps the widest room
// it has needed.
class LedgerFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerFilterBar(AppStore& store, QWidget* parent = nullptr);

    // Shows the values of `filter`; emits nothing.
    void showFilter(const LedgerFilter& filter);
    // `base` with the values the controls show; a picker showing no entry keeps base's value.
    LedgerFilter editedFilter(const LedgerFilter& base) const;
    // Rebuilds the pickers' entries from the document and shows `filter` again.
    void refreshPickers(const LedgerFilter& filter);
    void setNet(double net);

    QString netText() const;
    QLineEdit* searchField() const { return m_search; }
    Chip* periodChip() const { return m_chip; }

signals:
    // The user changed the search or a picker.
    void edited();
    void periodCleared();

private:
    QComboBox* makePicker(const QString& name, const QString& title, int maxWidth);
    void fitPickers();

    AppStore& m_store;
    QLineEdit* m_search;
    QComboBox* m_category;
    QComboBox* m_wallet;
    QComboBox* m_tag;
    QComboBox* m_type;
    Chip* m_chip;
    QLabel* m_net;
    bool m_syncing = false;
};

} // namespace kv

#pragma once

#include "gui/transactions/LedgerLogic.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUuid>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {

class AppStore;
class Chip;
class FilterRowLayout;
class NetLabel;
class TitledFilterPicker;

// The ledger's filter bar, one line at every window width: search, the titled category, wallet,
// tag and type pickers, the period chip of a drill-down, and the net of what is listed; a narrow
// window shrinks the search, the pickers and the chip, which elide what they show, taking the room
// from the search and the neutral pickers before the filters that are set and the chip. It shows a
// filter and reports the user's edits; the page owns the filter. Where the line has room nothing in
// it changes width when a value is picked, so no control moves under the pointer: each picker is as
// wide as its longest entry (within its maximum) and the net keeps the widest room it has needed
// since the period last changed. In a narrow window a picker that is set widens to that width over
// the place it had, the neutral ones giving the room; where that is not enough, the net gives the
// room it keeps beyond its own text, and the filters set share what is left.
class LedgerFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerFilterBar(AppStore& store, QWidget* parent = nullptr);

    // Shows the values of `filter`; emits nothing.
    void showFilter(const LedgerFilter& filter);
    // `base` with the values the controls show; a picker showing no entry keeps base's value.
    LedgerFilter editedFilter(const LedgerFilter& base) const;
    // Gives the category and tag pickers these entries (as ledger::allCategories and
    // ledger::allTags make them) and the wallet picker the document's active wallets, then shows
    // `filter` again. A picker whose entries are unchanged is left as it is.
    void refreshPickers(const QStringList& categories, const QStringList& tags, const LedgerFilter& filter);
    void setNet(double net);

signals:
    // The user changed the search or a picker.
    void edited();
    void periodCleared();

private:
    void fitPickers();
    // Marks the pickers that hold a filter as the last to give way.
    void keepChosen();
    // The net's room for totals of up to five digits.
    int typicalNetWidth() const;

    AppStore& m_store;
    FilterRowLayout* m_row;
    // What the pickers list, to leave them alone when a change keeps it.
    QStringList m_categories;
    QStringList m_tags;
    QList<QPair<QString, QUuid>> m_wallets;
    bool m_filled = false;
    QLineEdit* m_search;
    TitledFilterPicker* m_categoryGroup;
    TitledFilterPicker* m_walletGroup;
    TitledFilterPicker* m_tagGroup;
    TitledFilterPicker* m_typeGroup;
    QComboBox* m_category;
    QComboBox* m_wallet;
    QComboBox* m_tag;
    QComboBox* m_type;
    Chip* m_chip;
    NetLabel* m_net;
    bool m_syncing = false;
    // The net's room grows from its own total rather than the typical one once a period changed.
    bool m_netRoomFromTotal = false;
};

} // namespace kv

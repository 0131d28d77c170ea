#pragma once

#include "ChildByName.h"
#include "MenuDriving.h"

#include "gui/shell/AlertPresenter.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/LedgerSelection.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Theme.h"

#include <QAction>
#include <QLabel>
#include <QList>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include <optional>

namespace kv::test {

// The parts of a Transactions page a ledger test reads, found by their object names.
inline QListView* ledgerList(const QObject& page)
{
    return child<QListView>(page, QStringLiteral("ledgerList"));
}

inline LedgerModel* ledgerModel(const QObject& page)
{
    return child<LedgerModel>(page, QStringLiteral("ledgerModel"));
}

// Ids of the selected transactions, those a filter hides included.
inline QSet<QUuid> ledgerSelection(const QObject& page)
{
    return child<LedgerSelection>(page, QStringLiteral("ledgerSelection"))->ids();
}

// The net the filter bar shows, "Net: …".
inline QString ledgerNet(const QObject& page)
{
    return child<QLabel>(page, QStringLiteral("netLabel"))->text();
}

// Whether the net shows in the positive colour (zero included) rather than the negative one.
inline bool ledgerNetIsPositive(const QObject& page)
{
    return child<QLabel>(page, QStringLiteral("netLabel"))->palette().color(QPalette::WindowText) == Theme::positive();
}

// The hint that stands in for the list when it has no rows, or null while the list shows.
inline EmptyHint* ledgerEmptyHint(const QWidget& page)
{
    EmptyHint* hint = child<EmptyHint>(page, QStringLiteral("ledgerEmpty"));
    return hint->isVisibleTo(&page) ? hint : nullptr;
}

// The "Import / Export" button with its menu.
inline LedgerFileMenu* ledgerFileMenu(const QObject& page)
{
    return child<LedgerFileMenu>(page, QStringLiteral("importExportButton"));
}

// Chooses `item` of the Import / Export menu as a user does, a click on the button and one on the
// item (the page shown first, as a click needs), and returns as soon as the menu has closed: what
// the item started goes on in the event loop.
inline void chooseLedgerFileItem(QWidget& page, const QString& item)
{
    if (!page.isVisible()) {
        page.resize(1000, 700);
        ASSERT_TRUE(showActive(&page));
    }
    ASSERT_TRUE(withOpenMenu([&] { QTest::mouseClick(ledgerFileMenu(page), Qt::LeftButton); },
                             [&](QMenu* menu) {
                                 QAction* action = menuAction(menu, item);
                                 ASSERT_NE(action, nullptr) << item.toStdString();
                                 choose(menu, action, Pick::Mouse);
                             }));
}

// The "Import complete" alert over the page while it shows, else null.
inline QMessageBox* importAlert(const QWidget& page)
{
    return MessageBoxPresenter::shown(&page, QStringLiteral("importCompleteAlert"));
}

// What the "Import complete" alert says while it shows.
inline std::optional<QString> importSummary(const QWidget& page)
{
    if (const QMessageBox* box = importAlert(page))
        return box->informativeText();
    return std::nullopt;
}

// The row that shows the transaction `id`, or -1 while none does.
inline int ledgerRowOf(const QAbstractItemModel& model, const QUuid& id)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(LedgerModel::TransactionIdRole).toUuid() == id)
            return row;
    }
    return -1;
}

inline int ledgerRowOf(const QObject& page, const QUuid& id)
{
    return ledgerRowOf(*ledgerModel(page), id);
}

// Ids of the transactions the list shows, top to bottom.
inline QList<QUuid> ledgerIds(const QAbstractItemModel& model)
{
    QList<QUuid> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (!index.data(LedgerModel::IsHeaderRole).toBool())
            ids.append(index.data(LedgerModel::TransactionIdRole).toUuid());
    }
    return ids;
}

// How many transactions each day's group holds, top to bottom.
inline QList<int> ledgerGroupSizes(const QAbstractItemModel& model)
{
    QList<int> sizes;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(LedgerModel::IsHeaderRole).toBool())
            sizes.append(0);
        else if (!sizes.isEmpty())
            ++sizes.last();
    }
    return sizes;
}

// Opens the row menu of the transaction `id` with a right click on its row, as a user does, and runs
// `act` while it is up; says whether it ran. The page must be on screen.
inline bool withRowMenu(QWidget& page, const QUuid& id, const std::function<void(QMenu*)>& act)
{
    QListView* list = ledgerList(page);
    const int row = ledgerRowOf(*list->model(), id);
    if (row < 0) {
        ADD_FAILURE() << "no row shows the transaction";
        return false;
    }
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    return withOpenMenu([&] { rightClick(list->viewport(), at); }, act);
}

// Chooses the item `name` of the row menu of the transaction `id` with the mouse.
inline bool chooseRowItem(QWidget& page, const QUuid& id, const char* name)
{
    return withRowMenu(
        page, id, [&](QMenu* menu) { choose(menu, child<QAction>(menu, QString::fromLatin1(name)), Pick::Mouse); });
}

} // namespace kv::test

/*
 * Builds the panel beside the month grid and fills it for one day. setDay stores the day and calls
 * refresh, which reads that day's transactions from the store, shows either the hint or the net
 * line with the list, and rebuilds the list. m_txs and m_ids are kept in the list's row order: the
 * delegate looks up row i in m_txs to paint it, and contextMenuForRow takes row i's id from m_ids.
 * Since the list holds copies, refresh must run again after the store changes.
 */
#include "gui/calendar/DayDetail.h"

#include "core/finance/CalendarFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Surface.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/TransactionRowPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

DayDetail::DayDetail(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dayDetail"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    const int pad = Theme::spacing(Theme::Spacing::L);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    // Word wrap lets a long date take a second line inside the fixed width instead of widening the
    // panel.
    m_date = Labels::make(QString(), Theme::TextStyle::Headline, QColor());
    m_date->setObjectName(QStringLiteral("dayDetailDate"));
    m_date->setWordWrap(true);
    header->addWidget(m_date, 1);
    m_add = new QToolButton;
    m_add->setObjectName(QStringLiteral("dayDetailAdd"));
    m_add->setIcon(icons::icon(QStringLiteral("plus.circle.fill")));
    m_add->setAutoRaise(true);
    m_add->setToolTip(tr("Add a transaction on this day"));
    m_add->setAccessibleName(tr("Add a transaction on this day"));
    connect(m_add, &QToolButton::clicked, this, &DayDetail::addRequested);
    header->addWidget(m_add);
    column->addLayout(header);

    m_hint = Labels::secondary(tr("Nothing on this day.\nClick + to add a transaction."), Theme::TextStyle::Body);
    m_hint->setObjectName(QStringLiteral("dayDetailHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    // The hint's stretch of 1 takes the column's free height while the list panel is hidden, so
    // the text sits centred.
    column->addWidget(m_hint, 1);

    QFont netFont = Theme::font(Theme::TextStyle::Subheadline);
    netFont.setBold(true);
    m_net = Labels::make(QString(), Theme::TextStyle::Subheadline, QColor());
    m_net->setFont(netFont);
    m_net->setObjectName(QStringLiteral("dayDetailNet"));
    column->addWidget(m_net);

    // The day's rows are the ledger's full rows, on an inset panel of their own.
    m_panel = new Surface(Theme::spacing(Theme::Spacing::XS), this);
    m_panel->setObjectName(QStringLiteral("dayDetailPanel"));
    m_list = new QListWidget(m_panel);
    m_list->setObjectName(QStringLiteral("dayDetailList"));
    a11y::exposeRows(m_list, tr("Transactions on this day"));
    m_list->setAccessibleName(tr("Transactions on this day"));
    // With a custom policy the list emits customContextMenuRequested, which is connected to
    // showMenuAt below.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setItemDelegate(new TransactionListDelegate(
        store,
        [this](const QModelIndex& index) -> const Transaction* {
            // A row outside m_txs yields nullptr instead of an out-of-range read.
            return index.row() >= 0 && index.row() < m_txs.size() ? &m_txs.at(index.row()) : nullptr;
        },
        m_list));
    connect(m_list, &QListWidget::customContextMenuRequested, this, &DayDetail::showMenuAt);
    ContextMenuKeys::install(m_list);
    m_panel->addContent(m_list);
    column->addWidget(m_panel, 1);
}

void DayDetail::setDay(const QDateTime& day)
{
    m_day = day;
    refresh();
}

void DayDetail::refresh()
{
    const AppData& data = m_store.data();
    m_date->setText(QLocale().toString(dates::localDate(m_day), QLocale::LongFormat));
    const QList<Transaction> txs = PeriodFigures::transactionsOnDay(data, m_day);
    const bool empty = txs.isEmpty();
    m_hint->setVisible(empty);
    m_net->setVisible(!empty);
    m_panel->setVisible(!empty);
    // The old rows and ids go before m_txs is replaced, and items are added only after that, so at
    // every point row i has a matching m_txs entry.
    m_ids.clear();
    m_list->clear();
    m_txs = txs;
    // An empty day ends here with the list, the ids and m_txs all empty and the net label cleared.
    if (empty) {
        m_net->clear();
        return;
    }
    const double net = calendar::dayNet(data, txs);
    m_net->setText(tr("Net: ") + money::format(net, money::baseSymbol(data)));
    // Only a negative net is red; zero is green as a positive net is, so -4.50 shows red and 0
    // shows green.
    Theme::setTextColor(m_net, net < 0 ? Theme::red() : Theme::green());
    for (const Transaction& tx : txs) {
        // The painter draws the row; the item carries what a screen reader reads of it, word for
        // word as in the ledger.
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, tx.id);
        item->setData(Qt::AccessibleTextRole, TransactionRowPainter::accessibleText(m_store, tx));
        item->setData(Qt::AccessibleDescriptionRole, TransactionRowContent::make(m_store, tx).accessibleDescription());
        // Appended in the same loop as the items, so m_ids[i] is the id of row i.
        m_ids.append(tx.id);
    }
}

QMenu* DayDetail::contextMenuForRow(int row)
{
    // indexAt gives row -1 for empty space below the rows, which lands here and yields no menu.
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const QUuid id = m_ids.at(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dayDetailRowMenu"));
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("dayDetailDelete"));
    // The store is the application's and outlives the page; the id is all the action needs.
    AppStore* store = &m_store;
    // The connection's context is the store, not this panel, and the id is captured by value, so
    // the action deletes the same transaction even if refresh rebuilds m_ids meanwhile.
    connect(remove, &QAction::triggered, store, [store, id] { store->deleteTransactions({id}); });
    return menu;
}

void DayDetail::showMenuAt(const QPoint& pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    QMenu* menu = contextMenuForRow(index.row());
    if (!menu)
        return;
    // Each request makes a new menu; deleting it on close frees it, because popup returns without
    // waiting.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position arrives in the viewport's coordinates, so it is mapped to the screen from the
    // viewport.
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

} // namespace kv

#include "gui/calendar/DayDetail.h"

#include "core/finance/CalendarFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// Who or what the row is about, its category and its signed amount in its own currency.
QString rowText(const Transaction& tx)
{
    const QString who = tx.payee.trimmed().isEmpty() ? tx.category : tx.payee.trimmed();
    const QString sign = tx.type == TxType::Expense ? QStringLiteral("-") : QStringLiteral("+");
    const QString amount = money::format(tx.amount, Currencies::symbol(tx.currency));
    QString text = who + QStringLiteral(" \u00b7 ") + tx.category;
    if (!tx.subcategory.isEmpty())
        text += QStringLiteral(" \u203a ") + tx.subcategory;
    return text + QStringLiteral("   ") + sign + amount;
}

} // namespace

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
    column->addWidget(m_hint, 1);

    QFont netFont = Theme::font(Theme::TextStyle::Subheadline);
    netFont.setBold(true);
    m_net = Labels::make(QString(), Theme::TextStyle::Subheadline, QColor());
    m_net->setFont(netFont);
    m_net->setObjectName(QStringLiteral("dayDetailNet"));
    column->addWidget(m_net);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("dayDetailList"));
    m_list->setAccessibleName(tr("Transactions on this day"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &DayDetail::showMenuAt);
    ContextMenuKeys::install(m_list);
    column->addWidget(m_list, 1);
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
    m_list->setVisible(!empty);
    m_ids.clear();
    m_list->clear();
    if (empty) {
        m_net->clear();
        m_netNegative = false;
        return;
    }
    const double net = calendar::dayNet(data, txs);
    m_netNegative = net < 0;
    m_net->setText(tr("Net: ") + money::format(net, money::baseSymbol(data)));
    Theme::setTextColor(m_net, m_netNegative ? Theme::negative() : Theme::green());
    for (const Transaction& tx : txs) {
        auto* item = new QListWidgetItem(rowText(tx), m_list);
        item->setData(Qt::UserRole, tx.id);
        m_ids.append(tx.id);
    }
}

QString DayDetail::dateText() const
{
    return m_date->text();
}

bool DayDetail::showsHint() const
{
    return !m_hint->isHidden();
}

QString DayDetail::hintText() const
{
    return m_hint->text();
}

QString DayDetail::netText() const
{
    return m_net->isHidden() ? QString() : m_net->text();
}

QMenu* DayDetail::contextMenuForRow(int row)
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const QUuid id = m_ids.at(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dayDetailRowMenu"));
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("dayDetailDelete"));
    // The store is the application's and outlives the page; the id is all the action needs.
    AppStore* store = &m_store;
    connect(remove, &QAction::triggered, store, [store, id] { store->deleteTransactions({id}); });
    return menu;
}

void DayDetail::showMenuAt(const QPoint& pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    QMenu* menu = contextMenuForRow(index.row());
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

} // namespace kv

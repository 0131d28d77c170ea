/*
 * Holds three pages (the empty hint, a busy indicator and the transaction list) and refresh()
 * picks one from the model's state on each call. The pages are added in the Place enum's order, so
 * an enum value serves directly as a page index. The empty page's text is chosen on every refresh,
 * so one hint serves both the no-transactions and the no-match case.
 */
#include "gui/transactions/LedgerListArea.h"

#include "gui/transactions/LedgerListView.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionRow.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/EmptyHint.h"

#include <QFrame>
#include <QVBoxLayout>

namespace kv {

namespace {

// Page indices of the stack: they match only while the constructor adds the empty, busy and list
// pages in this order, so reordering either breaks refresh().
enum Place
{
    EmptyPlace,
    BusyPlace,
    ListPlace,
};

// A quick layout shows no busy flash.
constexpr int kBusyShowDelayMs = 150;

} // namespace

LedgerListArea::LedgerListArea(LedgerModel* model, TransactionRowDelegate* delegate, QWidget* parent)
    : QStackedWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ledgerStack"));
    auto* emptyPage = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    m_empty = new EmptyHint(emptyLedgerText(), emptyPage);
    m_empty->setObjectName(QStringLiteral("ledgerEmpty"));
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    addWidget(emptyPage);

    auto* busyPage = new QWidget(this);
    auto* busyColumn = new QVBoxLayout(busyPage);
    m_busy = new BusyIndicator(busyPage);
    m_busy->setObjectName(QStringLiteral("ledgerBusy"));
    m_busy->setAccessibleName(QStringLiteral("Loading transactions"));
    m_busy->setShowDelay(kBusyShowDelayMs);
    busyColumn->addStretch(1);
    busyColumn->addWidget(m_busy, 0, Qt::AlignHCenter);
    // Twice the stretch below as above places the indicator about a third of the way down rather
    // than centred.
    busyColumn->addStretch(2);
    addWidget(busyPage);

    m_list = new LedgerListView(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(delegate);
    // Uniform sizes also let LedgerListView skip QListView's full relayout on data changes.
    m_list->setUniformItemSizes(true); // one row height: no measuring of rows
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addWidget(m_list);
}

void LedgerListArea::refresh(bool noTransactions)
{
    // The busy page is chosen only while the model has no rows to show yet; setRunning(false) on
    // the other paths stops the indicator once the rows arrive.
    const bool waiting = !m_model->hasRows();
    m_busy->setRunning(waiting);
    if (waiting) {
        setCurrentIndex(BusyPlace);
        return;
    }
    // With rows present but filteredCount() 0 and noTransactions false, the empty page shows
    // noMatchText() instead of the first-use hint.
    m_empty->setText(noTransactions ? emptyLedgerText() : noMatchText());
    setCurrentIndex(m_model->filteredCount() == 0 ? EmptyPlace : ListPlace);
}

QString LedgerListArea::emptyLedgerText()
{
    return QStringLiteral("No transactions yet.\nClick + to add one, \u2728 for AI Quick Add, or import a statement.");
}

QString LedgerListArea::noMatchText()
{
    return QStringLiteral("No transactions match the current filters.");
}

} // namespace kv

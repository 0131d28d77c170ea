#include "gui/transactions/TransactionsPage.h"

#include "gui/shell/Pages.h"

#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerActions.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/LedgerFilterBar.h"
#include "gui/transactions/LedgerListView.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/LedgerSelection.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionRow.h"
#include "gui/transactions/UndoBanner.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/Theme.h"
#include "platform/speech/SpeechService.h"

#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

TransactionsPage::TransactionsPage(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_speech(new SpeechService(this))
    , m_model(new LedgerModel(store, this))
    , m_delegate(new TransactionRowDelegate(store, this))
{
    setObjectName(QStringLiteral("transactionsPage"));
    m_speech->setObjectName(QStringLiteral("ledgerDictation"));
    m_model->setObjectName(QStringLiteral("ledgerModel"));
    setWindowTitle(QStringLiteral("Transactions"));

    // The rows come first, since the header's and the bulk bar's actions work on their selection;
    // the stack that holds them joins the page below the bars, where it shows and is read.
    buildRows();
    m_selection = new LedgerSelection(store, m_model, m_list, this);
    m_selection->setObjectName(QStringLiteral("ledgerSelection"));
    m_actions = new LedgerActions(store, *m_selection, this);
    connect(m_actions, &LedgerActions::editRequested, this, [this](const Transaction& tx) { openEditor(tx, false); });

    auto* frame = new PageFrame(this, QStringLiteral("Transactions"));
    m_filterBar = new LedgerFilterBar(store, this);
    connect(m_filterBar, &LedgerFilterBar::edited, this, &TransactionsPage::onFilterWidgetChanged);
    connect(m_filterBar, &LedgerFilterBar::periodCleared, this, &TransactionsPage::clearPeriod);
    buildHeader(frame->header());
    frame->addFullWidth(m_filterBar);
    frame->addFullWidth(buildActionStrip());
    auto* divider = new Divider(Qt::Horizontal, this);
    divider->setObjectName(QStringLiteral("ledgerDivider"));
    frame->addFullWidth(divider);
    frame->addFullWidth(m_stack, 1);

    connect(m_selection, &LedgerSelection::changed, this, &TransactionsPage::selectionCountChanged);
    connect(m_model, &LedgerModel::rebuilt, this, &TransactionsPage::refreshSummary);
    connect(&m_store, &AppStore::documentChanged, this, &TransactionsPage::refreshFromStore);
    connect(&m_store.navigation(), &Navigation::txDrilldownChanged, this, &TransactionsPage::applyDrilldown);

    refreshPickers(false);
    refreshSummary();
    refreshActions();
    applyDrilldown();
}

void TransactionsPage::buildRows()
{
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("ledgerStack"));
    auto* emptyPage = new QWidget(m_stack);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    m_empty = new EmptyHint(emptyLedgerText(), emptyPage);
    m_empty->setObjectName(QStringLiteral("ledgerEmpty"));
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    m_stack->addWidget(emptyPage);

    m_list = new LedgerListView(m_stack);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true); // one row height: no measuring of rows
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stack->addWidget(m_list);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_list);
    connect(m_list, &QListView::customContextMenuRequested, this, &TransactionsPage::showRowMenu);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { editRow(index.row()); });
}

TransactionsPage::~TransactionsPage() = default;

QString TransactionsPage::emptyLedgerText()
{
    return QStringLiteral("No transactions yet.\nClick + to add one, \u2728 for AI Quick Add, or import a statement.");
}

QString TransactionsPage::noMatchText()
{
    return QStringLiteral("No transactions match the current filters.");
}

void TransactionsPage::buildHeader(PageHeader* header)
{
    // The page's title with its actions, where the window's toolbar would carry them.
    header->setObjectName(QStringLiteral("ledgerTitleRow"));
    header->addActionWidget(buildImportExportButton());
    header->addActionWidget(m_actions->makeAICategorizeButton(header));
    m_quickAdd = new QPushButton(icons::icon(QStringLiteral("sparkles")), QuickAddSheet::title(), header);
    m_quickAdd->setObjectName(QStringLiteral("quickAddButton"));
    m_quickAdd->setToolTip(quickAddHelp());
    connect(m_quickAdd, &QPushButton::clicked, this, [this] { openQuickAdd(); });
    header->addActionWidget(m_quickAdd);
    m_add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add"), header);
    m_add->setObjectName(QStringLiteral("addTransactionButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { openNewTransaction(); });
    header->addActionWidget(m_add);
}

QWidget* TransactionsPage::buildActionStrip()
{
    // The undo banner over the bulk bar, each across the whole width, so the banner's text is never
    // squeezed beside the bulk bar. The banner comes with a deletion and takes room only while it
    // shows. The bulk bar's room is kept while no row is selected: the first click on a row brings
    // the bar, and were the rows pushed down then, the second click of a double click would land
    // on another row, or on the bar itself.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ledgerActionStrip"));
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_undoBanner = new UndoBanner(m_store, strip);
    layout->addWidget(m_undoBanner);
    m_bulkBar = new BulkBar(m_store, strip);
    QSizePolicy keepsRoom = m_bulkBar->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_bulkBar->setSizePolicy(keepsRoom);
    layout->addWidget(m_bulkBar);
    connect(m_bulkBar, &BulkBar::recategorizeRequested, m_actions, &LedgerActions::recategorizeSelection);
    connect(m_bulkBar, &BulkBar::deleteRequested, m_actions, &LedgerActions::deleteSelection);
    connect(m_bulkBar, &BulkBar::clearRequested, m_actions, &LedgerActions::clearSelection);
    return strip;
}

const LedgerFilter& TransactionsPage::filter() const
{
    return m_model->filter();
}

void TransactionsPage::setFilter(const LedgerFilter& filter)
{
    m_model->setFilter(filter);
    m_filterBar->showFilter(filter);
    refreshSummary();
}

void TransactionsPage::clearPeriod()
{
    LedgerFilter f = filter();
    f.start.reset();
    f.end.reset();
    f.periodLabel.reset();
    setFilter(f);
}

void TransactionsPage::setSelection(const QSet<QUuid>& ids)
{
    m_selection->set(ids);
}

void TransactionsPage::applyDrilldown()
{
    const std::optional<TxDrilldown> request = m_store.navigation().txDrilldown();
    if (!request)
        return;
    LedgerFilter f;
    f.type = request->type;
    f.start = request->start;
    f.end = request->end;
    f.periodLabel = request->label;
    // Category, wallet, tag and search go back to neutral: LedgerFilter's defaults.
    setFilter(f);
    m_store.navigation().setTxDrilldown(std::nullopt);
}

TransactionEditorSheet* TransactionsPage::openEditor(const Transaction& tx, bool isNew)
{
    return m_editor.show([&] { return new TransactionEditorSheet(m_store, tx, isNew, this); });
}

QString TransactionsPage::quickAddHelp()
{
    return QStringLiteral("Describe a transaction in plain English (or dictate it) and AI fills in the details");
}

QuickAddSheet* TransactionsPage::openQuickAdd()
{
    // Each presentation starts afresh: empty sentence, no preview, no error.
    return m_quickAddSheet.show([this] { return new QuickAddSheet(m_store, m_speech, this); });
}

TransactionEditorSheet* TransactionsPage::openNewTransaction()
{
    return openEditor(TransactionEditorSheet::newTransaction(m_store), true);
}

void TransactionsPage::editRow(int row)
{
    if (const Transaction* tx = m_model->transactionAt(row))
        openEditor(*tx, false);
}

void TransactionsPage::refreshFromStore()
{
    refreshPickers(true);
    refreshActions();
    // Deleted transactions leave the selection before the rows are rebuilt, so no count, bar or
    // bulk action ever refers to them.
    m_selection->follow(m_store.lastChange());
    m_model->refresh();
}

void TransactionsPage::refreshPickers(bool followChange)
{
    const AppData& data = m_store.data();
    const DocumentChange& change = m_store.lastChange();
    const bool followed = followChange && change.fromRevision() == m_vocabularyRevision &&
                          change.toRevision() == m_store.revision() && m_vocabulary.apply(change, data.transactions);
    if (!followed)
        m_vocabulary.reset(data.transactions);
    m_vocabularyRevision = m_store.revision();
    m_filterBar->refreshPickers(m_vocabulary.categories(data), m_vocabulary.tags(), filter());
}

void TransactionsPage::refreshActions()
{
    m_quickAdd->setEnabled(m_store.secrets().anyAIKey());
}

void TransactionsPage::onFilterWidgetChanged()
{
    m_model->setFilter(m_filterBar->editedFilter(filter()));
}

void TransactionsPage::refreshSummary()
{
    const AppData& data = m_store.data();
    m_filterBar->setNet(m_model->filteredNet());
    const bool empty = m_model->filteredCount() == 0;
    m_empty->setText(data.transactions.isEmpty() ? emptyLedgerText() : noMatchText());
    m_stack->setCurrentIndex(empty ? 0 : 1);
}

QDialog* TransactionsPage::openStatementImport()
{
    return m_statementImport.show([this] {
        return PageRegistry::createSheet(SheetKind::StatementImport, SheetRequest{m_store, this});
    });
}

QWidget* TransactionsPage::buildImportExportButton()
{
    auto* button = new LedgerFileMenu(m_store, this);
    connect(button, &LedgerFileMenu::statementRequested, this, &TransactionsPage::openStatementImport);
    connect(button, &LedgerFileMenu::imported, m_actions,
            [this](const QString& summary) { m_actions->setImportSummary(summary); });
    return button;
}

void TransactionsPage::showRowMenu(const QPoint& pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    const Transaction* tx = index.isValid() ? m_model->transactionAt(index.row()) : nullptr;
    if (!tx)
        return;
    QMenu* menu = m_actions->rowMenu(*tx);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void TransactionsPage::selectionCountChanged()
{
    m_bulkBar->setSelectedCount(int(m_selection->ids().size()));
}

void registerTransactionsPage()
{
    PageRegistry::registerPage(Section::Transactions, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new TransactionsPage(store, parent);
    });
    // Other pages (the dashboard, the calendar) present these two sheets.
    PageRegistry::registerSheet(SheetKind::TransactionEditor, [](const SheetRequest& request) -> QDialog* {
        return new TransactionEditorSheet(request.store, request.transaction, request.isNew, request.parent);
    });
    PageRegistry::registerSheet(SheetKind::QuickAdd, [](const SheetRequest& request) -> QDialog* {
        return new QuickAddSheet(request.store, request.speech, request.parent);
    });
}

} // namespace kv

#include "gui/transactions/TransactionsPage.h"

#include "gui/shell/Pages.h"

#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerActions.h"
#include "gui/transactions/LedgerFileMenu.h"
#include "gui/transactions/LedgerFilterBar.h"
#include "gui/transactions/LedgerImportBar.h"
#include "gui/transactions/LedgerListArea.h"
#include "gui/transactions/LedgerListView.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/LedgerSelection.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionRow.h"
#include "gui/transactions/UndoBanner.h"
#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/Theme.h"
#include "platform/speech/SpeechService.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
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
    frame->addFullWidth(m_rows, 1);

    m_barDelay = new QTimer(this);
    m_barDelay->setObjectName(QStringLiteral("bulkBarDelay"));
    m_barDelay->setSingleShot(true);
    connect(m_barDelay, &QTimer::timeout, this, [this] { m_bulkBar->setVisible(!m_selection->isEmpty()); });
    connect(m_selection, &LedgerSelection::changed, this, &TransactionsPage::selectionCountChanged);
    connect(m_model, &LedgerModel::rebuilt, this, [this] {
        refreshPickers();
        refreshSummary();
    });
    connect(&m_store, &AppStore::documentChanged, this, &TransactionsPage::refreshFromStore);
    connect(&m_store.navigation(), &Navigation::txDrilldownChanged, this, &TransactionsPage::applyDrilldown);

    // What follows the document, then the page's first state, written where a page chosen again
    // starts from too.
    refreshPickers();
    refreshActions();
    startAfresh();
}

void TransactionsPage::buildRows()
{
    m_rows = new LedgerListArea(m_model, m_delegate);
    m_list = m_rows->list();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    ContextMenuKeys::install(m_list);
    connect(m_list, &QListView::customContextMenuRequested, this, &TransactionsPage::showRowMenu);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { editRow(index.row()); });
    // Return on a row opens its editor too, as the menu's Edit does.
    a11y::editOnReturn(m_list, [this](const QModelIndex& index) { editRow(index.row()); });
}

TransactionsPage::~TransactionsPage() = default;

QString TransactionsPage::emptyLedgerText()
{
    return LedgerListArea::emptyLedgerText();
}

QString TransactionsPage::noMatchText()
{
    return LedgerListArea::noMatchText();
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
    // The import's busy state, the undo banner and the bulk bar, each across the whole width, so
    // the banner's text is never squeezed beside the bulk bar. Each takes room only while it
    // shows: the list's double click acts on the row its first click chose, also when that click
    // brought the bulk bar and moved the rows.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ledgerActionStrip"));
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new LedgerImportBar(m_store, strip));
    m_undoBanner = new UndoBanner(m_store, strip);
    layout->addWidget(m_undoBanner);
    m_bulkBar = new BulkBar(m_store, strip);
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

void TransactionsPage::startAfresh()
{
    // The page's first state, also when it is built: no sheet of this page open, every filter
    // neutral, nothing selected, the list at its top; then a drill-down asked for on the way here.
    // An import under way goes on (its busy state is the store's), as does the undo banner.
    for (QDialog* sheet : {static_cast<QDialog*>(m_editor.current()), static_cast<QDialog*>(m_quickAddSheet.current()),
                           m_statementImport.current()}) {
        if (sheet)
            sheet->reject();
    }
    m_selection->set({});
    m_list->selectionModel()->clearCurrentIndex();
    setFilter(LedgerFilter{});
    m_list->scrollToTop();
    applyDrilldown();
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
    return m_editor.show([&] {
        auto* sheet = new TransactionEditorSheet(m_store, tx, isNew, this);
        // The saved transaction's row is where the keyboard comes back to, and what is read then.
        connect(sheet, &QDialog::accepted, this, [this, sheet] { m_selection->makeCurrent(sheet->transaction().id); });
        return sheet;
    });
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
    refreshActions();
    // Deleted transactions leave the selection before the rows are rebuilt, so no count, bar or
    // bulk action ever refers to them.
    m_selection->follow(m_store.lastChange());
    m_model->refresh();
}

void TransactionsPage::refreshPickers()
{
    const LedgerVocabulary& vocabulary = m_model->vocabulary();
    m_filterBar->refreshPickers(vocabulary.categories(m_store.data()), vocabulary.tags(), filter());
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
    // While the rows are worked out the net of the last ones stays.
    if (m_model->hasRows())
        m_filterBar->setNet(m_model->filteredNet());
    m_rows->refresh(m_store.data().transactions.isEmpty());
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
    m_fileMenu = button;
    return button;
}

void TransactionsPage::showRowMenu(const QPoint& pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    const Transaction* tx = index.isValid() ? m_model->transactionAt(index.row()) : nullptr;
    if (!tx)
        return;
    QMenu* menu = m_actions->rowMenu(*tx, m_model->storedPositionAt(index.row()));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void TransactionsPage::selectionCountChanged()
{
    const int count = int(m_selection->ids().size());
    m_bulkBar->setSelectedCount(count);
    if (count == 0) {
        m_barDelay->stop();
    } else if (!m_bulkBar->isVisibleTo(this) && m_list->isPressing()) {
        // The click that selected may be the first of a double click: the bar, which moves the
        // rows down, comes once a second click could no longer follow, so that click lands on the
        // row the first one chose.
        m_barDelay->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    m_bulkBar->setVisible(count > 0 && !m_barDelay->isActive());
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

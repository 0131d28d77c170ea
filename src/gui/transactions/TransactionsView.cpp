/*
 * Builds the transactions page: a title row with import/export, AI categorize, quick add and add
 * buttons, then the filter bar, undo banner, bulk bar and a stack that shows either an empty hint
 * or the ledger list. The filter lives in the LedgerModel, and the widgets only mirror it:
 * syncFilterWidgets writes it into them with m_syncingWidgets set, so the index and text signals
 * this fires do not feed back through onFilterWidgetChanged. The selection is held as a set of
 * transaction ids rather than rows. While the model resets or updates, m_restoringSelection mutes
 * the view's selection signal, and on rebuilt the ids are mapped back to rows. A store data change
 * refreshes the pickers and actions before the model, and a drill-down request from the store
 * replaces the filter and is then cleared.
 */
#include "transactions/TransactionsView.h"

#include "finance/Money.h"
#include "speech/SpeechService.h"
#include "store/AppStore.h"
#include "transactions/BulkBar.h"
#include "transactions/LedgerModel.h"
#include "transactions/PeriodChip.h"
#include "transactions/QuickAddSheet.h"
#include "transactions/TransactionEditor.h"
#include "transactions/TransactionRow.h"
#include "transactions/UndoBanner.h"
#include "widgets/EmptyHint.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Builds a filter combo whose title serves as both tooltip and accessible name. The width cap,
// together with a minimum contents length of 4 under AdjustToMinimumContentsLengthWithIcon, keeps
// a long entry from widening the bar.
QComboBox* makePicker(const QString& name, const QString& title, int maxWidth, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setToolTip(title);
    box->setAccessibleName(title);
    box->setMaximumWidth(maxWidth);
    box->setMinimumContentsLength(4);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// findData returns -1 for a value not among the entries, so the box then shows no entry;
// onFilterWidgetChanged reads index -1 as keeping the filter's current value.
void selectData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

TransactionsView::TransactionsView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_speech(new SpeechService(this))
    , m_model(new LedgerModel(store, this))
    , m_delegate(new TransactionRowDelegate(store, this))
{
    setObjectName(QStringLiteral("transactionsView"));
    setWindowTitle(QStringLiteral("Transactions"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The page's title with its actions, where the window's toolbar would carry them.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 12, 12, 0);
    titleRow->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Transactions"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::font(Theme::TextStyle::Title));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(buildImportExportButton());
    // Creates m_aiCategorize, so it must run before the button is added to the row.
    buildAICategorizeButton();
    titleRow->addWidget(m_aiCategorize);
    m_quickAdd = new QPushButton(icons::icon(QStringLiteral("sparkles")), QuickAddSheet::title(), this);
    m_quickAdd->setObjectName(QStringLiteral("quickAddButton"));
    m_quickAdd->setToolTip(quickAddHelp());
    connect(m_quickAdd, &QPushButton::clicked, this, [this] { openQuickAdd(); });
    titleRow->addWidget(m_quickAdd);
    m_add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("addTransactionButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { openNewTransaction(); });
    titleRow->addWidget(m_add);
    column->addLayout(titleRow);

    column->addWidget(buildFilterBar());
    m_undoBanner = new UndoBanner(store, this);
    column->addWidget(m_undoBanner);
    m_bulkBar = new BulkBar(store, this);
    column->addWidget(m_bulkBar);
    // The bulk bar only emits requests; the page acts on its own id set.
    connect(m_bulkBar, &BulkBar::recategorizeRequested, this, &TransactionsView::recategorizeSelection);
    connect(m_bulkBar, &BulkBar::deleteRequested, this, &TransactionsView::deleteSelection);
    connect(m_bulkBar, &BulkBar::clearRequested, this, &TransactionsView::clearSelection);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("ledgerDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    column->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("ledgerStack"));
    auto* emptyPage = new QWidget(m_stack);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    m_empty = new EmptyHint(emptyLedgerText(), emptyPage);
    m_empty->setObjectName(QStringLiteral("ledgerEmpty"));
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    m_stack->addWidget(emptyPage);

    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("ledgerList"));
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
    column->addWidget(m_stack, 1);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, &TransactionsView::showRowMenu);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { editRow(index.row()); });
    // Only selection changes made by the user reach the id set; changes made while restoring are
    // ignored by the handler.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TransactionsView::onViewSelectionChanged);
    // Set before rows disappear or move, so that any selection changes the view reports meanwhile
    // are not taken as the user's, and ids of rows leaving the view stay selected.
    connect(m_model, &LedgerModel::modelAboutToBeReset, this, [this] { m_restoringSelection = true; });
    connect(m_model, &LedgerModel::aboutToUpdate, this, [this] { m_restoringSelection = true; });
    // After a rebuild, the rows whose ids are still in the set are selected again; this also
    // clears the flag, and then the net and empty state follow the new rows.
    connect(m_model, &LedgerModel::rebuilt, this, [this] {
        restoreSelection();
        refreshSummary();
    });
    connect(&m_store, &AppStore::dataChanged, this, &TransactionsView::refreshFromStore);
    connect(&m_store, &AppStore::txDrilldownChanged, this, &TransactionsView::applyDrilldown);
    connect(&m_store, &AppStore::categorizingBusyChanged, this, &TransactionsView::refreshActions);

    // The pickers are filled before syncFilterWidgets so it can find the filter's values; a
    // drill-down already pending in the store is applied last.
    refreshPickers();
    syncFilterWidgets();
    refreshSummary();
    refreshActions();
    applyDrilldown();
}

TransactionsView::~TransactionsView() = default;

QString TransactionsView::emptyLedgerText()
{
    return QStringLiteral("No transactions yet.\nClick + to add one, \u2728 for AI Quick Add, or import a statement.");
}

QString TransactionsView::noMatchText()
{
    return QStringLiteral("No transactions match the current filters.");
}

QWidget* TransactionsView::buildFilterBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ledgerFilterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("ledgerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search payee, note, category, tag\u2026"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(240);
    m_search->setMinimumWidth(150);
    row->addWidget(m_search, 2);

    m_category = makePicker(QStringLiteral("categoryFilter"), QStringLiteral("Category"), 160, bar);
    m_wallet = makePicker(QStringLiteral("walletFilter"), QStringLiteral("Wallet"), 150, bar);
    m_tag = makePicker(QStringLiteral("tagFilter"), QStringLiteral("Tag"), 130, bar);
    m_type = makePicker(QStringLiteral("typeFilter"), QStringLiteral("Type"), 110, bar);
    // Each type entry carries its own text as data, so the filter's type is compared against these
    // strings, with ledger::allText() as the entry that filters nothing.
    for (const QString& type :
         {ledger::allText(), QStringLiteral("Expense"), QStringLiteral("Income"), QStringLiteral("Transfer")})
        m_type->addItem(type, type);
    for (QComboBox* box : {m_category, m_wallet, m_tag, m_type}) {
        row->addWidget(box, 1);
        // clear() and addItem also change the index during refreshPickers, and the
        // m_syncingWidgets guard drops those changes.
        connect(box, &QComboBox::currentIndexChanged, this, &TransactionsView::onFilterWidgetChanged);
    }
    connect(m_search, &QLineEdit::textChanged, this, &TransactionsView::onFilterWidgetChanged);

    m_chip = new PeriodChip(bar);
    m_chip->setObjectName(QStringLiteral("periodChip"));
    // Stays hidden until the filter carries a period label; clicking it drops the period and keeps
    // the other filters.
    m_chip->hide();
    connect(m_chip, &PeriodChip::clicked, this, &TransactionsView::clearPeriod);
    row->addWidget(m_chip);

    // Extra room goes to the controls up to their widths first, then here.
    row->addStretch(0);
    m_net = new QLabel(bar);
    m_net->setObjectName(QStringLiteral("netLabel"));
    m_net->setTextFormat(Qt::PlainText);
    m_net->setFont(Theme::font(14, QFont::DemiBold));
    m_net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_net);
    return bar;
}

const LedgerFilter& TransactionsView::filter() const
{
    return m_model->filter();
}

void TransactionsView::setFilter(const LedgerFilter& filter)
{
    // The model is updated first, because syncFilterWidgets and refreshSummary both read from it.
    m_model->setFilter(filter);
    syncFilterWidgets();
    refreshSummary();
}

void TransactionsView::clearPeriod()
{
    // Start, end and label are reset together, so the chip never names a period the filter no
    // longer has.
    LedgerFilter f = filter();
    f.start.reset();
    f.end.reset();
    f.periodLabel.reset();
    setFilter(f);
}

void TransactionsView::setSelection(const QSet<QUuid>& ids)
{
    // Ids absent from the current rows stay in the set and are not shown; they appear once a
    // filter change brings their rows back.
    m_selection = ids;
    restoreSelection();
    selectionCountChanged();
}

void TransactionsView::applyDrilldown()
{
    const std::optional<TxDrilldown> request = m_store.txDrilldown();
    if (!request)
        return;
    LedgerFilter f;
    f.type = request->type;
    f.start = request->start;
    f.end = request->end;
    f.periodLabel = request->label;
    // Category, wallet, tag and search go back to neutral: LedgerFilter's defaults.
    setFilter(f);
    // The request is consumed, so a second call with nothing pending returns at the check above.
    m_store.setTxDrilldown(std::nullopt);
}

TransactionEditor* TransactionsView::openEditor(const Transaction& tx, bool isNew)
{
    // While an editor is open it is only brought forward and returned, and the tx and isNew of
    // this call are ignored.
    if (m_editor) {
        m_editor->raise();
        m_editor->activateWindow();
        return m_editor;
    }
    auto* editor = new TransactionEditor(m_store, tx, isNew, this);
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose frees it on
    // close, so the returned pointer is only valid until then.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    editor->open();
    return editor;
}

QString TransactionsView::quickAddHelp()
{
    return QStringLiteral("Describe a transaction in plain English (or dictate it) and AI fills in the details");
}

QuickAddSheet* TransactionsView::openQuickAdd()
{
    if (m_quickAddSheet) {
        m_quickAddSheet->raise();
        m_quickAddSheet->activateWindow();
        return m_quickAddSheet;
    }
    // Each presentation starts afresh: empty sentence, no preview, no error.
    auto* sheet = new QuickAddSheet(m_store, m_speech, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_quickAddSheet = sheet;
    sheet->open();
    return sheet;
}

QuickAddSheet* TransactionsView::currentQuickAdd() const
{
    return m_quickAddSheet;
}

TransactionEditor* TransactionsView::openNewTransaction()
{
    return openEditor(TransactionEditor::newTransaction(m_store), true);
}

void TransactionsView::editRow(int row)
{
    // transactionAt gives null for a row with no transaction, and then nothing opens.
    if (const Transaction* tx = m_model->transactionAt(row))
        openEditor(*tx, false);
}

QString TransactionsView::netText() const
{
    return m_net->text();
}

bool TransactionsView::netIsPositive() const
{
    // A net of exactly zero counts as positive, matching the colour chosen in refreshSummary.
    return m_model->filteredNet() >= 0;
}

bool TransactionsView::showsEmptyState() const
{
    // Index 0 is the empty page, because it was added to the stack before the list.
    return m_stack->currentIndex() == 0;
}

QString TransactionsView::emptyText() const
{
    return m_empty->text();
}

void TransactionsView::refreshFromStore()
{
    // The pickers are refilled before the model refresh, so the rebuilt signal that refreshes the
    // summary finds the widgets already current.
    refreshPickers();
    refreshActions();
    m_model->refresh();
}

void TransactionsView::refreshActions()
{
    // Quick add needs any AI key; categorizing also requires that no run is already busy.
    m_quickAdd->setEnabled(m_store.anyAIKey());
    const bool busy = m_store.categorizingBusy();
    m_aiCategorize->setEnabled(!busy && m_store.anyAIKey());
    // While busy the label gives way to a small progress indicator.
    m_aiCategorize->setText(busy ? QString() : QStringLiteral("AI Categorize"));
    m_aiCategorize->setIcon(busy ? QIcon() : icons::icon(QStringLiteral("wand.and.stars")));
    m_aiBusy->setVisible(busy);
}

void TransactionsView::refreshPickers()
{
    const AppData& data = m_store.data();
    // Suppresses the index changes from clear() and addItem below, which would otherwise be
    // written back into the filter as though the user had chosen them.
    m_syncingWidgets = true;

    m_category->clear();
    for (const QString& name : ledger::allCategories(data))
        m_category->addItem(name, name);

    const QList<Account> wallets = m_store.activeAccounts();
    m_wallet->clear();
    // The empty-string data means no wallet filter; onFilterWidgetChanged maps it to std::nullopt.
    m_wallet->addItem(QStringLiteral("All wallets"), QString());
    for (const Account& account : wallets)
        m_wallet->addItem(account.name, account.id.toString());
    m_wallet->setVisible(!wallets.isEmpty());

    const QStringList tags = ledger::allTags(data);
    m_tag->clear();
    for (const QString& tag : tags)
        m_tag->addItem(tag == ledger::allText() ? QStringLiteral("All tags") : QStringLiteral("#") + tag, tag);
    m_tag->setVisible(tags.size() >= 2);

    m_syncingWidgets = false;
    // Reselects the filter's values in the refilled pickers; a value that is no longer listed
    // leaves that picker showing no entry.
    syncFilterWidgets();
}

void TransactionsView::syncFilterWidgets()
{
    const LedgerFilter& f = filter();
    m_syncingWidgets = true;
    // setText would also move the cursor and clear the undo history, so equal text is left alone
    // and a search being typed is not disturbed.
    if (m_search->text() != f.search)
        m_search->setText(f.search);
    selectData(m_category, f.category);
    // A set account is matched by its string form, the same data the wallet entries carry; no
    // account selects the empty "All wallets" entry.
    selectData(m_wallet, f.account ? f.account->toString() : QString());
    selectData(m_tag, f.tag);
    selectData(m_type, f.type);
    m_chip->setVisible(f.periodLabel.has_value());
    if (f.periodLabel)
        m_chip->setLabel(*f.periodLabel);
    m_syncingWidgets = false;
}

void TransactionsView::onFilterWidgetChanged()
{
    if (m_syncingWidgets)
        return;
    LedgerFilter f = filter();
    f.search = m_search->text();
    // A picker showing no entry (its value vanished from the list) keeps the filter it had.
    if (m_category->currentIndex() >= 0)
        f.category = m_category->currentData().toString();
    if (m_wallet->currentIndex() >= 0) {
        const QString id = m_wallet->currentData().toString();
        // An empty id clears the account filter; otherwise the string is parsed back into the
        // wallet's QUuid.
        f.account = id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id));
    }
    if (m_tag->currentIndex() >= 0)
        f.tag = m_tag->currentData().toString();
    if (m_type->currentIndex() >= 0)
        f.type = m_type->currentData().toString();
    m_model->setFilter(f);
}

void TransactionsView::refreshSummary()
{
    const AppData& data = m_store.data();
    const double net = m_model->filteredNet();
    // The net is formatted with the data's base currency symbol and coloured positive for zero or
    // more, negative below.
    m_net->setText(QStringLiteral("Net: ") + money::format(net, money::baseSymbol(data)));
    QPalette pal = m_net->palette();
    pal.setColor(QPalette::WindowText, net >= 0 ? Theme::positive() : Theme::negative());
    m_net->setPalette(pal);

    const bool empty = m_model->filteredCount() == 0;
    // With 50 transactions that all fail the filters, the hint reads noMatchText(); with none
    // stored at all, it reads emptyLedgerText().
    m_empty->setText(data.transactions.isEmpty() ? emptyLedgerText() : noMatchText());
    m_stack->setCurrentIndex(empty ? 0 : 1);
}

void TransactionsView::restoreSelection()
{
    // Keeps the select() below from rewriting m_selection through onViewSelectionChanged.
    m_restoringSelection = true;
    QItemSelection shown;
    if (!m_selection.isEmpty()) {
        // A linear pass over the rows, checking each id in the set: with the set {a, c} and rows
        // a, b, c, rows 0 and 2 are selected.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const Transaction* tx = m_model->transactionAt(row);
            if (tx && m_selection.contains(tx->id)) {
                const QModelIndex index = m_model->index(row);
                shown.select(index, index);
            }
        }
    }
    // ClearAndSelect replaces whatever the view had selected; an empty set therefore clears the
    // view.
    m_list->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    // Also clears the flag set by the model's reset and update signals.
    m_restoringSelection = false;
}

void TransactionsView::onViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_restoringSelection)
        return;
    // Only ids of rows the view reports are removed or added, so selected transactions hidden by
    // the filter stay in the set through these gestures.
    for (const QModelIndex& index : deselected.indexes()) {
        if (const Transaction* tx = m_model->transactionAt(index.row()))
            m_selection.remove(tx->id);
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (const Transaction* tx = m_model->transactionAt(index.row()))
            m_selection.insert(tx->id);
    }
    selectionCountChanged();
}

} // namespace kv

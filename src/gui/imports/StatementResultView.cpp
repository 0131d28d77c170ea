/*
 * Lays out the review of a statement that has been read. A summary box holds the detected bank,
 * the wallet picker, the counts line and the duplicates toggle, above a table of StatementRowModel
 * rows that StatementRowDelegate paints and edits. setResult fills the box and hands the rows to
 * the model. The model's countsChanged refreshes the counts line and is passed on as this view's
 * own countsChanged. The picker stores each wallet's id as text, and an empty string means no
 * wallet.
 */
#include "gui/imports/StatementResultView.h"

#include "core/finance/Balances.h"
#include "core/store/AppStore.h"
#include "gui/imports/StatementRowDelegate.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kRowHeight = 30;
constexpr int kSignWidth = 22;
constexpr int kAmountWidth = 90;
constexpr int kCurrencyWidth = 40;
constexpr int kCheckWidth = 28;
constexpr int kDupWidth = 40;

} // namespace

StatementResultView::StatementResultView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(new StatementRowModel(store, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("statementSummaryBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(Theme::margins(Theme::Spacing::S));
    form->setVerticalSpacing(Theme::spacing(Theme::Spacing::XS));
    m_bank = Labels::body(QString(), box);
    m_bank->setObjectName(QStringLiteral("detectedBank"));
    form->addRow(Labels::body(QStringLiteral("Detected bank"), box), m_bank);
    m_wallet = new QComboBox(box);
    m_wallet->setObjectName(QStringLiteral("importWalletPicker"));
    m_wallet->setAccessibleDescription(QStringLiteral("Import into wallet"));
    m_wallet->setToolTip(QStringLiteral("Import into wallet"));
    form->addRow(QStringLiteral("Import into wallet"), m_wallet);
    m_counts = Labels::caption(QString(), box);
    m_counts->setObjectName(QStringLiteral("statementCounts"));
    // Screen readers can announce changes to the counts line; setResult triggers that announcement
    // explicitly.
    a11y::presentAsNotification(m_counts);
    m_counts->setWordWrap(true);
    form->addRow(m_counts);
    m_skip = new QCheckBox(QStringLiteral("Skip likely duplicates"), box);
    m_skip->setObjectName(QStringLiteral("skipDuplicatesToggle"));
    // Duplicates are skipped by default, and the sheet reads this state through skipDuplicates()
    // when it builds rows after a read.
    m_skip->setChecked(true);
    form->addRow(m_skip);
    layout->addWidget(box);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("statementRows"));
    m_table->setAccessibleName(QStringLiteral("Transactions found"));
    m_table->setModel(m_model);
    // The delegate is parented to the table, so it is deleted together with the table.
    m_table->setItemDelegate(new StatementRowDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // There is no selection because cells are edited in place and the sign cell acts on a plain
    // click.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // An editor opens when a cell becomes current, on a click of the current cell, on a double
    // click or on the edit key. This means moving the current cell with the keyboard also opens
    // its editor.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Fixed row heights and column widths: nothing is measured over all rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Every column except the payee has a fixed width, and the payee stretches to take the rest of
    // the row.
    header->resizeSection(StatementRowModel::Include, kCheckWidth);
    header->resizeSection(StatementRowModel::Sign, kSignWidth);
    header->setSectionResizeMode(StatementRowModel::Payee, QHeaderView::Stretch);
    header->resizeSection(StatementRowModel::Day, 80);
    header->resizeSection(StatementRowModel::Category, 130);
    header->resizeSection(StatementRowModel::Dup, kDupWidth);
    header->resizeSection(StatementRowModel::Amount, kAmountWidth);
    header->resizeSection(StatementRowModel::Currency, kCurrencyWidth);
    layout->addWidget(m_table, 1);

    // The sign column has no editor; a click on it flips that row's sign instead.
    connect(m_table, &QTableView::clicked, this, &StatementResultView::onClicked);
    connect(m_model, &StatementRowModel::countsChanged, this, &StatementResultView::refreshCounts);
    // Only a change of the value moves the ticks, never the first showing.
    connect(m_skip, &QCheckBox::toggled, m_model, &StatementRowModel::setSkipDuplicates);
    refreshCounts();
}

void StatementResultView::setResult(const QString& bankGuess, QList<importpipeline::ImportRow> rows,
                                    const std::optional<QUuid>& chosenAccount)
{
    // An empty bank guess shows an em dash rather than a blank label.
    m_bank->setText(bankGuess.isEmpty() ? QStringLiteral("\u2014") : bankGuess);
    m_wallet->clear();
    // This first entry carries an empty id, which chosenAccount reads back as no wallet.
    m_wallet->addItem(QStringLiteral("None (unassigned)"), QString());
    // The list is rebuilt on every result from the store's active wallets, so it reflects the
    // wallets as they are at this read.
    for (const Account& account : Balances::activeAccounts(m_store.data()))
        m_wallet->addItem(account.name, account.id.toString());
    // The picker is set before the rows reach the model.
    setChosenAccount(chosenAccount);
    m_model->setRows(std::move(rows));
    // The counts of a statement just read are read out; a row ticked later changes them quietly.
    a11y::announce(m_counts);
}

void StatementResultView::clearRows()
{
    m_model->setRows({});
}

std::optional<QUuid> StatementResultView::chosenAccount() const
{
    const QString id = m_wallet->currentData().toString();
    if (id.isEmpty())
        return std::nullopt;
    // An id that does not parse gives a null QUuid from fromString, not an empty optional.
    return QUuid::fromString(id);
}

void StatementResultView::setChosenAccount(const std::optional<QUuid>& id)
{
    // A wallet that is not in the list makes findData return -1, which qMax turns into 0, the
    // unassigned entry. Passing no id also picks 0.
    const int index = id ? m_wallet->findData(id->toString()) : 0;
    m_wallet->setCurrentIndex(qMax(0, index));
}

bool StatementResultView::skipDuplicates() const
{
    return m_skip->isChecked();
}

void StatementResultView::setSkipDuplicates(bool skip)
{
    m_skip->setChecked(skip);
}

void StatementResultView::refreshCounts()
{
    // countsLine builds the summary text from the current rows, and the signal lets the sheet
    // update its Import button.
    m_counts->setText(importpipeline::countsLine(m_model->rows()));
    emit countsChanged();
}

void StatementResultView::onClicked(const QModelIndex& index)
{
    // Only the sign column reacts to a plain click here; the other columns edit through the
    // delegate.
    if (index.column() == StatementRowModel::Sign)
        m_model->flipSign(index.row());
}

} // namespace kv

/*
 * Holds the statement's import rows as a flat table and answers every view role (display, edit,
 * tooltip, accessibility, alignment, font, colour) column by column. Edits made through setData,
 * flipSign and setSkipDuplicates change the rows in place. Each of them then emits dataChanged for
 * the cells it touched and countsChanged so listeners can recount. A row's tick shows as checked
 * only while its include flag is set and its amount passes isImportableAmount. A row that fails
 * either test is drawn faded. The store is used for the category lists and for the sign flip.
 */
#include "gui/imports/StatementRowModel.h"

#include "core/finance/LedgerText.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "gui/widgets/Theme.h"

#include <QLocale>

namespace kv {

using importpipeline::ImportRow;
using importpipeline::isImportableAmount;

namespace {

// Alpha given to every cell's text colour when the row is unticked or its amount cannot be
// imported; a ticked, importable row keeps alpha 1.0.
constexpr qreal kExcludedOpacity = 0.4;

QString amountText(double amount)
{
    // Two decimals with the default locale's separators, e.g. 1234.5 becomes "1,234.50" under an
    // English locale.
    return QLocale().toString(amount, 'f', 2);
}

} // namespace

// The store is held by reference, so it must outlive the model.
StatementRowModel::StatementRowModel(const AppStore& store, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
}

void StatementRowModel::setRows(QList<ImportRow> rows)
{
    // A full reset, because the whole list is replaced and views must drop any per-index state.
    // countsChanged follows endResetModel so listeners read the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countsChanged();
}

void StatementRowModel::setSkipDuplicates(bool skip)
{
    // Only rows flagged isDup change. With skip=true and rows [dup, plain, dup], both dups are
    // unticked and the plain row keeps its tick.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].isDup)
            m_rows[r].include = !skip;
    }
    // With no rows, index(-1, …) would be invalid, so dataChanged is skipped; countsChanged still
    // fires.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
    emit countsChanged();
}

void StatementRowModel::flipSign(int row)
{
    // Out-of-range rows are ignored.
    if (row < 0 || row >= m_rows.size())
        return;
    // The type change is done by importpipeline::flipType on the row's transaction. The whole row
    // is then refreshed because the sign text and its colour depend on the type.
    importpipeline::flipType(m_store.data(), m_rows[row].tx);
    rowChanged(row);
}

QStringList StatementRowModel::categoriesFor(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // Any type other than Expense gets the income list.
    return m_rows[row].tx.type == TxType::Expense ? m_store.rules().expenseCategories()
                                                  : m_store.rules().incomeCategories();
}

// Static; data returns the same text for the Sign column's ToolTipRole.
QString StatementRowModel::tooltipForSign()
{
    return QStringLiteral("Tap to switch income / expense");
}

int StatementRowModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatementRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatementRowModel::data(const QModelIndex& index, int role) const
{
    // Only the upper bound is checked, since a valid index never has a negative row.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ImportRow& row = m_rows[index.row()];
    const Transaction& tx = row.tx;
    // Computed once per call; it drives the tick, the faded colour and the red amount.
    const bool importable = isImportableAmount(tx.amount);
    const bool expense = tx.type == TxType::Expense;

    // Handled before the column switch so every column gets a colour, including columns with no
    // other roles.
    if (role == Qt::ForegroundRole) {
        QColor color = Theme::label();
        if (index.column() == Sign)
            color = expense ? Theme::secondaryLabel() : Theme::positive();
        else if (index.column() == Day || index.column() == Currency)
            color = Theme::secondaryLabel();
        else if (index.column() == Dup)
            color = Theme::orange();
        else if (index.column() == Amount && !importable)
            color = Theme::red();
        // E.g. an unticked income row draws its sign in the positive colour at alpha 0.4.
        return Theme::withAlpha(color, row.include && importable ? 1.0 : kExcludedOpacity);
    }

    switch (index.column()) {
    case Include:
        // A non-importable amount shows unticked even while include is still true, so the stored
        // flag and the shown tick can differ.
        if (role == Qt::CheckStateRole)
            return row.include && importable ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return importable ? QStringLiteral("Import this row")
                              : QStringLiteral("Enter an amount above 0 to import this row");
        break;
    case Sign:
        if (role == Qt::DisplayRole)
            return ledger::amountSign(tx.type);
        if (role == Qt::ToolTipRole)
            return tooltipForSign();
        if (role == Qt::AccessibleTextRole)
            return expense ? QStringLiteral("Expense") : QStringLiteral("Income");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::FontRole)
            return Theme::font(Theme::TextStyle::Headline);
        break;
    case Payee:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return tx.payee;
        if (role == Qt::AccessibleTextRole)
            return tx.payee.isEmpty() ? QStringLiteral("Payee") : tx.payee;
        break;
    case Day:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tx.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
        if (role == Qt::FontRole)
            return Theme::font(Theme::TextStyle::Caption2);
        break;
    case Category:
        // Display shows the labelled form, while EditRole gives the raw category string for the
        // editor to match against categoriesFor.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return Categories::labelled(tx.category);
        if (role == Qt::EditRole)
            return tx.category;
        if (role == Qt::FontRole)
            return Theme::font(Theme::TextStyle::Caption2);
        break;
    case Dup:
        // Only flagged rows show the tag; other rows return an invalid variant for display.
        if (role == Qt::DisplayRole && row.isDup)
            return QStringLiteral("dup");
        if (role == Qt::AccessibleTextRole)
            return row.isDup ? QStringLiteral("Likely duplicate") : QString();
        if (role == Qt::FontRole)
            return Theme::font(Theme::TextStyle::Caption2);
        break;
    case Amount:
        // A non-finite amount shows blank rather than a "nan" or "inf" text, and its EditRole
        // gives 0.0 so the editor starts from a number.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return std::isfinite(tx.amount) ? amountText(tx.amount) : QString();
        if (role == Qt::EditRole)
            return std::isfinite(tx.amount) ? tx.amount : 0.0;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Currency:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tx.currency;
        if (role == Qt::FontRole)
            return Theme::font(Theme::TextStyle::Caption2);
        break;
    default:
        break;
    }
    // Unhandled roles return an invalid QVariant, so the view falls back to its defaults.
    return {};
}

bool StatementRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    ImportRow& row = m_rows[index.row()];
    switch (index.column()) {
    case Include:
        // Ticking is refused for a non-importable amount, matching flags, which withholds
        // ItemIsUserCheckable in that case.
        if (role != Qt::CheckStateRole || !isImportableAmount(row.tx.amount))
            return false;
        // Only Qt::Checked counts as included; PartiallyChecked reads as unticked.
        row.include = value.toInt() == Qt::Checked;
        break;
    case Payee:
        if (role != Qt::EditRole)
            return false;
        row.tx.payee = value.toString();
        break;
    case Category:
        // An empty category is rejected, so a row always keeps the one it had.
        if (role != Qt::EditRole || value.toString().isEmpty())
            return false;
        row.tx.category = value.toString();
        break;
    case Amount: {
        if (role != Qt::EditRole)
            return false;
        bool ok = false;
        // Text such as "abc" gives ok=false here.
        const double amount = value.toDouble(&ok);
        // Text that is not a finite number leaves the amount as it was.
        if (!ok || !std::isfinite(amount))
            return false;
        row.tx.amount = amount;
        break;
    }
    default:
        return false;
    }
    // Each accepted edit refreshes the whole row. An amount change, for example, alters the tick
    // and the opacity of every cell.
    rowChanged(index.row());
    return true;
}

Qt::ItemFlags StatementRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case Include:
        // Checkable only for importable amounts, so the view offers no toggle for a row that
        // cannot be imported.
        if (isImportableAmount(m_rows[index.row()].tx.amount))
            f |= Qt::ItemIsUserCheckable;
        break;
    case Payee:
    case Category:
    case Amount:
        f |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return f;
}

QVariant StatementRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // In Column order; the Dup column has no name.
    static const QStringList names{QStringLiteral("Import"), QStringLiteral("Sign"),     QStringLiteral("Payee"),
                                   QStringLiteral("Date"),   QStringLiteral("Category"), QString(),
                                   QStringLiteral("Amount"), QStringLiteral("Currency")};
    // These four headers show no text, but AccessibleTextRole still returns their names (Dup's
    // stays empty). names.value gives an empty string for a section past the end.
    if (role == Qt::DisplayRole && (section == Include || section == Sign || section == Dup || section == Currency))
        return QString();
    return names.value(section);
}

void StatementRowModel::rowChanged(int row)
{
    // Spans every column, because most cells' colour depends on the tick and the amount.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit countsChanged();
}

} // namespace kv

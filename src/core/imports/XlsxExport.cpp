/*
 * Builds the four-sheet workbook export from the app's data and writes it through XLSX::write.
 * Each sheet builder makes a header row, then one row per record. Amounts, prices and limits
 * become number cells, and everything else becomes text cells, with dates formatted through
 * CSV::exportDate.
 */
#include "core/imports/XlsxExport.h"

#include "core/imports/CsvTransactions.h"

#include <algorithm>

namespace kv::XLSX {
namespace {

Cell text(const QString& value)
{
    return Cell::text(value);
}

QList<Cell> header(std::initializer_list<const char*> titles)
{
    QList<Cell> row;
    for (const char* t : titles)
        row.append(Cell::text(QString::fromUtf8(t)));
    return row;
}

Sheet transactionsSheet(const TransactionList& transactions)
{
    // Only pointers are sorted, so the transactions are neither copied nor reordered in the data.
    QList<const Transaction*> sorted;
    sorted.reserve(transactions.size());
    for (const Transaction& tx : transactions)
        sorted.append(&tx);
    // A stable sort on a "later date first" comparison keeps transactions of the same date in
    // their stored order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Transaction* a, const Transaction* b) { return a->date > b->date; });

    Sheet sheet{QStringLiteral("Transactions"), {}};
    // One extra slot for the header row.
    sheet.rows.reserve(sorted.size() + 1);
    sheet.rows.append(header({"Date", "Payee", "Category", "Amount", "Type", "Note"}));
    for (const Transaction* tx : sorted) {
        // The amount is written as a number cell so a spreadsheet can sum it; the type is written
        // as its text name.
        sheet.rows.append({text(CSV::exportDate(tx->date)), text(tx->payee), text(tx->category),
                           Cell::number(tx->amount), text(toString(tx->type)), text(tx->note)});
    }
    return sheet;
}

Sheet budgetsSheet(const QList<Budget>& budgets)
{
    Sheet sheet{QStringLiteral("Budgets"), {}};
    sheet.rows.append(header({"Category", "Monthly Limit"}));
    for (const Budget& b : budgets)
        sheet.rows.append({text(b.category), Cell::number(b.monthlyLimit)});
    return sheet;
}

Sheet wishlistSheet(const QList<WishlistItem>& items)
{
    Sheet sheet{QStringLiteral("Wishlist"), {}};
    sheet.rows.append(header({"Name", "Price", "Saved", "Priority", "Target Date", "URL", "Note"}));
    for (const WishlistItem& w : items) {
        // A wishlist item without a target date gets an empty text cell, which keeps every row
        // seven cells wide under its header.
        sheet.rows.append({text(w.name), Cell::number(w.price), Cell::number(w.saved), text(toString(w.priority)),
                           text(w.targetDate ? CSV::exportDate(*w.targetDate) : QString()), text(w.url), text(w.note)});
    }
    return sheet;
}

Sheet recurringSheet(const QList<RecurringRule>& rules)
{
    Sheet sheet{QStringLiteral("Recurring"), {}};
    sheet.rows.append(header({"Name", "Amount", "Type", "Category", "Frequency", "Next Date", "Enabled"}));
    for (const RecurringRule& r : rules) {
        // The enabled flag is written as Yes or No text rather than as a boolean cell.
        sheet.rows.append({text(r.name), Cell::number(r.amount), text(toString(r.type)), text(r.category),
                           text(toString(r.frequency)), text(CSV::exportDate(r.nextDate)),
                           text(r.enabled ? QStringLiteral("Yes") : QStringLiteral("No"))});
    }
    return sheet;
}

} // namespace

QList<Sheet> workbookSheets(const AppData& data)
{
    // The sheets come in this fixed order, which is the order they appear in the workbook.
    return {transactionsSheet(data.transactions), budgetsSheet(data.budgets), wishlistSheet(data.wishlist),
            recurringSheet(data.recurring)};
}

Status exportWorkbook(const AppData& data, const QString& path)
{
    // Calls write with no cancel check, so an export runs until it is finished or fails.
    return write(workbookSheets(data), path);
}

} // namespace kv::XLSX

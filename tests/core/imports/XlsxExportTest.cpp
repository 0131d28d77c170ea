/*
 * Checks how app data becomes a workbook. workbookSheets turns an AppData into four named sheets
 * of Cell rows, each led by a header row, without reordering the stored data. exportWorkbook
 * writes those sheets to a file, which the tests reopen with ZipReader for the raw sheet XML and
 * with readFirstSheet for a round trip. Dates become text of the local calendar day, which the
 * zone test pins through ScopedZone.
 */
#include "core/imports/XlsxExport.h"
#include "core/imports/ZipReader.h"

#include "Printers.h"
#include "ScopedZone.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using kv::XLSX::Cell;

// Builds a row of text cells from UTF-8 literals, the form every header row takes.
QList<Cell> texts(std::initializer_list<const char*> values)
{
    QList<Cell> row;
    for (const char* v : values)
        row.append(Cell::text(QString::fromUtf8(v)));
    return row;
}

// Defaults to noon UTC, so an offset of a few hours leaves the printed calendar day unchanged.
QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

TEST(WorkbookExport, EmptyDataGivesFourHeaderOnlySheets)
{
    // Even with nothing stored, each sheet keeps its header row, and the sheets come in this fixed
    // order.
    const auto sheets = kv::XLSX::workbookSheets(kv::AppData{});
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].name, "Transactions");
    EXPECT_EQ(sheets[1].name, "Budgets");
    EXPECT_EQ(sheets[2].name, "Wishlist");
    EXPECT_EQ(sheets[3].name, "Recurring");
    EXPECT_EQ(sheets[0].rows, (QList<QList<Cell>>{texts({"Date", "Payee", "Category", "Amount", "Type", "Note"})}));
    EXPECT_EQ(sheets[1].rows, (QList<QList<Cell>>{texts({"Category", "Monthly Limit"})}));
    EXPECT_EQ(sheets[2].rows,
              (QList<QList<Cell>>{texts({"Name", "Price", "Saved", "Priority", "Target Date", "URL", "Note"})}));
    EXPECT_EQ(sheets[3].rows,
              (QList<QList<Cell>>{texts({"Name", "Amount", "Type", "Category", "Frequency", "Next Date", "Enabled"})}));
}

TEST(WorkbookExport, RowsOfEachSheet)
{
    kv::AppData data;
    auto addTx = [&](const char* payee, QDateTime date, double amount, kv::TxType type) {
        kv::Transaction tx;
        tx.payee = payee;
        tx.date = date;
        tx.amount = amount;
        tx.type = type;
        tx.category = "Dining";
        tx.note = "n";
        data.transactions.append(tx);
    };
    // These are added out of date order. Under the header the sheet lists them newest first: 3
    // March, then the two of 2 March, then 1 March.
    addTx("march1", at(2024, 3, 1), 1, kv::TxType::Expense);
    addTx("march3", at(2024, 3, 3), 12, kv::TxType::Transfer);
    addTx("same-a", at(2024, 3, 2), 2, kv::TxType::Income);
    addTx("same-b", at(2024, 3, 2), 3, kv::TxType::Expense);

    kv::Budget budget;
    budget.category = "Groceries";
    // The subcategory never appears, because a budget row holds only category and limit.
    budget.subcategory = "Fruit";
    budget.monthlyLimit = 400;
    data.budgets.append(budget);

    kv::WishlistItem wish;
    wish.name = "Bike";
    wish.price = 500;
    wish.saved = 120.5;
    wish.priority = kv::WishPriority::Dream;
    wish.url = "https://example.com";
    wish.note = "red";
    data.wishlist.append(wish);
    // The second wish keeps Bike's other fields and adds a target date, printed as 2024-12-24.
    // Bike's unset date prints as empty text.
    wish.name = "Lamp";
    wish.targetDate = at(2024, 12, 24, 0);
    data.wishlist.append(wish);

    kv::RecurringRule rule;
    rule.name = "Gym";
    rule.amount = 30;
    rule.type = kv::TxType::Expense;
    rule.category = "Health";
    // Biweekly prints as "Bi-weekly", and a disabled rule prints "No".
    rule.frequency = kv::RecurFrequency::Biweekly;
    rule.nextDate = at(2024, 4, 1);
    rule.enabled = false;
    data.recurring.append(rule);

    const auto before = data.transactions;
    const auto sheets = kv::XLSX::workbookSheets(data);
    EXPECT_EQ(data.transactions, before); // the stored order is not touched

    const auto& tx = sheets[0].rows;
    ASSERT_EQ(tx.size(), 5);
    EXPECT_EQ(tx[1], (QList<Cell>{Cell::text("2024-03-03"), Cell::text("march3"), Cell::text("Dining"),
                                  Cell::number(12), Cell::text("Transfer"), Cell::text("n")}));
    EXPECT_EQ(tx[2][1], Cell::text("same-a")); // equal dates keep their stored order
    EXPECT_EQ(tx[3][1], Cell::text("same-b"));
    EXPECT_EQ(tx[4][1], Cell::text("march1"));

    EXPECT_EQ(sheets[1].rows[1], (QList<Cell>{Cell::text("Groceries"), Cell::number(400)}));
    EXPECT_EQ(sheets[2].rows[1],
              (QList<Cell>{Cell::text("Bike"), Cell::number(500), Cell::number(120.5), Cell::text("Dream"),
                           Cell::text(""), Cell::text("https://example.com"), Cell::text("red")}));
    EXPECT_EQ(sheets[2].rows[2][4], Cell::text("2024-12-24"));
    EXPECT_EQ(sheets[3].rows[1],
              (QList<Cell>{Cell::text("Gym"), Cell::number(30), Cell::text("Expense"), Cell::text("Health"),
                           Cell::text("Bi-weekly"), Cell::text("2024-04-01"), Cell::text("No")}));

    // Written out, the amount is a number cell and the package holds four sheets.
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    ASSERT_TRUE(kv::XLSX::exportWorkbook(data, path).ok());
    // Two byte caps, 64 MiB and 128 MiB, both far above this small export.
    kv::ZipReader zip(1 << 26, 1 << 27);
    ASSERT_TRUE(zip.openFile(path));
    const auto sheet1 = zip.read("xl/worksheets/sheet1.xml");
    ASSERT_EQ(sheet1.status, kv::ZipReader::Status::Ok);
    // D2 is the Amount column of the first data row. The cell has no t attribute, so it is a
    // number, written as 12.0.
    EXPECT_TRUE(sheet1.data.contains("<c r=\"D2\"><v>12.0</v></c>"));
    EXPECT_EQ(zip.read("xl/worksheets/sheet4.xml").status, kv::ZipReader::Status::Ok);
    // No fifth sheet exists, so the package holds exactly four.
    EXPECT_EQ(zip.read("xl/worksheets/sheet5.xml").status, kv::ZipReader::Status::Missing);
    EXPECT_EQ(kv::XLSX::readFirstSheet(path).value().at(1).at(0), "2024-03-03");
}

TEST(WorkbookExport, DatesAreLocalCalendarDays)
{
    // 23:30 UTC on the 5th is already the 6th in Tokyo.
    const kv::test::ScopedZone tokyo("Asia/Tokyo");
    kv::AppData data;
    kv::Transaction tx;
    tx.date = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    tx.amount = 1;
    data.transactions.append(tx);
    const auto sheets = kv::XLSX::workbookSheets(data);
    EXPECT_EQ(sheets[0].rows[1][0], Cell::text("2024-03-06"));
}

} // namespace

/*
 * Tests the transaction side of CSV: `headerMap` finds which column holds which field,
 * `importTransactions` turns parsed rows into transactions, and `readTransactions` adds error
 * messages, a skipped-row count and cancellation on top of that. `exportTransactions` writes
 * transactions back out. Inputs are literal `Rows` or `kv::CSV::parse` output. Defaults that
 * depend on the clock are pinned with `kv::ScopedClock`. The locale test switches `LC_NUMERIC` for
 * its own scope through `CommaNumericLocale`.
 */
#include "core/imports/CsvTransactions.h"

#include "core/model/Clock.h"
#include "core/model/LongTexts.h"

#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using kv::Transaction;
using kv::TxType;
using kv::CSV::Rows;

// Header cells match after trimming, tabs and no-break spaces included, and without regard to
// case. A header that matches no field is absent from the map rather than mapped to a placeholder
// index.
TEST(HeaderMap, Table)
{
    struct
    {
        QStringList header;
        QMap<QString, int> expected;
    } cases[] = {
        {{"Date", "Description", "Category", "Amount", "Type", "Notes"},
         {{"date", 0}, {"payee", 1}, {"category", 2}, {"amount", 3}, {"type", 4}, {"note", 5}}},
        {{"  DATE  ", "Amount"}, {{"date", 0}, {"amount", 1}}},
        // a second date-like column falls through to amount ("value")
        {{"Date", "Value Date"}, {{"date", 0}, {"amount", 1}}},
        // payee is tested before category
        {{"Category Name", "Category"}, {{"payee", 0}, {"category", 1}}},
        {{"Transaction Type", "Total"}, {{"type", 0}, {"amount", 1}}},
        {{"Merchant", "Debit/Credit", "Memo", "Comment"}, {{"payee", 0}, {"type", 1}, {"note", 2}}},
        {{"Foo", "Bar"}, {}},
        {{}, {}},
        {{"\tName\u00a0", "X"}, {{"payee", 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::CSV::headerMap(c.header), c.expected) << c.header.join("|").toStdString();
}

// Each cell is tried alone under an Amount header. A readable amount gives one transaction stored
// without its sign, so "-3" becomes 3. Parentheses, currency words, digits grouped by spaces,
// zero, non-finite values, hex and overflowing exponents give no transaction. Dollar, euro and
// pound signs are stripped, but a yen sign refuses the cell.
TEST(ImportTransactions, AmountSyntax)
{
    struct
    {
        const char* cell;
        std::optional<double> amount;
    } cases[] = {
        {"1,234.56", 1234.56}, {"$12.50", 12.5}, {"\u20ac7", 7.0}, {"\u00a39.99", 9.99}, {" 5 ", 5.0},  {"-3", 3.0},
        {"1e2", 100.0},        {".5", 0.5},      {"(12.00)", {}},  {"12 USD", {}},       {"1 000", {}}, {"0", {}},
        {"0.00", {}},          {"-0", {}},       {"", {}},         {"abc", {}},          {"inf", {}},   {"nan", {}},
        {"0x10", {}},          {"1e999", {}},    {"\u00a512", {}},
    };
    for (const auto& c : cases) {
        const auto txs = kv::CSV::importTransactions({{"Amount"}, {QString::fromUtf8(c.cell)}});
        if (!c.amount) {
            EXPECT_TRUE(txs.isEmpty()) << c.cell;
            continue;
        }
        ASSERT_EQ(txs.size(), 1) << c.cell;
        EXPECT_DOUBLE_EQ(txs[0].amount, *c.amount) << c.cell;
    }
}

// A Type cell reading as debit, credit or income decides the type, and a cell like "credit card"
// still counts as credit. Otherwise the sign decides, with a negative amount meaning income, so
// "Transfer" and blank cells fall to the sign. Every case has magnitude 10, so the stored amount
// is 10 either way.
TEST(ImportTransactions, TypeFromCellAndSign)
{
    struct
    {
        const char* amount;
        const char* type;
        TxType expected;
    } cases[] = {
        {"-10", "", TxType::Income},      {"-10", "Debit", TxType::Expense},     {"10", "Credit", TxType::Income},
        {"10", "INCOME", TxType::Income}, {"10", "", TxType::Expense},           {"10", "Transfer", TxType::Expense},
        {"-10", "  ", TxType::Income},    {"10", "credit card", TxType::Income},
    };
    for (const auto& c : cases) {
        const auto txs = kv::CSV::importTransactions({{"Amount", "Type"}, {c.amount, c.type}});
        ASSERT_EQ(txs.size(), 1);
        EXPECT_EQ(txs[0].type, c.expected) << c.amount << " / " << c.type;
        EXPECT_EQ(txs[0].amount, 10.0);
    }
}

// The clock is pinned so an unreadable date falls back to a known moment. The header spells
// "Payee" and "Note", unlike the spellings in `HeaderMap.Table`.
TEST(ImportTransactions, FieldsDefaultsAndShortRows)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(9, 30), Qt::UTC);
    kv::ScopedClock clock(now);
    const Rows rows{
        {"Date", "Payee", "Category", "Amount", "Type", "Note"},
        {"2024-03-05", " Cafe ", "Dining", "4.50", "Expense", " latte "},
        {"not a date", "", "", "7"},        // short row, defaults
        {"", "Skipped", "Other", "0"},      // zero amount
        {"03/04/2024", "Shop", "Shopping"}, // no amount cell at all
    };
    // Of four data rows, the zero-amount row and the row with no amount cell give nothing, leaving
    // two transactions in row order.
    const auto txs = kv::CSV::importTransactions(rows);
    ASSERT_EQ(txs.size(), 2);

    // A date-only cell becomes midnight UTC of that day. Text fields are trimmed and currency
    // defaults to USD. Fields with no column stay empty, unset or false.
    EXPECT_EQ(txs[0].date, QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(txs[0].payee, "Cafe");
    EXPECT_EQ(txs[0].category, "Dining");
    EXPECT_EQ(txs[0].note, "latte");
    EXPECT_EQ(txs[0].currency, "USD");
    EXPECT_EQ(txs[0].subcategory, "");
    EXPECT_FALSE(txs[0].accountID.has_value());
    EXPECT_TRUE(txs[0].tags.isEmpty());
    EXPECT_FALSE(txs[0].cleared);

    EXPECT_EQ(txs[1].payee, "Imported");
    EXPECT_EQ(txs[1].category, "Other");
    EXPECT_EQ(txs[1].date, now); // unreadable date: the moment of the import
    EXPECT_NE(txs[0].id, txs[1].id);
}

// No transactions come from no rows, from a header alone, or from a table without an Amount column
// even when another column holds a number.
TEST(ImportTransactions, NoTransactionsWithoutDataOrAmountColumn)
{
    EXPECT_TRUE(kv::CSV::importTransactions({}).isEmpty());
    EXPECT_TRUE(kv::CSV::importTransactions({{"Date", "Amount"}}).isEmpty());
    EXPECT_TRUE(kv::CSV::importTransactions({{"Date", "Payee"}, {"2024-01-01", "12"}}).isEmpty());
}

// A file's rows read for import: rows that give nothing are an error saying why, never an empty
// success; a file of no rows or of its header alone reads as nothing.
TEST(ReadTransactions, AFileWithRowsNoneReadableSaysWhy)
{
    // Semicolon files parse as one column per line, so no Amount header is found. In the last
    // case, the zero amount, the empty amount and "1e13" make the three skipped rows. The row " ,
    // ," is dropped by `parse` as blank and is not counted.
    struct
    {
        const char* name;
        QString text;
        int imported; // -1: refused
        const char* because;
        int skipped; // rows that gave no transaction, blank ones not counted
    } cases[] = {
        {"semicolons and decimal commas", "Date;Description;Amount\n05.03.2024;Shop;-12,50\n06.03.2024;Cafe;-3,20\n",
         -1, "no amount column", 0},
        {"semicolons, English header", "Date;Payee;Amount\n2024-03-05;Shop;12.50\n", -1, "no amount column", 0},
        {"no readable amount", "Date,Payee,Amount\n2024-03-05,Shop,12 EUR\n2024-03-06,Cafe,(3.20)\n", -1,
         "no row has an amount", 0},
        {"only zero amounts", "Date,Payee,Amount\n2024-03-05,Shop,0\n", -1, "no row has an amount", 0},
        {"no readable date", "Date,Payee,Amount\n5th March,Shop,12.50\n6th March,Cafe,3.20\n", -1, "no row has a date",
         0},
        {"header only", "Date,Payee,Amount\n", 0, "", 0},
        {"header only, unknown columns", "Datum;Betrag\n", 0, "", 0},
        {"empty", "", 0, "", 0},
        {"no date column", "Payee,Amount\nShop,12.50\n", 1, "", 0},
        {"one row readable", "Date,Payee,Amount\n2024-03-05,Shop,12.50\n2024-03-06,Cafe,n/a\n", 1, "", 1},
        {"one date readable", "Date,Payee,Amount\n2024-03-05,Shop,12.50\nsoon,Cafe,3\n", 2, "", 0},
        {"rows without a usable amount",
         "Date,Payee,Amount\n2024-03-05,Shop,12.50\n2024-03-05,Zero,0\n2024-03-06,Cafe,\n , ,\n2024-03-07,Far,1e13\n"
         "2024-03-07,Bar,4\n",
         2, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is quoted in curly quotes at the start of any refusal message.
        const kv::Result<kv::CSV::RowsRead> read = kv::CSV::readTransactions(kv::CSV::parse(c.text), "bank.csv");
        if (c.imported < 0) {
            ASSERT_FALSE(read.ok());
            EXPECT_TRUE(
                read.error().message.startsWith(QStringLiteral("Nothing was imported from \u201Cbank.csv\u201D")))
                << read.error().message.toStdString();
            EXPECT_TRUE(read.error().message.contains(QLatin1String(c.because))) << read.error().message.toStdString();
        } else {
            ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
            EXPECT_EQ(read.value().transactions.size(), c.imported);
            EXPECT_EQ(read.value().skippedRows, c.skipped);
        }
    }
    // Rows of blank cells (as a workbook can hold) are no data rows.
    const kv::Result<kv::CSV::RowsRead> blank = kv::CSV::readTransactions({{"Date", "Amount"}, {"", " "}}, "s.xlsx");
    ASSERT_TRUE(blank.ok());
    EXPECT_TRUE(blank.value().transactions.isEmpty());
    EXPECT_EQ(blank.value().skippedRows, 0);
}

// Rows whose reader found a cell it could not read are skipped and counted, whatever else they
// hold; the header row keeps mapping the columns.
TEST(ReadTransactions, RowsTheReaderCouldNotReadAreSkippedAndCounted)
{
    // The last argument lists indexes into `rows` with the header at 0, so rows 2 and 3 are
    // skipped. Row 2 is skipped even though it holds a date and an amount, and the all-blank row 3
    // is counted even though blank rows are otherwise not counted. `{}` passes no cancel check.
    const kv::CSV::Rows rows = {{"Date", "Payee", "Amount"},
                                {"2024-03-05", "Shop", "12.5"},
                                {"2024-03-06", "", "3"},
                                {"", "", ""},
                                {"2024-03-07", "Cafe", "4"}};
    const kv::Result<kv::CSV::RowsRead> read = kv::CSV::readTransactions(rows, "book.xlsx", {}, {2, 3});
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    ASSERT_EQ(read.value().transactions.size(), 2);
    EXPECT_EQ(read.value().transactions.at(0).payee, QStringLiteral("Shop"));
    EXPECT_EQ(read.value().transactions.at(1).payee, QStringLiteral("Cafe"));
    EXPECT_EQ(read.value().skippedRows, 2);
}

// A cancelled read stops between rows with the cancelled error, never with part of the rows.
TEST(ReadTransactions, ACancelledReadEndsWithTheCancelledError)
{
    // Ten thousand rows make the read ask its cancel check more than once. The lambda answers true
    // on its second call, and `asked == 2` shows the read asks no more after being told to cancel.
    kv::CSV::Rows rows = {{"Date", "Payee", "Amount"}};
    for (int i = 0; i < 10'000; ++i)
        rows.append({"2024-03-05", "Shop", "12.5"});
    int asked = 0;
    const kv::Result<kv::CSV::RowsRead> read =
        kv::CSV::readTransactions(rows, "bank.csv", [&asked] { return ++asked >= 2; });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().domain, kv::CSV::importErrorDomain);
    EXPECT_EQ(read.error().code, kv::CSV::ReadCancelled);
    EXPECT_EQ(asked, 2);
}

// Builds a transaction at 15:00 UTC with a fixed category, subcategory and currency. Export tests
// then show that the time, subcategory and currency are not written.
Transaction tx(QDate day, const QString& payee, double amount, TxType type, const QString& note = {})
{
    Transaction t;
    t.date = QDateTime(day, QTime(15, 0), Qt::UTC);
    t.payee = payee;
    t.category = QStringLiteral("Dining");
    t.amount = amount;
    t.type = type;
    t.note = note;
    t.subcategory = QStringLiteral("Coffee");
    t.currency = QStringLiteral("EUR");
    return t;
}

// The header is written even for no transactions. Amounts get two decimals, with 0.125 becoming
// 0.12. Fields are quoted as `row` quotes them, and a formula-like payee goes out unchanged.
TEST(ExportTransactions, ExactBytes)
{
    EXPECT_EQ(kv::CSV::exportTransactions({}), "Date,Payee,Category,Amount,Type,Note\n");
    const QString doc = kv::CSV::exportTransactions({
        tx(QDate(2024, 3, 5), "Cafe, Bar", 1234.5, TxType::Expense, "said \"hi\""),
        tx(QDate(2024, 3, 6), "Boss", 0.125, TxType::Income),
        tx(QDate(2024, 3, 7), "=cmd()", 2, TxType::Transfer, "two\nlines"),
    });
    EXPECT_EQ(doc, "Date,Payee,Category,Amount,Type,Note\n"
                   "2024-03-05,\"Cafe, Bar\",Dining,1234.50,Expense,\"said \"\"hi\"\"\"\n"
                   "2024-03-06,Boss,Dining,0.12,Income,\n"
                   "2024-03-07,=cmd(),Dining,2.00,Transfer,\"two\nlines\"\n");
}

// A payee and a note of megabytes are held shortened once read from the data file; the export
// writes them as the file holds them, not their shortened forms.
TEST(ExportTransactions, TextsHeldShortenedGoOutWhole)
{
    // A payee of over three million characters, ending in "end", makes its shortened form differ
    // from the whole. The export must write the whole payee and note even though it is handed the
    // shortened forms.
    const QString payee = QString(qsizetype(3) * 1024 * 1024, u'p') + QStringLiteral("end");
    const QString note = QStringLiteral("n").repeated(5000);
    const QString held = kv::longtexts::shortened(payee, 4000);
    ASSERT_LT(held.size(), payee.size());
    const QString doc = kv::CSV::exportTransactions(
        {tx(QDate(2024, 3, 5), held, 1, TxType::Expense, kv::longtexts::shortened(note, 4000))});
    EXPECT_EQ(doc, QStringLiteral("Date,Payee,Category,Amount,Type,Note\n2024-03-05,") + payee +
                       QStringLiteral(",Dining,1.00,Expense,") + note + QStringLiteral("\n"));
}

// Switches LC_NUMERIC to a locale with a decimal comma for the scope, building one beside the
// tests when the system has none installed; inactive when neither works.
class CommaNumericLocale
{
public:
    // `LC_NUMERIC` and `LOCPATH` are remembered first so the destructor can restore both. If the
    // system has no de_DE locale, one is compiled with localedef into the build directory and
    // `LOCPATH` is pointed at it. If localedef is absent, the directory cannot be made or the
    // compiled locale still will not load, `m_active` stays false.
    CommaNumericLocale()
    {
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        m_previousLocPath = qgetenv("LOCPATH");
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
            m_active = true;
            return;
        }
        const QString dir = QStringLiteral(KV_BUILD_DIR "/test-locales");
        if (!QFileInfo::exists(dir + QStringLiteral("/de_DE.UTF-8"))) {
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (localedef.isEmpty() || !QDir().mkpath(dir))
                return;
            QProcess::execute(localedef, {"-i", "de_DE", "-f", "UTF-8", dir + QStringLiteral("/de_DE.UTF-8")});
        }
        qputenv("LOCPATH", QFile::encodeName(dir));
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // A null `m_previousLocPath` means `LOCPATH` was unset before, so it is unset again rather
    // than set to an empty value.
    ~CommaNumericLocale()
    {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        if (m_previousLocPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_previousLocPath);
    }
    bool active() const { return m_active; }

private:
    std::string m_previous;
    QByteArray m_previousLocPath;
    bool m_active = false;
};

// Each case needs a point and two decimals under a comma locale. 0.125 and 0.375 are exact binary
// halves that round to the even digit (0.12, 0.38). 2.675 is stored just below its half, so it
// gives 2.67.
TEST(ExportTransactions, AmountsKeepAPointUnderAnyNumericLocale)
{
    // The application runs under the user's locale (QCoreApplication sets it from the environment).
    CommaNumericLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma available";
    const struct
    {
        double amount;
        const char* text;
    } cases[] = {{1234.5, "1234.50"}, {0.125, "0.12"}, {0.375, "0.38"}, {2.675, "2.67"}, {1e6, "1000000.00"}};
    for (const auto& c : cases) {
        const QString doc = kv::CSV::exportTransactions({tx(QDate(2024, 3, 5), "P", c.amount, TxType::Expense)});
        EXPECT_EQ(doc, QStringLiteral("Date,Payee,Category,Amount,Type,Note\n2024-03-05,P,Dining,%1,Expense,\n")
                           .arg(QLatin1String(c.text)));
    }
}

// The round trip loses the time of day, since only the date is written. Currency returns as the
// import default USD. A Transfer row reads back as an expense because its positive amount decides.
TEST(ExportTransactions, ReadsBackThroughImport)
{
    const QList<Transaction> original{tx(QDate(2024, 1, 2), "A, inc", 10, TxType::Expense, "n"),
                                      tx(QDate(2024, 1, 3), "B", 20.25, TxType::Income),
                                      tx(QDate(2024, 1, 4), "C", 5, TxType::Transfer)};
    const auto back = kv::CSV::importTransactions(kv::CSV::parse(kv::CSV::exportTransactions(original)));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].payee, "A, inc");
    EXPECT_EQ(back[0].date, QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(back[1].type, TxType::Income);
    EXPECT_EQ(back[1].amount, 20.25);
    EXPECT_EQ(back[2].type, TxType::Expense); // transfers come back as expenses
    EXPECT_EQ(back[2].currency, "USD");
}

} // namespace

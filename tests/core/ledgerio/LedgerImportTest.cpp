#include "FifoGuard.h"
#include "StoreTestSupport.h"

#include "core/imports/ImportLimits.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxExport.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/ledgerio/LedgerImportExport.h"

#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

Transaction imported(const QString& payee, const QDateTime& date, double amount, TxType type = TxType::Expense)
{
    Transaction t = makeTx(payee, date, amount);
    t.type = type;
    t.currency = QStringLiteral("JPY"); // what a file may say; the ledger keeps the base currency
    return t;
}

class LedgerImport : public StoreFixture
{
};

} // namespace

// Rules label expenses only, likely duplicates of stored transactions are dropped (identical rows of
// one file are kept), every row takes the base currency, and the ledger stays newest first.
TEST_F(LedgerImport, IngestCategorisesSkipsDuplicatesAndKeepsTheLedgerOrdered)
{
    auto store = makeStore(5000);
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) {
        d.settings.baseCurrency = QStringLiteral("EUR");
        addMarketRule(d);
    });
    Transaction stored = makeTx(QStringLiteral("Rent"), kNoon, 900);
    stored.currency = QStringLiteral("EUR");
    store->add(stored);

    const QList<Transaction> incoming = {
        imported(QStringLiteral("Rent"), kNoon.addSecs(3600), 900),                     // same day, amount, type
        imported(QStringLiteral("Market hall"), kNoon.addDays(-2), 30),                 // rule
        imported(QStringLiteral("Market hall"), kNoon.addDays(-2), 30),                 // same row again in the file
        imported(QStringLiteral("Market refund"), kNoon.addDays(1), 5, TxType::Income), // rule, but income
    };
    const importpipeline::IngestOutcome outcome = importpipeline::ingest(*store, incoming);
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(outcome.ruleHits, 2);

    QStringList rows;
    for (const Transaction& t : store->data().transactions) {
        rows << QStringLiteral("%1 %2/%3 %4").arg(t.payee, t.category, t.subcategory, t.currency);
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Market refund Other/ EUR"), QStringLiteral("Rent Other/ EUR"),
                                 QStringLiteral("Market hall Groceries/Produce EUR"),
                                 QStringLiteral("Market hall Groceries/Produce EUR")}));
}

TEST(LedgerImportSummary, ClausesFollowTheCounts)
{
    struct Case
    {
        importpipeline::IngestOutcome outcome;
        bool aiKey;
        QString text;
    };
    const QList<Case> cases = {
        {{1, 0, 0}, false, QStringLiteral("Imported 1 transactions from a.csv.")},
        {{0, 2, 3},
         false,
         QStringLiteral("Imported 0 transactions from a.csv. Skipped 2 likely duplicates. 3 "
                        "auto-categorized by rules.")},
        {{5, 1, 0},
         true,
         QStringLiteral("Imported 5 transactions from a.csv. Skipped 1 likely duplicate. Use "
                        "\u201CAI Categorize\u201D to label the rest.")},
        {{4, 0, 0, 2},
         false,
         QStringLiteral("Imported 4 transactions from a.csv. 2 rows could not be read and were skipped.")},
        {{0, 1, 1, 1},
         true,
         QStringLiteral("Imported 0 transactions from a.csv. 1 row could not be read and was skipped. Skipped 1 likely "
                        "duplicate. 1 auto-categorized by rules. Use \u201CAI Categorize\u201D to label the rest.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importpipeline::ingestSummary(c.outcome, QStringLiteral("a.csv"), c.aiKey), c.text);
    EXPECT_EQ(ledgerio::categorizedText(1), QStringLiteral("AI categorized 1 transaction."));
    EXPECT_EQ(ledgerio::categorizedText(0), QStringLiteral("AI categorized 0 transactions."));
}

// Amounts beyond what any amount can be are left out of both file kinds, so a sum of what is
// imported stays finite; the plausible rows of the same file still come in.
TEST_F(LedgerImport, AbsurdAmountsAreLeftOutOfFiles)
{
    struct Case
    {
        double amount;
        bool kept;
    };
    const Case cases[] = {
        {1.7e308, false}, {-1.7e308, false}, {1e13, false}, {-1.0000001e12, false},
        {1e12, true},     {-1e12, true},     {42.5, true},
    };
    QByteArray csv = "Date,Description,Amount\n";
    AppData book;
    QList<double> expected;
    for (const Case& c : cases) {
        csv += "2026-06-10,Row," + QByteArray::number(c.amount, 'g', 17) + "\n";
        Transaction t = makeTx(QStringLiteral("Row"), kNoon, std::fabs(c.amount));
        t.type = c.amount < 0 ? TxType::Income : TxType::Expense;
        book.transactions.append(t);
        if (c.kept)
            expected << std::fabs(c.amount);
    }
    const QString csvPath = tmp.filePath(QStringLiteral("absurd.csv"));
    writeFile(csvPath, csv);
    const QString xlsxPath = tmp.filePath(QStringLiteral("absurd.xlsx"));
    ASSERT_TRUE(XLSX::exportWorkbook(book, xlsxPath).ok());

    const Result<CSV::RowsRead> reads[] = {ledgerio::readCsv(csvPath), ledgerio::readWorkbook(xlsxPath)};
    for (const Result<CSV::RowsRead>& read : reads) {
        ASSERT_TRUE(read.ok());
        QList<double> amounts;
        double total = 0;
        for (const Transaction& t : read.value().transactions) {
            amounts << t.amount;
            total += t.amount;
        }
        std::sort(amounts.begin(), amounts.end());
        QList<double> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(amounts, sorted);
        EXPECT_TRUE(std::isfinite(total));
    }
}

// A FIFO chosen as an import file is refused at once, whichever kind of file it claims to be.
TEST_F(LedgerImport, AFifoChosenAsImportFileIsRefused)
{
    FifoGuard csv(tmp.filePath(QStringLiteral("pipe.csv")));
    FifoGuard xlsx(tmp.filePath(QStringLiteral("pipe.xlsx")));
    ASSERT_TRUE(csv.made() && xlsx.made());
    const Result<CSV::RowsRead> fromCsv = ledgerio::readCsv(tmp.filePath(QStringLiteral("pipe.csv")));
    ASSERT_FALSE(fromCsv.ok());
    EXPECT_EQ(fromCsv.error().message, QStringLiteral("“pipe.csv” is not a regular file."));
    EXPECT_FALSE(ledgerio::readWorkbook(tmp.filePath(QStringLiteral("pipe.xlsx"))).ok());
    EXPECT_FALSE(csv.rescued());
    EXPECT_FALSE(xlsx.rescued());
}

// The ledger's imports keep the statement import's bounds: a text file by its size before it is
// read, its text once decoded, a workbook by the cells its rows make, whether they are far apart
// or millions of small ones.
TEST_F(LedgerImport, FilesPastTheImportBoundsAreRefusedWithTheReason)
{
    const QString sparse = tmp.filePath(QStringLiteral("sparse.csv"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(importlimits::kMaxFileBytes + 1));
    }
    const QString longText = tmp.filePath(QStringLiteral("long.csv"));
    writeFile(longText, "Payee,Amount\n" + QByteArray(importlimits::kMaxTextChars, 'x') + ",1\n");
    // Three million cells without references, a few hundred kilobytes once packed.
    const QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(10) + "</row>";
    const auto many =
        XLSX::detail::zipEntries({{QStringLiteral("xl/worksheets/sheet1.xml"),
                                   "<worksheet><sheetData>" + row.repeated(300'000) + "</sheetData></worksheet>"}});
    ASSERT_TRUE(many.ok());
    const QString cells = tmp.filePath(QStringLiteral("cells.xlsx"));
    writeFile(cells, many.value());

    const QString tooLarge = QStringLiteral("is too large to import: it holds more than 8 million characters of text.");
    struct
    {
        ledgerio::FileKind kind;
        QString path;
        QString error;
    } cases[] = {
        {ledgerio::FileKind::Csv, sparse, QStringLiteral("\u201Csparse.csv\u201D ") + tooLarge},
        {ledgerio::FileKind::Csv, longText, QStringLiteral("\u201Clong.csv\u201D ") + tooLarge},
        {ledgerio::FileKind::Workbook, cells,
         QStringLiteral("The worksheet is too large to read: its rows and columns make more than 2 million cells.")},
    };
    for (const auto& c : cases) {
        const Result<importpipeline::PreparedIngest> read = ledgerio::readForIngest(c.kind, c.path, AppData());
        ASSERT_FALSE(read.ok()) << c.path.toStdString();
        EXPECT_TRUE(read.error().message.startsWith(c.error)) << read.error().message.toStdString();
    }
}

// A read asked to stop while it parses ends with the cancelled error, whichever kind of file.
TEST_F(LedgerImport, AReadStopsWhenCancelled)
{
    QByteArray csv = "Date,Payee,Amount\n";
    XLSX::Sheet sheet{QStringLiteral("Sheet1"),
                      {{XLSX::Cell::text(QStringLiteral("Date")), XLSX::Cell::text(QStringLiteral("Payee")),
                        XLSX::Cell::text(QStringLiteral("Amount"))}}};
    for (int i = 0; i < 50'000; ++i) {
        csv += "2026-06-10,Row " + QByteArray::number(i) + ",1\n";
        sheet.rows.append({XLSX::Cell::text(QStringLiteral("2026-06-10")), XLSX::Cell::text(QStringLiteral("Row")),
                           XLSX::Cell::number(1)});
    }
    const QString csvPath = tmp.filePath(QStringLiteral("rows.csv"));
    writeFile(csvPath, csv);
    const QString xlsxPath = tmp.filePath(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(XLSX::write({sheet}, xlsxPath).ok());
    for (const auto& [kind, path] :
         {std::pair(ledgerio::FileKind::Csv, csvPath), std::pair(ledgerio::FileKind::Workbook, xlsxPath)}) {
        // Let the read start, then stop it: the answer comes before the file is through.
        int asked = 0;
        const Result<importpipeline::PreparedIngest> read =
            ledgerio::readForIngest(kind, path, AppData(), [&asked] { return ++asked > 3; });
        ASSERT_FALSE(read.ok()) << path.toStdString();
        EXPECT_TRUE(ledgerio::isCancelled(read.error())) << read.error().message.toStdString();
        EXPECT_EQ(asked, 4);
    }
}

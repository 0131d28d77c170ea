// Every road from a file or an AI reply into the ledger cuts each text field to the same length,
// so one long text in a small file cannot fill the data file.
#include "HugeText.h"
#include "StoreTestSupport.h"

#include "core/imports/ImportedFields.h"
#include "core/imports/Xlsx.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/ledgerio/LedgerImportExport.h"

using namespace kv;
using namespace kv::test;

namespace {

// Every check compares a stored length to this limit exactly. A text cut to the cap passes, while
// one dropped or emptied fails.
constexpr qsizetype kCap = importedfields::kMaxFieldChars;

class ImportedFieldCap : public StoreFixture
{
};

// Every text field exceeds kCap, some by only one character, so a single extra character is enough
// to show the cut. The caller supplies a payee that is already long.
Transaction longFields(const QString& payee, double amount)
{
    Transaction tx = makeTx(payee, QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC), amount);
    tx.category = QString(kCap + 10, u'c');
    tx.subcategory = QString(kCap + 10, u's');
    tx.note = QString(kCap * 3, u'n');
    tx.tags = {QString(kCap + 1, u't')};
    Split split;
    split.category = QString(kCap + 1, u'k');
    split.amount = 12;
    tx.splits = {split};
    return tx;
}

// Besides cutting each text to exactly kCap, the import must keep the one tag and the one split
// rather than dropping them.
void expectCapped(const Transaction& tx, const char* road)
{
    EXPECT_EQ(tx.payee.size(), kCap) << road;
    EXPECT_EQ(tx.category.size(), kCap) << road;
    EXPECT_EQ(tx.subcategory.size(), kCap) << road;
    EXPECT_EQ(tx.note.size(), kCap) << road;
    ASSERT_EQ(tx.tags.size(), 1) << road;
    EXPECT_EQ(tx.tags.first().size(), kCap) << road;
    ASSERT_EQ(tx.splits.size(), 1) << road;
    EXPECT_EQ(tx.splits.first().category.size(), kCap) << road;
}

} // namespace

// The statement road builds its rows with the skip flag false, so the row stays ticked even if it
// were flagged, and is committed with no wallet.
TEST_F(ImportedFieldCap, EveryImportRoadCutsLongFields)
{
    const struct
    {
        const char* road;
        std::function<void(AppStore&, const Transaction&)> import;
    } roads[] = {
        {"ledger file", [](AppStore& s, const Transaction& tx) { importpipeline::ingest(s, {tx}); }},
        {"statement",
         [](AppStore& s, const Transaction& tx) {
             importpipeline::commitStatement(s, importpipeline::buildRows(s.data(), {tx}, false), std::nullopt);
         }},
        {"assistant", [](AppStore& s, const Transaction& tx) { importpipeline::commitAssistant(s, {}, {tx}); }},
    };
    auto store = makeStore(60000);
    double amount = 10;
    for (const auto& road : roads) {
        // All three roads share one store and one date. A payee beginning with the road's name and
        // an amount rising 11, 12, 13 keep each transaction from looking like one that an earlier
        // road already stored.
        const Transaction tx = longFields(QString::fromUtf8(road.road) + QString(kCap * 2, u'p'), ++amount);
        road.import(*store, tx);
        const auto& stored = store->data().transactions;
        // The lookup is by id because the store also holds the earlier roads' transactions and
        // keeps its own order.
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const Transaction& t) { return t.id == tx.id; });
        ASSERT_NE(it, stored.end()) << road.road;
        expectCapped(*it, road.road);
    }
}

// The spreadsheet assistant's budgets: a category of megabytes would stall the dashboard and the
// budgets page that lay it out.
TEST_F(ImportedFieldCap, TheAssistantsBudgetsKeepOnlyTheStartOfAHugeText)
{
    // Each huge text must come back as a kept start of the original. The limit, which is not text,
    // must come through unchanged.
    Budget budget;
    budget.category = hugeText(QStringLiteral("Category"));
    budget.subcategory = hugeText(QStringLiteral("Subcategory"));
    budget.note = hugeText(QStringLiteral("Note"));
    budget.monthlyLimit = 250;
    auto store = makeStore(60000);
    importpipeline::commitAssistant(*store, {budget}, {});
    const auto& stored = store->data().budgets;
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const Budget& b) { return b.id == budget.id; });
    ASSERT_NE(it, stored.end());
    EXPECT_TRUE(isKeptStart(it->category, budget.category));
    EXPECT_TRUE(isKeptStart(it->subcategory, budget.subcategory));
    EXPECT_TRUE(isKeptStart(it->note, budget.note));
    EXPECT_EQ(it->monthlyLimit, 250);
}

// The ledger's Excel import of a small workbook whose rows all name one long shared string.
TEST_F(ImportedFieldCap, AWorkbookRowsLongPayeeIsCutOnImport)
{
    // A header row, then 20 dated rows that all share one payee of about 50,000 characters, with
    // amounts -1 to -20.
    XLSX::Sheet sheet;
    sheet.rows.append({XLSX::Cell::text(QStringLiteral("Date")), XLSX::Cell::text(QStringLiteral("Payee")),
                       XLSX::Cell::text(QStringLiteral("Amount"))});
    const QString longPayee = QStringLiteral("Shop ") + QString(50'000, u'x');
    for (int i = 0; i < 20; ++i) {
        sheet.rows.append({XLSX::Cell::text(QStringLiteral("2026-06-%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
                           XLSX::Cell::text(longPayee), XLSX::Cell::number(-(i + 1))});
    }
    const QString path = tmp.filePath(QStringLiteral("ledger.xlsx"));
    ASSERT_TRUE(XLSX::write({sheet}, path).ok());

    const Result<CSV::RowsRead> read = ledgerio::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    ASSERT_EQ(read.value().transactions.size(), 20);

    auto store = makeStore(60000);
    // All 20 rows are imported, since their dates and amounts differ. The check is on what ingest
    // stores, not on what the read returned.
    const importpipeline::IngestOutcome outcome = importpipeline::ingest(*store, read.value().transactions);
    EXPECT_EQ(outcome.imported, 20);
    for (const Transaction& tx : store->data().transactions) {
        EXPECT_EQ(tx.payee.size(), kCap);
        // The cut keeps the start of the text, so "Shop " followed by the first x's survives.
        EXPECT_TRUE(tx.payee.startsWith(QStringLiteral("Shop x")));
    }
}

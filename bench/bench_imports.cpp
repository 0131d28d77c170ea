// Figures for the spreadsheet and statement paths at ledger scale (100k rows).
#include "core/imports/Csv.h"
#include "core/imports/CsvTransactions.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxExport.h"

#include "core/ledgerio/ImportPipeline.h"
#include "core/ledgerio/LedgerImportExport.h"
#include "core/store/AppStore.h"
#include "gui/imports/StatementResultView.h"
#include "gui/imports/StatementRowModel.h"

#include "PageBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kRows = 100'000;

const kv::AppData& document()
{
    static const kv::AppData data = kv::bench::makeDocument(kRows);
    return data;
}

const QString& csvText()
{
    static const QString text = kv::CSV::exportTransactions(document().transactions);
    return text;
}

// Parse + transactions from rows, as "Import CSV…" does after reading the file.
void BM_CsvImport100k(benchmark::State& state)
{
    const QString& text = csvText();
    for (auto _ : state) {
        const auto txs = kv::CSV::importTransactions(kv::CSV::parse(text));
        benchmark::DoNotOptimize(txs.size());
        if (txs.size() < kRows / 2)
            state.SkipWithError("too few transactions read");
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_CsvImport100k)->Unit(benchmark::kMillisecond);

void BM_CsvExport100k(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::CSV::exportTransactions(document().transactions).size());
}
BENCHMARK(BM_CsvExport100k)->Unit(benchmark::kMillisecond);

void BM_XlsxRead100k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ledger.xlsx");
    if (!kv::XLSX::exportWorkbook(document(), path).ok()) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        const auto rows = kv::XLSX::readFirstSheet(path);
        if (!rows.ok() || rows.value().size() != kRows + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rows.ok());
    }
}
BENCHMARK(BM_XlsxRead100k)->Unit(benchmark::kMillisecond);

void BM_WorkbookExport100k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    const kv::AppData& data = document();
    for (auto _ : state) {
        if (!kv::XLSX::exportWorkbook(data, path).ok())
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_WorkbookExport100k)->Unit(benchmark::kMillisecond);

// ---- the statement import at 100k stored transactions

constexpr int kStatementRows = 2000;

kv::bench::PageStore& ledger()
{
    static kv::bench::PageStore f(document());
    return f;
}

// What the AI reader hands over: rows like the stored ones (half of them look like duplicates),
// each with a fresh id.
QList<kv::Transaction> statementRead(int salt)
{
    QList<kv::Transaction> read;
    read.reserve(kStatementRows);
    const kv::TransactionList& stored = document().transactions;
    for (int i = 0; i < kStatementRows; ++i) {
        kv::Transaction tx = stored.at((i * 37 + salt) % stored.size());
        tx.id = QUuid::createUuid();
        tx.accountID.reset();
        if (i % 2)
            tx.payee = QStringLiteral("Statement line %1").arg(i);
        read.append(tx);
    }
    return read;
}

// The answer arrives: duplicate flags against 100k, wallet match, the rows shown and painted.
void BM_StatementResultShow2000(benchmark::State& state)
{
    kv::AppStore& store = *ledger().store;
    kv::StatementResultView view(store);
    kv::bench::showSettled(view, QSize(1000, 520));
    auto* table = view.findChild<QTableView*>(QStringLiteral("statementRows"));
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<kv::Transaction> read = statementRead(++salt);
        state.ResumeTiming();
        view.setResult(QStringLiteral("Bench Bank"), kv::importpipeline::buildRows(store.data(), read, true),
                       kv::importpipeline::matchWallet(store.data(), QStringLiteral("Checking")));
        table->viewport()->repaint();
        QCoreApplication::processEvents();
        if (view.model()->rowCount() != kStatementRows)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_StatementResultShow2000)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Import 2000" into the 100k ledger: rules, the id guard, the ordered insert and the change
// announced, all on the GUI thread (the save runs later, off it).
void BM_StatementCommit2000Into100k(benchmark::State& state)
{
    kv::AppStore& store = *ledger().store;
    int salt = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<kv::importpipeline::ImportRow> rows =
            kv::importpipeline::buildRows(store.data(), statementRead(++salt), false);
        state.ResumeTiming();
        const auto outcome = kv::importpipeline::commitStatement(store, rows, std::nullopt);
        if (outcome.imported != kStatementRows)
            state.SkipWithError("rows not imported");
    }
}
BENCHMARK(BM_StatementCommit2000Into100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- the ledger's file imports at 100k stored transactions

// What the worker does for "Import CSV…" with the ledger's own export of 100k transactions: read,
// decode, parse, transactions from rows, then rules and the duplicate check against 100k.
void BM_LedgerCsvReadAndPrepare100k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csvText().toUtf8()) < 0) {
        state.SkipWithError("write failed");
        return;
    }
    file.close();
    for (auto _ : state) {
        const auto prepared = kv::ledgerio::readForIngest(kv::ledgerio::FileKind::Csv, path, document());
        if (!prepared.ok() || prepared.value().outcome.imported + prepared.value().outcome.skipped < kRows / 2)
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_LedgerCsvReadAndPrepare100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// What is left for the GUI thread once the worker is done: 10,000 new rows into the 100k ledger
// in one change (the ordered insert and the change announced).
void BM_LedgerImportCommit10kInto100k(benchmark::State& state)
{
    constexpr int kIncoming = 10'000;
    kv::AppStore& store = *ledger().store;
    int salt = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        QList<kv::Transaction> incoming;
        incoming.reserve(kIncoming);
        const kv::TransactionList& stored = document().transactions;
        for (int i = 0; i < kIncoming; ++i) {
            kv::Transaction tx = stored.at((i * 37 + ++salt) % stored.size());
            tx.id = QUuid::createUuid();
            tx.payee = QStringLiteral("Imported line %1").arg(salt);
            incoming.append(tx);
        }
        kv::importpipeline::PreparedIngest prepared = kv::importpipeline::prepareIngest(store.data(), incoming);
        kv::importpipeline::mergeAhead(prepared, store.data());
        state.ResumeTiming();
        const auto outcome = kv::importpipeline::commitIngest(store, std::move(prepared));
        if (outcome.imported != kIncoming)
            state.SkipWithError("rows not imported");
    }
}
BENCHMARK(BM_LedgerImportCommit10kInto100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same for the largest import a file brings: 380,000 rows into a fresh 100k ledger, each
// iteration on a store of its own (the rows stay in the one they went into).
void BM_LedgerImportCommit380kInto100k(benchmark::State& state)
{
    constexpr int kIncoming = 380'000;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<kv::bench::PageStore>(document());
        QList<kv::Transaction> incoming;
        incoming.reserve(kIncoming);
        const kv::TransactionList& stored = document().transactions;
        for (int i = 0; i < kIncoming; ++i) {
            kv::Transaction tx = stored.at((i * 37) % stored.size());
            tx.id = QUuid::createUuid();
            tx.payee = QStringLiteral("Imported line %1").arg(i);
            incoming.append(tx);
        }
        kv::importpipeline::PreparedIngest prepared =
            kv::importpipeline::prepareIngest(fresh->store->data(), std::move(incoming));
        // The import's worker merges the rows into a new ledger as well; only the commit is timed.
        kv::importpipeline::mergeAhead(prepared, fresh->store->data());
        state.ResumeTiming();
        const auto outcome = kv::importpipeline::commitIngest(*fresh->store, std::move(prepared));
        state.PauseTiming();
        if (outcome.imported != kIncoming)
            state.SkipWithError("rows not imported");
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LedgerImportCommit380kInto100k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    document(); // build the document and the store outside the timings
    ledger();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Figures for the spreadsheet and statement paths at ledger scale (100k rows).
#include "core/imports/Csv.h"
#include "core/imports/CsvTransactions.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxExport.h"

#include "DocumentGenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    document(); // build the document outside the timings
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

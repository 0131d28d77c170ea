// The Reports page at 100k transactions: opening the section, switching the range, catching up
// after one change of the document (layout and paint included), and the PDF export's render,
// conversion and write.
#include "DocumentGenerator.h"

#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsView.h"

#include <QApplication>
#include <QTemporaryDir>

#include "BenchStore.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;

    Fixture()
    {
        store = std::make_unique<AppStore>(bench::quietStoreOptions(dir));
        store->setData(bench::makeDocument(100000));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenReports(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        ReportsView view(store);
        view.resize(1000, 640);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_SwitchRange(benchmark::State& state)
{
    ReportsView view(*fixture().store);
    view.resize(1000, 640);
    view.grab();
    bool year = false;
    for (auto _ : state) {
        view.setRange(year ? reports::ReportRange::Months12 : reports::ReportRange::Days30);
        year = !year;
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsView view(store);
    view.resize(1000, 640);
    view.grab();
    for (auto _ : state) {
        store.edit([](AppData& d) { d.transactions.front().amount += 1; });
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_ExportPdf(benchmark::State& state)
{
    const AppData& data = fixture().store->data();
    const QString path = fixture().dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const QImage image = ReportPdf::render(
            reports::reportContentFigures(data, reports::ReportRange::Months12, Clock::now()), money::baseSymbol(data));
        const QByteArray pdf = ReportPdf::fromImage(image);
        benchmark::DoNotOptimize(ReportPdf::write(path, pdf).ok());
    }
}

} // namespace

BENCHMARK(BM_OpenReports)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SwitchRange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The Reports page at 100k transactions: opening the section, switching the range, catching up
// after one change of the document or of the saved reports alone (layout and paint included), and
// the PDF export's render, conversion and write.
#include "PageBench.h"

#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsPage.h"

using namespace kv;

namespace {

const QSize kPageSize(1000, 640);

bench::PageStore& fixture()
{
    static bench::PageStore f(bench::makeDocument(100000));
    return f;
}

void BM_OpenReports(benchmark::State& state)
{
    bench::openPage<ReportsPage>(state, kPageSize, *fixture().store);
}

void BM_SwitchRange(benchmark::State& state)
{
    ReportsPage view(*fixture().store);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int n) {
        view.setRange(n % 2 == 0 ? reports::ReportRange::Months12 : reports::ReportRange::Days30);
    });
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip,
                             [&](int) { store.edit([](AppData& d) { d.transactions.front().amount += 1; }); });
}

// A saved report added (an AI report arriving, or one deleted): no figure moves.
void BM_SavedReportChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int n) {
        SavedReport report;
        report.id = QUuid::createUuid();
        report.created = Clock::now();
        report.title = QStringLiteral("Report %1").arg(n);
        store.edit(DocumentChange::Reports, [&](AppData& d) { d.reports.append(report); });
    });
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
BENCHMARK(BM_SavedReportChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

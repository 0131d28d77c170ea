// The Reports page at 100k transactions: opening the section, switching the range, catching up
// after one edited or added transaction, a change it does not show, a whole new document or a
// change of the saved reports alone (layout and paint included), painting it again unchanged,
// and the PDF export's render, conversion and write.
#include "PageBench.h"

#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsPage.h"

#include <QUuid>

using namespace kv;

namespace {

const QSize kPageSize(1000, 640);

bench::PageStore& fixture()
{
    return bench::largePageStore();
}

void BM_OpenReports(benchmark::State& state)
{
    bench::openPage<ReportsPage>(state, kPageSize, *fixture().store, *fixture().figures);
}

void BM_SwitchRange(benchmark::State& state)
{
    ReportsPage view(*fixture().store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int n) {
        view.setRange(n % 2 == 0 ? reports::ReportRange::Months12 : reports::ReportRange::Days30);
    });
}

// One transaction's amount edited, as the editor saves it: the page catches up and is painted,
// with the events the change leaves delivered as they are on screen.
void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Deliver, [&](int n) {
        Transaction tx = store.data().transactions.at(10);
        tx.amount += (n % 2 == 0) ? 1 : -1;
        store.update(tx);
    });
}

// A transaction added (a charge of a payee the audit follows), then, untimed, taken away again so
// every iteration starts alike.
void BM_AddTransaction(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(20);
        tx.id = QUuid::createUuid();
        store.add(tx);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
        state.PauseTiming();
        store.deleteTransactions({tx.id});
        QCoreApplication::processEvents();
        view.grab();
        state.ResumeTiming();
    }
}

// A change of something the page does not show (a budget): only the paint is left.
void BM_UnrelatedChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Deliver, [&](int n) {
        store.edit(DocumentChange::Budgets, [&](AppData& d) {
            Budget b;
            b.category = QStringLiteral("Budget %1").arg(n);
            b.monthlyLimit = 100;
            d.budgets.append(b);
        });
    });
}

// A change that says nothing of what it touched (a whole document put in place): every figure is
// worked out again.
void BM_WholeDocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Deliver, [&](int) {
        store.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.front().amount += 1; });
    });
}

// The page painted again with nothing changed (scrolling, a window passing over it).
void BM_RepaintUnchanged(benchmark::State& state)
{
    ReportsPage view(*fixture().store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.grab());
}

// A saved report added (an AI report arriving, or one deleted): no figure moves.
void BM_SavedReportChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ReportsPage view(store, *fixture().figures);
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
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UnrelatedChange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeDocumentChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SavedReportChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

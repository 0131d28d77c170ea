// The Dashboard at 100k transactions: opening the section (build, layout, first paint) and the
// redraw after one change of the document with the page on screen, paint included; the figures
// alone for comparison.
#include "PageBench.h"

#include "core/finance/Anomalies.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Clock.h"
#include "gui/dashboard/DashboardPage.h"

using namespace kv;

namespace {

const QSize kPageSize(1100, 800);

bench::PageStore& fixture()
{
    return bench::largePageStore();
}

void BM_OpenDashboard(benchmark::State& state)
{
    bench::openPage<DashboardPage>(state, kPageSize, *fixture().store, *fixture().figures);
}

// One transaction added while the page is on screen, until the page has redrawn.
void BM_RedrawAfterOneChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DashboardPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int n) {
        Transaction tx;
        tx.payee = QStringLiteral("Bench %1").arg(n);
        tx.amount = 4.5;
        tx.date = Clock::now();
        tx.currency = store.data().settings.baseCurrency;
        store.add(tx);
    });
}

// Painting the whole page once with nothing changed: the part of a redraw that is paint alone.
void BM_PaintWholePage(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DashboardPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.grab());
}

// One transaction added, the store's own work and the page's refresh, without painting.
void BM_ChangeAndRefreshWithoutPaint(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DashboardPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    int n = 0;
    for (auto _ : state) {
        Transaction tx;
        tx.payee = QStringLiteral("Unpainted %1").arg(++n);
        tx.amount = 2.5;
        tx.date = Clock::now();
        store.add(tx);
    }
}

// The figures alone, without widgets.
void BM_RefreshFiguresOnly(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DashboardPage view(store, *fixture().figures);
    view.resize(kPageSize);
    for (auto _ : state)
        view.refresh();
}

// Each figure the page asks for, alone, to see where a redraw's time goes.
template <typename F>
void figure(benchmark::State& state, F&& f)
{
    const AppData& data = fixture().store->data();
    const QDateTime now = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(f(data, now));
}

void BM_Figure_Hero(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return DashboardFigures::hero(d, n); });
}
// Hero, month tiles, income history and projection from their shared passes, as the page asks.
void BM_Figure_Overview(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return DashboardFigures::overview(d, n); });
}
void BM_Figure_MonthTiles(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return DashboardFigures::monthTiles(d, n); });
}
void BM_Figure_Anomalies(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return Anomalies::anomalies(d, n).size(); });
}
void BM_Figure_Spending(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return PeriodFigures::spendByCategoryInMonthOf(d, n); });
}
void BM_Figure_History(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return PeriodFigures::monthlyHistory(d, 6, n); });
}
void BM_Figure_Budgets(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) {
        return BudgetFigures::budgetStatus(d, n).size() + BudgetFigures::effectiveLimits(d, n).size();
    });
}
void BM_Figure_Projection(benchmark::State& s)
{
    figure(s, [](const AppData& d, const QDateTime& n) { return DashboardFigures::projection(d, n); });
}

} // namespace

BENCHMARK(BM_Figure_Hero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_Overview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_MonthTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_Anomalies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_Spending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_History)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_Budgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Figure_Projection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDashboard)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RedrawAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PaintWholePage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ChangeAndRefreshWithoutPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefreshFiguresOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

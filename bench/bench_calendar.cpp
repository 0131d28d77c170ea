// The Calendar page at 100k transactions: opening the section, switching the month, choosing a day
// and catching up after one change of the document (layout and paint included).
#include "DocumentGenerator.h"

#include "core/store/AppStore.h"
#include "gui/calendar/CalendarView.h"
#include "gui/calendar/DayCell.h"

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

void BM_OpenCalendar(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        CalendarView view(store);
        view.resize(1000, 640);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_SwitchMonth(benchmark::State& state)
{
    CalendarView view(*fixture().store);
    view.resize(1000, 640);
    view.grab();
    int step = 1;
    for (auto _ : state) {
        view.shift(step);
        step = -step;
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_ChooseDay(benchmark::State& state)
{
    CalendarView view(*fixture().store);
    view.resize(1000, 640);
    view.grab();
    int i = 10;
    for (auto _ : state) {
        view.cells()[i]->click();
        i = i == 10 ? 20 : 10;
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    CalendarView view(store);
    view.resize(1000, 640);
    view.grab();
    for (auto _ : state) {
        store.edit([](AppData& d) { d.transactions.front().amount += 1; });
        benchmark::DoNotOptimize(view.grab());
    }
}

} // namespace

BENCHMARK(BM_OpenCalendar)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SwitchMonth)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChooseDay)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);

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

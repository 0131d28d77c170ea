// The Calendar page at 100k transactions: opening the section, switching the month, choosing a day
// and catching up after one change of the document (layout and paint included).
#include "PageBench.h"

#include "gui/calendar/CalendarPage.h"
#include "gui/calendar/DayCell.h"

using namespace kv;

namespace {

const QSize kPageSize(1000, 640);

bench::PageStore& fixture()
{
    // Built once, on the first call, and shared by every benchmark in this run, so the edits that
    // BM_DocumentChange makes stay in the document afterwards.
    static bench::PageStore f(bench::makeDocument(100000));
    return f;
}

void BM_OpenCalendar(benchmark::State& state)
{
    bench::openPage<CalendarPage>(state, kPageSize, *fixture().store, *fixture().figures);
}

void BM_SwitchMonth(benchmark::State& state)
{
    CalendarPage view(*fixture().store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    // An odd n shifts one month forward and an even n one month back, so consecutive calls move
    // between the same two months instead of drifting further away.
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int n) { view.shift(n % 2 == 1 ? 1 : -1); });
}

void BM_ChooseDay(benchmark::State& state)
{
    CalendarPage view(*fixture().store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    // Both cells are looked up by object name before any timing, and the lambda uses them without
    // a check, so the page must name its day cells this way.
    auto* tenth = view.findChild<DayCell*>(QStringLiteral("dayCell10"));
    auto* twentieth = view.findChild<DayCell*>(QStringLiteral("dayCell20"));
    // Alternating between the two cells makes each call choose a different day from the call
    // before it.
    bench::redrawAfterChange(state, view, bench::Events::Skip,
                             [&](int n) { (n % 2 == 1 ? tenth : twentieth)->click(); });
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    CalendarPage view(store, *fixture().figures);
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int) {
        // The amount grows by 1 on each call and is never reset, so after 10 calls the first
        // transaction is 10 higher.
        store.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.front().amount += 1; });
    });
}

} // namespace

BENCHMARK(BM_OpenCalendar)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SwitchMonth)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChooseDay)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

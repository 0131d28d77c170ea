// Every section's page at 100k transactions, side by side: opening it (build, lay out, paint) and
// catching up after one change of the document while it is open (an edited amount, a transaction
// added, one deleted and brought back), so that no page can fall behind unnoticed. One row per page.
#include "PageBench.h"

#include "core/model/Section.h"
#include "core/store/LedgerNotices.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/Pages.h"

#include <QUuid>

#include <memory>

using namespace kv;

namespace {

const QSize kPageSize(1100, 760);

bench::PageStore& fixture()
{
    return bench::largePageStore();
}

void registerPages()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerAllPages();
}

Section sectionOf(const benchmark::State& state)
{
    return sections::all().at(qsizetype(state.range(0)));
}

std::unique_ptr<QWidget> makePage(Section section)
{
    registerPages();
    std::unique_ptr<QWidget> page(PageRegistry::create(section, *fixture().store, *fixture().figures, nullptr));
    return page;
}

// The page built, shown and settled, ready for the timed part.
std::unique_ptr<QWidget> settledPage(benchmark::State& state)
{
    std::unique_ptr<QWidget> page = makePage(sectionOf(state));
    bench::showSettled(*page, kPageSize);
    state.SetLabel(sections::title(sectionOf(state)).toStdString());
    return page;
}

void BM_OpenPage(benchmark::State& state)
{
    (void)fixture();
    registerPages();
    const Section section = sectionOf(state);
    state.SetLabel(sections::title(section).toStdString());
    for (auto _ : state) {
        std::unique_ptr<QWidget> page = makePage(section);
        page->resize(kPageSize);
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// One transaction's amount edited, as the editor saves it.
void BM_EditAmount(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    std::unique_ptr<QWidget> page = settledPage(state);
    bench::redrawAfterChange(state, *page, bench::Events::Deliver, [&](int n) {
        Transaction tx = store.data().transactions.at(10);
        tx.amount += (n % 2 == 0) ? 1 : -1;
        store.update(tx);
    });
}

// A transaction added, then (untimed) taken away again so every iteration starts alike.
void BM_AddOne(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    std::unique_ptr<QWidget> page = settledPage(state);
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(20);
        tx.id = QUuid::createUuid();
        store.add(tx);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        store.deleteTransactions({tx.id});
        QCoreApplication::processEvents();
        page->grab();
        state.ResumeTiming();
    }
}

// A transaction deleted with Undo offered, then brought back: both timed.
void BM_DeleteAndUndo(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    std::unique_ptr<QWidget> page = settledPage(state);
    for (auto _ : state) {
        store.notices().deleteWithUndo({store.data().transactions.at(700).id});
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->grab());
        store.notices().undoDelete();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->grab());
    }
}

void everySection(benchmark::internal::Benchmark* b)
{
    for (qsizetype i = 0; i < sections::all().size(); ++i)
        b->Arg(int64_t(i));
}

} // namespace

BENCHMARK(BM_OpenPage)->Apply(everySection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditAmount)->Apply(everySection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddOne)->Apply(everySection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DeleteAndUndo)->Apply(everySection)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

// The Investments page with 200 holdings beside 100k transactions: opening the section, the page
// catching up after a holding changes, and a ledger change it does not read.
#include "DocumentGenerator.h"

#include "core/store/AppStore.h"
#include "gui/investments/InvestmentsPage.h"

#include <QApplication>
#include <QTemporaryDir>

#include "BenchStore.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kHoldings = 200;
const QSize kPageSize(780, 590);

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;

    Fixture()
    {
        store = std::make_unique<AppStore>(bench::quietStoreOptions(dir));
        AppData doc = bench::makeDocument(100000);
        doc.fxRates[QStringLiteral("EUR")] = 1.08;
        doc.holdings.clear();
        for (int n = 0; n < kHoldings; ++n) {
            Holding h;
            h.name = QStringLiteral("Holding %1").arg(n);
            h.symbol = QStringLiteral("sym%1").arg(n);
            h.kind = n % 3 == 0 ? HoldingKind::Crypto : HoldingKind::Stock;
            h.quantity = 1 + n % 17;
            h.currentPrice = 10.0 + n;
            h.costBasis = (10.0 + n) * (1 + n % 17) * (n % 2 ? 0.9 : 1.1);
            h.currency = n % 4 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
            doc.holdings.append(h);
        }
        store->setData(std::move(doc));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenSection(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        InvestmentsPage page(store);
        page.resize(kPageSize);
        benchmark::DoNotOptimize(page.grab());
    }
}

template <typename Change>
void onScreenChange(benchmark::State& state, Change&& change)
{
    AppStore& store = *fixture().store;
    InvestmentsPage page(store);
    page.resize(kPageSize);
    page.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        change(store, ++i);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page.grab());
    }
    state.counters["refreshes"] = page.refreshCount();
}

// A price changed (the editor's Save or a price update).
void BM_EditHolding(benchmark::State& state)
{
    onScreenChange(state, [](AppStore& store, int i) {
        store.edit(DocumentChange::Holdings, [&](AppData& d) { d.holdings[5].currentPrice = 100.0 + i; });
    });
}

// A transaction added in the ledger: nothing here reads it.
void BM_AddTransaction(benchmark::State& state)
{
    onScreenChange(state, [](AppStore& store, int i) {
        Transaction t;
        t.payee = QStringLiteral("Bench %1").arg(i);
        t.amount = 3;
        store.add(t);
    });
}

} // namespace

BENCHMARK(BM_OpenSection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EditHolding)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);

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

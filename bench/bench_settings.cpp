// The Settings page at 100k transactions: opening the section and catching up after one change of
// the document (layout and paint included), and opening the merchant-logos sheet, the one part that
// walks the transactions.
#include "DocumentGenerator.h"

#include "core/store/AppStore.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/SettingsPage.h"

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

void BM_OpenSettings(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        SettingsPage view(store);
        view.resize(1000, 640);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    SettingsPage view(store);
    view.resize(1000, 640);
    view.grab();
    for (auto _ : state) {
        store.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.front().amount += 1; });
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_OpenMerchantLogos(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        MerchantLogosSheet sheet(store);
        benchmark::DoNotOptimize(sheet.grab());
    }
}

} // namespace

BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenMerchantLogos)->Unit(benchmark::kMillisecond)->Iterations(10);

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

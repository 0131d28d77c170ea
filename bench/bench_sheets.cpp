// The shared sheets over a document of 100k transactions: opening the logo sheet (build, lay out,
// paint) and its redraw after one change of the document.
#include "DocumentGenerator.h"

#include "core/store/AppStore.h"
#include "gui/widgets/LogoAssignSheet.h"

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

const LogoTarget kTarget = LogoTarget::merchant(QStringLiteral("Acme Market"));

void BM_OpenLogoSheet(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        LogoAssignSheet sheet(store, kTarget, QStringLiteral("Acme Market"));
        sheet.adjustSize();
        benchmark::DoNotOptimize(sheet.grab());
    }
}

// One edit of the document while the sheet is up: the sheet follows the store and repaints.
void BM_LogoSheetAfterDocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    LogoAssignSheet sheet(store, kTarget, QStringLiteral("Acme Market"));
    sheet.adjustSize();
    sheet.grab();
    int n = 0;
    for (auto _ : state) {
        store.edit([&](AppData& d) { d.transactions[0].note = QString::number(++n); });
        benchmark::DoNotOptimize(sheet.grab());
    }
}

} // namespace

BENCHMARK(BM_OpenLogoSheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LogoSheetAfterDocumentChange)->Unit(benchmark::kMillisecond)->Iterations(20);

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

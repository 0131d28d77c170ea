// The shared sheets over a document of 100k transactions: opening the logo sheet (build, lay out,
// paint) and its redraw after one change of the document.
#include "PageBench.h"

#include "gui/widgets/LogoAssignSheet.h"

using namespace kv;

namespace {

bench::PageStore& fixture()
{
    static bench::PageStore f(bench::makeDocument(100000));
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
    bench::redrawAfterChange(state, sheet, bench::Events::Skip, [&](int n) {
        store.edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions[0].note = QString::number(n); });
    });
}

} // namespace

BENCHMARK(BM_OpenLogoSheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LogoSheetAfterDocumentChange)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

// The Investments page with 200 holdings beside 100k transactions: opening the section, the page
// catching up after a holding changes, and a ledger change it does not read.
#include "PageBench.h"

#include "gui/investments/InvestmentsPage.h"

using namespace kv;

namespace {

constexpr int kHoldings = 200;
const QSize kPageSize(780, 590);

bench::PageStore& fixture()
{
    static bench::PageStore f = [] {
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
        return bench::PageStore(doc);
    }();
    return f;
}

void BM_OpenSection(benchmark::State& state)
{
    bench::openPage<InvestmentsPage>(state, kPageSize, *fixture().store);
}

template <typename Change>
void onScreenChange(benchmark::State& state, Change&& change)
{
    AppStore& store = *fixture().store;
    InvestmentsPage page(store);
    bench::showSettled(page, kPageSize);
    bench::redrawAfterChange(state, page, bench::Events::Deliver, [&](int n) { change(store, n); });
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
    return bench::runPageBenchmarks(argc, argv);
}

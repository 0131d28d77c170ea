// The Accounts page at 100k transactions and 50 wallets: opening the section, and the page catching
// up (figures, cards, layout and paint) after one change of the document.
#include "PageBench.h"

#include "gui/wallets/WalletsPage.h"

using namespace kv;

namespace {

constexpr int kWallets = 50;
const QSize kPageSize(780, 590); // the page's part of a 1000 × 640 window

bench::PageStore& fixture()
{
    static bench::PageStore f = [] {
        AppData doc = bench::makeDocument(100000);
        const QList<AccountType>& types = allAccountTypes();
        const QStringList currencies = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("KES")};
        doc.fxRates[QStringLiteral("EUR")] = 1.08;
        doc.fxRates[QStringLiteral("KES")] = 0.0077;
        const QList<Account> generated = doc.accounts;
        while (doc.accounts.size() < kWallets) {
            Account a;
            const int n = int(doc.accounts.size());
            a.name = QStringLiteral("Wallet %1").arg(n);
            a.type = types.at(n % types.size());
            a.currency = currencies.at(n % currencies.size());
            a.openingBalance = 100.0 * n;
            a.creditLimit = a.type == AccountType::CreditCard ? 5000 : 0;
            doc.accounts.append(a);
        }
        // Spread the ledger over every wallet.
        for (qsizetype i = 0; i < doc.transactions.size(); ++i) {
            Transaction& t = doc.transactions[i];
            t.accountID = doc.accounts.at(i % kWallets).id;
            if (t.type == TxType::Transfer)
                t.transferAccountID = doc.accounts.at((i + 7) % kWallets).id;
        }
        return bench::PageStore(bench::newestFirst(std::move(doc)));
    }();
    return f;
}

void BM_OpenSection(benchmark::State& state)
{
    bench::openPage<WalletsPage>(state, kPageSize, *fixture().store, *fixture().figures);
}

// One change with the page on screen, until the page has redrawn.
template <typename Change>
void onScreenChange(benchmark::State& state, Change&& change)
{
    AppStore& store = *fixture().store;
    WalletsPage page(store, *fixture().figures);
    bench::showSettled(page, kPageSize);
    bench::redrawAfterChange(state, page, bench::Events::Deliver, [&](int n) { change(store, n); });
    state.counters["refreshes"] = page.refreshCount();
}

// A transaction added through the store (the ledger's add): every balance moves.
void BM_AddTransaction(benchmark::State& state)
{
    onScreenChange(state, [](AppStore& store, int i) {
        Transaction t;
        t.payee = QStringLiteral("Bench %1").arg(i);
        t.amount = 12.5;
        t.accountID = store.data().accounts.at(i % kWallets).id;
        store.add(t);
    });
}

// A wallet renamed (the editor's Save).
void BM_EditWallet(benchmark::State& state)
{
    onScreenChange(state, [](AppStore& store, int i) {
        Account a = store.data().accounts.at(3);
        a.name = QStringLiteral("Renamed %1").arg(i);
        store.edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts[3] = a; });
    });
}

// Only the figures, as one change works them out.
void BM_Overview(benchmark::State& state)
{
    const AppData& data = fixture().store->data();
    for (auto _ : state)
        benchmark::DoNotOptimize(WalletFigures::overview(data));
}

} // namespace

BENCHMARK(BM_OpenSection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EditWallet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Overview)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

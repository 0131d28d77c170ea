// Every figure a screen draws, on generated documents of 10k and 100k transactions.
#include "DocumentGenerator.h"

#include "core/finance/Anomalies.h"
#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/Search.h"
#include "core/finance/Snapshot.h"
#include "core/finance/WalletSummary.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace kv;

// Builds each size's document on the first call that asks for it and returns the same one
// afterwards. Each benchmark calls this before its timed loop, so generation is never timed.
const AppData& document(int transactions)
{
    // Keyed by transaction count. std::map keeps references to its elements valid when another
    // size is inserted, so a reference returned earlier stays usable.
    static std::map<int, AppData> cache;
    auto it = cache.find(transactions);
    if (it == cache.end())
        it = cache.emplace(transactions, bench::makeDocument(transactions)).first;
    return it->second;
}

// The generator's newest transaction lies on 30 November 2026.
const QDateTime kNow(QDate(2026, 11, 30), QTime(20, 0), Qt::UTC);

// Defines and registers one benchmark per figure. `data` is the document for the argument, 10,000
// or 100,000. `expr` runs once per iteration, and its result goes to DoNotOptimize so the call is
// not optimized away. The use site supplies the trailing semicolon.
#define KV_FIGURE(name, expr)                                                                                          \
    void name(benchmark::State& state)                                                                                 \
    {                                                                                                                  \
        const AppData& data = document(int(state.range(0)));                                                           \
        for (auto _ : state) {                                                                                         \
            auto result = (expr);                                                                                      \
            benchmark::DoNotOptimize(result);                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    BENCHMARK(name)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)

KV_FIGURE(BM_AllWalletBalances, Balances::currentBalances(data));
KV_FIGURE(BM_OneWalletBalance, Balances::balance(data, data.accounts.first(), Balances::distantFuture()));
KV_FIGURE(BM_NetWorth, Balances::netWorthFigures(data));
KV_FIGURE(BM_NetWorthHistory6, Balances::netWorthHistory(data, 6, kNow));
KV_FIGURE(BM_WalletSummary, WalletSummary::accountSummary(data));
KV_FIGURE(BM_MonthTotals, PeriodFigures::totalsInMonthOf(data, kNow));
KV_FIGURE(BM_MonthCategories, PeriodFigures::spendByCategoryInMonthOf(data, kNow));
KV_FIGURE(BM_MonthlyHistory6, PeriodFigures::monthlyHistory(data, 6, kNow));
KV_FIGURE(BM_AvgMonthlyIncome, PeriodFigures::avgMonthlyIncome(data, kNow));
KV_FIGURE(BM_History30Days, PeriodFigures::history(data, kNow.addDays(-30), CalendarUnit::Day, kNow));
KV_FIGURE(BM_CategorySeries12Months,
          PeriodFigures::categorySeries(data, kNow.addMonths(-12), CalendarUnit::Month, 5, kNow));
KV_FIGURE(BM_BudgetStatus, BudgetFigures::budgetStatus(data, kNow));
KV_FIGURE(BM_SafeToSpend, BudgetFigures::safeToSpend(data, kNow));
KV_FIGURE(BM_Anomalies, Anomalies::anomalies(data, kNow));
// The two queries are named as rare and common, so their times can be compared by how often three
// letters occur in the generated text.
KV_FIGURE(BM_SearchRare3Letters, Search::search(data, QStringLiteral("zqx")));
KV_FIGURE(BM_SearchCommon3Letters, Search::search(data, QStringLiteral("caf")));
KV_FIGURE(BM_Snapshot, Snapshot::financialContext(data, kNow));
KV_FIGURE(BM_KnownMerchants, Search::knownMerchants(data));

// The budgets page draws one progress row per budget, each asking for its effective limit.
void BM_EffectiveLimitOfEveryBudget(benchmark::State& state)
{
    const AppData& data = document(int(state.range(0)));
    for (auto _ : state) {
        // Each budget's limit is added into one sum and handed to DoNotOptimize, so every
        // effectiveLimit call is kept.
        double sum = 0;
        for (const Budget& b : data.budgets)
            sum += BudgetFigures::effectiveLimit(data, b, kNow);
        benchmark::DoNotOptimize(sum);
    }
    // The argument does not set the number of budgets, so it is reported beside the time per run.
    state.counters["budgets"] = double(data.budgets.size());
}
BENCHMARK(BM_EffectiveLimitOfEveryBudget)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An import of 200 rows checked against the stored transactions.
void BM_DuplicateFlags200(benchmark::State& state)
{
    const AppData& data = document(int(state.range(0)));
    // The first 200 stored transactions are the candidates, so each one is also in the stored
    // list. The copy is made once, outside the timed loop.
    const QList<Transaction> candidates = data.transactions.mid(0, 200);
    for (auto _ : state) {
        // The flags for all 200 candidates are worked out against the whole stored list on every
        // iteration.
        auto flags = Search::duplicateFlags(data, candidates);
        benchmark::DoNotOptimize(flags);
    }
}
BENCHMARK(BM_DuplicateFlags200)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which reads the benchmark flags and runs every benchmark registered above. No Qt
// application is created for these figures.
BENCHMARK_MAIN();

// The four planning pages at 100k transactions with 200 budgets, 200 recurring items, 200 goals and
// 200 wishes: opening each page (built, laid out and painted, as choosing the section does) and
// its redraw after one change of its own records, until the page has caught up. Rows below the
// first screenful are made while the page is idle; opening until all exist is measured as well.
#include "PageBench.h"

#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/wishlist/WishlistPage.h"

#include <memory>
#include <type_traits>

using namespace kv;

namespace {

constexpr int kRecords = 200;
const QSize kPageSize(1200, 860);

AppData planningDocument()
{
    AppData doc = bench::newestFirst(bench::makeDocument(100000));
    const QStringList categories = {"Groceries", "Dining", "Transport", "Shopping", "Entertainment", "Bills"};
    doc.budgets.clear();
    doc.recurring.clear();
    doc.goals.clear();
    doc.wishlist.clear();
    for (int i = 0; i < kRecords; ++i) {
        Budget b;
        b.category = categories.at(i % categories.size());
        b.subcategory = i < int(categories.size()) ? QString() : QStringLiteral("Sub %1").arg(i);
        b.monthlyLimit = 100 + i;
        b.rollover = i % 3 == 0;
        doc.budgets.append(b);

        RecurringRule r;
        r.name = QStringLiteral("Item %1").arg(i);
        r.amount = 10 + i;
        r.type = i % 5 == 0 ? TxType::Income : TxType::Expense;
        r.frequency = allRecurFrequencies().at(i % 4);
        r.nextDate = Clock::now().addDays(1 + i);
        r.enabled = i % 7 != 0;
        doc.recurring.append(r);

        SavingsGoal g;
        g.name = QStringLiteral("Goal %1").arg(i);
        g.target = 1000 + i;
        g.saved = 10 * i;
        if (i % 2 == 0)
            g.targetDate = Clock::now().addDays(30 + i);
        doc.goals.append(g);

        WishlistItem w;
        w.name = QStringLiteral("Wish %1").arg(i);
        w.price = 50 + i;
        w.saved = i;
        w.priority = allWishPriorities().at(i % 4);
        w.note = i % 3 == 0 ? QStringLiteral("A note") : QString();
        doc.wishlist.append(w);
    }
    return doc;
}

bench::PageStore& fixture()
{
    static bench::PageStore f(planningDocument());
    return f;
}

// A page as its section builds it: the pages that read the figures cache get the fixture's.
template <typename Page>
std::unique_ptr<Page> makePage()
{
    if constexpr (std::is_constructible_v<Page, AppStore&, LedgerFigures&>)
        return std::make_unique<Page>(*fixture().store, *fixture().figures);
    else
        return std::make_unique<Page>(*fixture().store);
}

void settle(QWidget& page)
{
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(page.grab());
}

// Rows past the first screenful are made shortly after the page shows, in one go; this makes
// them at once (the work the idle pass does, without its pause) and lets the page catch up.
void settleAllRows(PlanningPage& page)
{
    settle(page);
    page.rows()->rowAt(page.rows()->count() - 1);
    settle(page);
}

template <typename Page>
void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        const std::unique_ptr<Page> page = makePage<Page>();
        page->resize(kPageSize);
        page->show();
        settle(*page);
    }
}

// Opening until every row exists (screen readers and keyboard focus reach them all): the page
// stays usable meanwhile, so this is the total work rather than the wait before the first paint.
template <typename Page>
void BM_OpenAllRows(benchmark::State& state)
{
    for (auto _ : state) {
        const std::unique_ptr<Page> page = makePage<Page>();
        page->resize(kPageSize);
        page->show();
        settleAllRows(*page);
    }
}

// One record of the page's own list changes; the page redraws from the store's signal.
template <typename Page, typename Change>
void redrawAfterChange(benchmark::State& state, DocumentChange::Parts part, Change change)
{
    AppStore& store = *fixture().store;
    const std::unique_ptr<Page> page = makePage<Page>();
    page->resize(kPageSize);
    page->show();
    settleAllRows(*page);
    int n = 0;
    for (auto _ : state) {
        store.edit(part, [&](AppData& d) { change(d, ++n); });
        settle(*page);
    }
}

void BM_RedrawBudgets(benchmark::State& state)
{
    redrawAfterChange<BudgetsPage>(state, DocumentChange::Budgets,
                                   [](AppData& d, int n) { d.budgets[n % kRecords].monthlyLimit += 1; });
}

// The newest transaction's amount edited, as the editor saves it: the store names the one
// transaction that changed.
void BM_RedrawBudgetsAfterATransaction(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    BudgetsPage page(store, *fixture().figures);
    page.resize(kPageSize);
    page.show();
    settleAllRows(page);
    int n = 0;
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(0);
        tx.amount = 10 + ++n % 2;
        store.update(tx);
        settle(page);
    }
}

void BM_RedrawRecurring(benchmark::State& state)
{
    redrawAfterChange<RecurringPage>(state, DocumentChange::Recurring,
                                     [](AppData& d, int n) { d.recurring[n % kRecords].amount += 1; });
}

void BM_RedrawGoals(benchmark::State& state)
{
    redrawAfterChange<GoalsPage>(state, DocumentChange::Goals,
                                 [](AppData& d, int n) { d.goals[n % kRecords].saved += 1; });
}

void BM_RedrawWishlist(benchmark::State& state)
{
    redrawAfterChange<WishlistPage>(state, DocumentChange::Wishlist,
                                    [](AppData& d, int n) { d.wishlist[n % kRecords].saved += 1; });
}

} // namespace

BENCHMARK(BM_Open<BudgetsPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<RecurringPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<GoalsPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<WishlistPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAllRows<BudgetsPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAllRows<RecurringPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAllRows<GoalsPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAllRows<WishlistPage>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBudgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBudgetsAfterATransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawRecurring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawGoals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawWishlist)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

// The Debts & Credit page with 500 debts of 50 payments each beside 100k transactions: opening the
// section (build, layout and paint), a change of one debt until the page has caught up, a ledger
// change the page ignores, and opening a debt's payment history.
#include "PageBench.h"

#include "core/model/DateHelpers.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/DebtsPage.h"

using namespace kv;

namespace {

constexpr int kDebts = 500;
constexpr int kPayments = 50;
const QSize kPageSize(780, 590); // the detail area of the smallest window

QList<Debt> makeDebts()
{
    const QDateTime start = QDateTime(QDate(2022, 1, 1), QTime(12, 0), Qt::UTC);
    QList<Debt> debts;
    for (int i = 0; i < kDebts; ++i) {
        Debt d;
        d.title = QStringLiteral("Debt %1").arg(i);
        d.counterparty = QStringLiteral("Counterparty %1").arg(i % 37);
        d.kind = i % 3 == 0 ? DebtKind::OwedToMe : DebtKind::IOwe;
        d.principal = 5000 + i * 13;
        d.currency = i % 7 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
        d.settled = i % 5 == 0;
        d.isInstallment = i % 2 == 0;
        d.installmentAmount = 100;
        if (i % 4 == 0)
            d.dueDate = dates::addMonths(start, i % 60);
        if (i % 6 == 0)
            d.interestNote = QStringLiteral("Fixed rate, reviewed every year");
        for (int p = 0; p < kPayments; ++p) {
            DebtPayment payment;
            payment.date = dates::addDays(start, p * 14 + i);
            payment.amount = 50 + (p % 9);
            payment.note = p % 10 == 0 ? QStringLiteral("Transfer") : QString();
            d.payments.append(payment);
        }
        debts.append(d);
    }
    return debts;
}

bench::PageStore& fixture()
{
    static bench::PageStore f = [] {
        AppData doc = bench::newestFirst(bench::makeDocument(100000));
        doc.debts = makeDebts();
        return bench::PageStore(doc);
    }();
    return f;
}

// Build, lay out and paint the page once, as choosing the section does (the detail area of the
// smallest window), with the events that follow; tearing the page down is not timed.
void BM_OpenPage(benchmark::State& state)
{
    bench::openPageWithEvents<DebtsPage>(state, kPageSize, *fixture().store);
}

// Settling and unsettling one debt with the page on screen: the store's change, the page's refresh,
// its layout and paint.
void BM_ChangeOneDebt(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DebtsPage view(store);
    bench::showSettled(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Deliver, [&](int) {
        store.edit(DocumentChange::Debts, [](AppData& d) { d.debts[1].settled = !d.debts[1].settled; });
    });
}

// A ledger change while the page is up: the page has nothing to redo.
void BM_TransactionChangeWithPage(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    DebtsPage view(store);
    view.resize(kPageSize);
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(10);
        tx.note = tx.note == QStringLiteral("x") ? QStringLiteral("y") : QStringLiteral("x");
        store.update(tx);
    }
}

void BM_OpenHistory(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    const QUuid id = store.data().debts.at(1).id;
    for (auto _ : state) {
        DebtPaymentsSheet sheet(store, id);
        benchmark::DoNotOptimize(sheet.grab());
    }
}

} // namespace

BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ChangeOneDebt)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TransactionChangeWithPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

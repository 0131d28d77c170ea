// The Transactions page at 100k transactions: opening the section, a filter change, one typed
// search letter, a change of the document and painting a scrolled list.
#include "DocumentGenerator.h"

#include "store/AppStore.h"
#include "transactions/LedgerModel.h"
#include "transactions/TransactionsView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;

    Fixture()
    {
        AppStore::Options o;
        o.locations.dataDirectory = dir.filePath(QStringLiteral("data"));
        o.locations.userDefaultsFile = dir.filePath(QStringLiteral("d.conf"));
        o.singleInstance = false;
        o.saveDelayMs = 3600000;
        store = std::make_unique<AppStore>(o);
        store->setData(bench::makeDocument(100000));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Build, lay out and paint the page once, as choosing the section does.
void BM_OpenSection(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        TransactionsView view(store);
        view.resize(780, 590);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_FilterByType(benchmark::State& state)
{
    TransactionsView view(*fixture().store);
    view.resize(780, 590);
    auto* type = view.findChild<QComboBox*>(QStringLiteral("typeFilter"));
    int i = 0;
    for (auto _ : state) {
        type->setCurrentIndex(++i % 2 == 0 ? 0 : 1);
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}

void BM_TypeSearchLetter(benchmark::State& state)
{
    TransactionsView view(*fixture().store);
    view.resize(780, 590);
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("ledgerSearch"));
    int i = 0;
    for (auto _ : state) {
        // One more letter, then back: the list is filtered on every keystroke.
        search->setText(++i % 2 == 0 ? QStringLiteral("ma") : QStringLiteral("m"));
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    TransactionsView view(store);
    view.resize(780, 590);
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(10);
        tx.note = tx.note == QStringLiteral("x") ? QStringLiteral("y") : QStringLiteral("x");
        store.update(tx);
    }
}

// A change while rows are selected: the page drops ids of transactions that are gone.
void BM_DocumentChangeWithSelection(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    TransactionsView view(store);
    view.resize(780, 590);
    QSet<QUuid> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(store.data().transactions.at(i * 997).id);
    view.setSelection(ids);
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(10);
        tx.note = tx.note == QStringLiteral("x") ? QStringLiteral("y") : QStringLiteral("x");
        store.update(tx);
    }
}

// The store's own share of a change, for comparison with BM_DocumentChange.
void BM_DocumentChangeWithoutPage(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        Transaction tx = store.data().transactions.at(10);
        tx.note = tx.note == QStringLiteral("x") ? QStringLiteral("y") : QStringLiteral("x");
        store.update(tx);
    }
}

void BM_LedgerModelRefresh(benchmark::State& state)
{
    LedgerModel model(*fixture().store);
    for (auto _ : state)
        model.refresh();
}

void BM_PaintScrolledList(benchmark::State& state)
{
    TransactionsView view(*fixture().store);
    view.resize(780, 590);
    view.show();
    QListView* list = view.listView();
    QScrollBar* bar = list->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((bar->maximum() / 97) * (++step % 97));
        benchmark::DoNotOptimize(list->viewport()->grab());
    }
}

} // namespace

BENCHMARK(BM_OpenSection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterByType)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypeSearchLetter)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChangeWithSelection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChangeWithoutPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LedgerModelRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PaintScrolledList)->Unit(benchmark::kMillisecond)->Iterations(50);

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

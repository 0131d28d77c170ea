// The Transactions page at 100k transactions: opening the section, a filter change, one typed
// search letter, a change of the document and painting a scrolled list; then each kind of change
// with the page on screen, measured until the page has caught up (its layout and paint included).
#include "PageBench.h"

#include "gui/transactions/LedgerActions.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <ctime>
#include <map>
#include <memory>

using namespace kv;

namespace {

const QSize kPageSize(780, 590);

bench::PageStore& fixture()
{
    return bench::largePageStore();
}

// Build, lay out and paint the page once, as choosing the section does.
void BM_OpenSection(benchmark::State& state)
{
    bench::openPage<TransactionsPage>(state, kPageSize, *fixture().store);
}

void BM_FilterByType(benchmark::State& state)
{
    TransactionsPage view(*fixture().store);
    view.resize(kPageSize);
    auto* type = view.findChild<QComboBox*>(QStringLiteral("typeFilter"));
    auto* model = view.findChild<LedgerModel*>(QStringLiteral("ledgerModel"));
    int i = 0;
    for (auto _ : state) {
        type->setCurrentIndex(++i % 2 == 0 ? 0 : 1);
        benchmark::DoNotOptimize(model->rowCount());
    }
}

void BM_TypeSearchLetter(benchmark::State& state)
{
    TransactionsPage view(*fixture().store);
    view.resize(kPageSize);
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("ledgerSearch"));
    auto* model = view.findChild<LedgerModel*>(QStringLiteral("ledgerModel"));
    int i = 0;
    for (auto _ : state) {
        // One more letter, then back: the list is filtered on every keystroke.
        search->setText(++i % 2 == 0 ? QStringLiteral("ma") : QStringLiteral("m"));
        benchmark::DoNotOptimize(model->rowCount());
    }
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    TransactionsPage view(store);
    view.resize(kPageSize);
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
    TransactionsPage view(store);
    view.resize(kPageSize);
    QSet<QUuid> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(store.data().transactions.at(qsizetype(i) * 997).id);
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

// A change of the list that names no rows: the model works every row out again (days from its cache).
void BM_LedgerModelRefresh(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    LedgerModel model(store);
    for (auto _ : state)
        store.edit(DocumentChange::Transactions, [](AppData&) {});
}

// A new model, as opening the section makes: local days converted afresh.
void BM_LedgerModelBuild(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        LedgerModel model(store);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_PaintScrolledList(benchmark::State& state)
{
    TransactionsPage view(*fixture().store);
    view.resize(kPageSize);
    view.show();
    auto* list = view.findChild<QListView*>(QStringLiteral("ledgerList"));
    QScrollBar* bar = list->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((bar->maximum() / 97) * (++step % 97));
        benchmark::DoNotOptimize(list->viewport()->grab());
    }
}

// The page on screen, settled; `change` runs once per iteration and the events it leaves (the
// list's delayed layout, the repaint) are processed inside the measured time.
template <typename Change>
void onScreenChange(benchmark::State& state, Change change)
{
    AppStore& store = *fixture().store;
    TransactionsPage view(store);
    bench::showSettled(view, kPageSize);
    int i = 0;
    for (auto _ : state) {
        change(view, store, ++i, state);
        QCoreApplication::processEvents();
    }
}

// One change of one transaction with the page kept as the window keeps it: on screen (range 0) or
// set aside after another section was chosen (range 1, hidden). What one row costs, whichever.
template <typename Change>
void keptPageChange(benchmark::State& state, Change change)
{
    AppStore& store = *fixture().store;
    TransactionsPage view(store);
    bench::showSettled(view, kPageSize);
    while (view.findChild<LedgerModel*>(QStringLiteral("ledgerModel"))->isBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (state.range(0) == 1)
        view.hide();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        change(store, ++i);
        QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 1 ? "set aside" : "on screen");
}

void BM_KeptAddOne(benchmark::State& state)
{
    keptPageChange(state, [](AppStore& store, int i) {
        Transaction tx = store.data().transactions.at(20);
        tx.id = QUuid::createUuid();
        tx.date = tx.date.addSecs(i);
        store.add(tx);
    });
}

void BM_KeptDeleteOne(benchmark::State& state)
{
    keptPageChange(
        state, [](AppStore& store, int) { store.notices().deleteWithUndo({store.data().transactions.at(900).id}); });
}

void BM_KeptEditOne(benchmark::State& state)
{
    keptPageChange(state, [](AppStore& store, int i) {
        Transaction tx = store.data().transactions.at(300);
        tx.amount += i % 2 ? 1 : -1; // its day's net moves too
        store.update(tx);
    });
}

// What a merged save of another device's 1,000 edits spread over the ledger costs the kept page:
// the rows where they stand, their days and the figures.
void BM_KeptEditSpread(benchmark::State& state)
{
    keptPageChange(state, [](AppStore& store, int i) {
        const QString note = QStringLiteral("changed on the other device %1").arg(i);
        store.editTracked([&note](AppData& d) -> std::optional<DocumentChange> {
            const qsizetype n = d.transactions.size();
            QSet<QUuid> ids;
            for (qsizetype k = 0; k < 1000; ++k) {
                Transaction& tx = d.transactions[(n / 1000) * k + 3];
                tx.note = note;
                ids.insert(tx.id);
            }
            return DocumentChange::transactions({}, {}, std::move(ids));
        });
    });
}

void BM_AddOne(benchmark::State& state)
{
    onScreenChange(state, [](TransactionsPage&, AppStore& store, int i, benchmark::State&) {
        Transaction tx = store.data().transactions.at(20);
        tx.id = QUuid::createUuid();
        tx.date = QDateTime::currentDateTimeUtc().addSecs(i);
        store.add(tx);
    });
}

void BM_DeleteOne(benchmark::State& state)
{
    // As the row menu's "Delete" does.
    onScreenChange(state, [](TransactionsPage&, AppStore& store, int, benchmark::State&) {
        store.notices().deleteWithUndo({store.data().transactions.at(500).id});
    });
}

void BM_UndoDelete(benchmark::State& state)
{
    onScreenChange(state, [](TransactionsPage&, AppStore& store, int, benchmark::State& s) {
        s.PauseTiming();
        store.notices().deleteWithUndo({store.data().transactions.at(700).id});
        QCoreApplication::processEvents();
        s.ResumeTiming();
        store.notices().undoDelete();
    });
}

void BM_Recategorize100Selected(benchmark::State& state)
{
    onScreenChange(state, [](TransactionsPage& view, AppStore& store, int i, benchmark::State& s) {
        s.PauseTiming();
        QSet<QUuid> ids;
        for (int k = 0; k < 100; ++k)
            ids.insert(store.data().transactions.at(37 * k + 11).id);
        view.setSelection(ids);
        QCoreApplication::processEvents();
        s.ResumeTiming();
        view.findChild<LedgerActions*>(QStringLiteral("ledgerActions"))
            ->recategorizeSelection(i % 2 ? QStringLiteral("Dining") : QStringLiteral("Groceries"));
    });
}

void BM_EditThroughEditor(benchmark::State& state)
{
    onScreenChange(state, [](TransactionsPage& view, AppStore& store, int i, benchmark::State& s) {
        s.PauseTiming();
        TransactionEditorSheet* editor = view.openEditor(store.data().transactions.at(300), false);
        editor->findChild<QLineEdit*>(QStringLiteral("noteField"))->setText(QStringLiteral("edited %1").arg(i));
        QCoreApplication::processEvents();
        s.ResumeTiming();
        editor->primaryButton()->click();
        s.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s.ResumeTiming();
    });
}

// Every row selected and deleted from the bulk bar, then its Undo, with the page on screen and the
// figures cache warm (the dashboard's figures and the subscriptions read once): the GUI thread's
// share of each, until the page has caught up (a layout left to a worker is waited for outside the
// measured time).
void waitForRows(TransactionsPage& view)
{
    auto* model = view.findChild<LedgerModel*>(QStringLiteral("ledgerModel"));
    while (model->isBuilding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

void BM_DeleteEveryRowThenUndo(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    LedgerFigures& figures = *fixture().figures;
    TransactionsPage view(store);
    bench::showSettled(view, kPageSize);
    waitForRows(view);
    const bool undo = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(figures.dashboardOverview(QDateTime::currentDateTime()));
        benchmark::DoNotOptimize(figures.detectSubscriptions());
        QSet<QUuid> all;
        for (const Transaction& t : store.data().transactions)
            all.insert(t.id);
        view.setSelection(all);
        QCoreApplication::processEvents();
        if (undo) {
            view.findChild<LedgerActions*>(QStringLiteral("ledgerActions"))->deleteSelection();
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        if (undo)
            store.notices().undoDelete();
        else
            view.findChild<LedgerActions*>(QStringLiteral("ledgerActions"))->deleteSelection();
        QCoreApplication::processEvents();
        state.PauseTiming();
        waitForRows(view);
        if (!undo)
            store.notices().undoDelete();
        waitForRows(view);
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- one change, by the ledger's size

// The GUI thread's processor time, which a busy machine does not stretch as it does the clock.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A ledger of `count` transactions with the page on screen and the figures every page reads summed,
// as the window keeps them once the dashboard has been shown.
struct SizedLedger
{
    explicit SizedLedger(int count)
        : fixture(bench::newestFirst(bench::makeDocument(count)))
        , view(*fixture.store)
    {
        bench::showSettled(view, kPageSize);
        waitForRows(view);
        LedgerFigures& figures = *fixture.figures;
        figures.sumInBackground();
        while (figures.isRebuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        benchmark::DoNotOptimize(figures.dashboardOverview(QDateTime::currentDateTime()));
        QCoreApplication::processEvents();
    }
    bench::PageStore fixture;
    TransactionsPage view;
    bool scrolledToMiddle = false;
};

std::map<int, std::unique_ptr<SizedLedger>>& sizedLedgers()
{
    static auto* made = new std::map<int, std::unique_ptr<SizedLedger>>;
    return *made;
}

SizedLedger& sizedLedger(int count)
{
    std::map<int, std::unique_ptr<SizedLedger>>& made = sizedLedgers();
    if (made.empty())
        qAddPostRoutine([] { sizedLedgers().clear(); }); // the pages go while the application is there
    std::unique_ptr<SizedLedger>& ledger = made[count];
    if (!ledger)
        ledger = std::make_unique<SizedLedger>(count);
    return *ledger;
}

enum class OneChange
{
    Add,    // as a Quick Add's save
    Edit,   // an editor's save of one transaction
    Delete, // the row menu's Delete
    Undo,   // the undo of that delete
};

// The row menu of the row in the middle of the ledger, opened as a right click opens it: the list
// is scrolled there once, and the row under the point is then the next one each time.
QMenu* openMiddleRowMenu(SizedLedger& ledger)
{
    auto* list = ledger.view.findChild<QListView*>(QStringLiteral("ledgerList"));
    auto* model = ledger.view.findChild<LedgerModel*>(QStringLiteral("ledgerModel"));
    if (!ledger.scrolledToMiddle) {
        int row = model->rowCount() / 2;
        while (model->isHeader(row))
            ++row;
        list->scrollTo(model->index(row), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        ledger.scrolledToMiddle = true;
    }
    QPoint point = list->viewport()->rect().center();
    if (model->isHeader(list->indexAt(point).row()))
        point.ry() += list->visualRect(list->indexAt(point)).height();
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(list->viewport(), &click);
    return ledger.view.findChild<QMenu*>(QStringLiteral("rowMenu"));
}

// What one change costs the GUI thread, until the page has caught up, in processor milliseconds.
double oneChange(SizedLedger& ledger, OneChange kind, int i)
{
    AppStore& store = *ledger.fixture.store;
    const qsizetype middle = store.data().transactions.size() / 2;
    // A delete, and the delete an undo brings back, are chosen from the row menu as a user does.
    QMenu* menu = kind == OneChange::Delete || kind == OneChange::Undo ? openMiddleRowMenu(ledger) : nullptr;
    if ((kind == OneChange::Delete || kind == OneChange::Undo) && !menu)
        qFatal("the row menu did not open");
    if (kind == OneChange::Undo) {
        menu->findChild<QAction*>(QStringLiteral("rowDeleteAction"))->trigger();
        menu->close();
        waitForRows(ledger.view);
    }
    const double before = threadCpuMs();
    switch (kind) {
    case OneChange::Add: {
        Transaction tx = store.data().transactions.at(20);
        tx.id = QUuid::createUuid();
        tx.date = QDateTime::currentDateTimeUtc().addSecs(i);
        store.add(tx);
        break;
    }
    case OneChange::Edit: {
        Transaction tx = store.data().transactions.at(middle);
        tx.amount += i % 2 ? 1 : -1;
        store.update(tx);
        break;
    }
    case OneChange::Delete:
        menu->findChild<QAction*>(QStringLiteral("rowDeleteAction"))->trigger();
        menu->close();
        break;
    case OneChange::Undo:
        store.notices().undoDelete();
        break;
    }
    waitForRows(ledger.view);
    const double spent = threadCpuMs() - before;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed menu
    return spent;
}

// One change at 10,000 and at 300,000 transactions: a change must cost the GUI thread the same
// whatever the ledger holds. The counters give each size's processor time per change and their
// ratio (300k over 10k), the figure to read; the time column is the 300k one.
void BM_OneChangeRatio(benchmark::State& state)
{
    const auto kind = static_cast<OneChange>(state.range(0));
    SizedLedger& small = sizedLedger(10000);
    SizedLedger& large = sizedLedger(300000);
    double atSmall = 0;
    double atLarge = 0;
    int i = 0;
    for (auto _ : state) {
        ++i;
        atSmall += oneChange(small, kind, i);
        const double large300k = oneChange(large, kind, i);
        atLarge += large300k;
        state.SetIterationTime(large300k / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms_10k"] = atSmall / n;
    state.counters["cpu_ms_300k"] = atLarge / n;
    state.counters["ratio"] = atSmall > 0 ? atLarge / atSmall : 0;
    static const char* const kLabels[] = {"add one (a Quick Add's save)", "edit one", "delete one (row menu)",
                                          "undo of that delete"};
    state.SetLabel(kLabels[state.range(0)]);
}

} // namespace

BENCHMARK(BM_OneChangeRatio)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteEveryRowThenUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterByType)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypeSearchLetter)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChangeWithSelection)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChangeWithoutPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LedgerModelRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LedgerModelBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintScrolledList)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_KeptAddOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeptDeleteOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeptEditOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeptEditSpread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddOne)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DeleteOne)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoDelete)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Recategorize100Selected)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EditThroughEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

// Store figures at 100k transactions: GUI-thread time per save, time until a save is on disk,
// load at start (in the constructor, and on the worker thread as the application does, with the
// peak memory it takes), a save that has to merge a file another program changed, and how long the
// GUI thread is held when a QuorbMCP addition is merged in and the figures catch up.
#include "DocumentGenerator.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/model/LargeLists.h"
#include "core/store/AppStore.h"
#include "core/store/FileOps.h"
#include "core/store/TransactionOrder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kv;

namespace {

const AppData& document()
{
    static const AppData doc = bench::makeDocument(100000);
    return doc;
}

AppStore::Options optionsFor(const QTemporaryDir& dir)
{
    AppStore::Options o;
    o.locations = StoreLocations{dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("d.conf"))};
    o.secrets = std::make_shared<MemorySecretStore>();
    o.saveDelayMs = 1000000; // saves only when the benchmark asks
    return o;
}

void waitIdle(AppStore& store)
{
    while (store.saves().isSaving()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void BM_SaveGuiThreadTime(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    store.setData(document());
    store.saves().saveNow();
    waitIdle(store);
    int i = 0;
    for (auto _ : state) {
        store.edit(DocumentChange::Settings, [&](AppData& d) { d.settings.userName = QString::number(++i); });
        QElapsedTimer t;
        t.start();
        store.saves().saveNow(); // what the GUI thread pays; the rest runs on the save thread
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        waitIdle(store);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveGuiThreadTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// What the GUI thread pays to change one transaction after a save (the saved lineage must not make
// every edit copy the whole list).
void BM_EditAfterSave(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    store.setData(document());
    int i = 0;
    // The store's list starts out shared with the generated document, which a loaded one never is.
    store.edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions[0].note = QString::number(++i); });
    int shared = 0;
    for (auto _ : state) {
        store.saves().saveNow();
        waitIdle(store);
        // A list still shared with the save queue is what makes the edit copy all of it.
        shared += store.data().transactions.isDetached() ? 0 : 1;
        QElapsedTimer t;
        t.start();
        store.edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions[0].note = QString::number(++i); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["shared_before_edit"] = shared;
}
BENCHMARK(BM_EditAfterSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveUntilOnDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    store.setData(document());
    store.saves().saveNow();
    waitIdle(store);
    int i = 0;
    for (auto _ : state) {
        store.edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions[0].note = QString::number(++i); });
        store.saves().saveNow();
        waitIdle(store);
    }
}
BENCHMARK(BM_SaveUntilOnDisk)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadAtStart(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        AppStore store(optionsFor(dir));
        store.setData(document());
        store.saves().saveNow();
        waitIdle(store);
    }
    for (auto _ : state) {
        AppStore store(optionsFor(dir)); // load, base rate, start-up hooks
        benchmark::DoNotOptimize(store.data().transactions.size());
        state.PauseTiming();
        store.saves().saveNow();
        waitIdle(store);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAtStart)->Unit(benchmark::kMillisecond)->Iterations(5);

long statusKb(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// From creating the store to the document being in (start-up steps included), as the application
// loads: the GUI thread is free meanwhile. Reports the peak memory the load added, against the
// size of the file.
void BM_LoadInBackground(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        AppStore store(optionsFor(dir));
        store.setData(document());
        store.saves().saveNow();
        waitIdle(store);
    }
    AppStore::Options options = optionsFor(dir);
    options.loadInBackground = true;
    const double fileKb = QFileInfo(options.locations.localDataFile()).size() / 1024.0;
    double worstPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What earlier iterations freed goes back to the system: the load takes its memory afresh,
        // as it does in a program just started, and the peak counts all of it.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = statusKb("VmRSS");
        state.ResumeTiming();
        auto store = std::make_unique<AppStore>(options);
        while (store->isLoading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(100);
        }
        state.PauseTiming();
        worstPeak = std::max(worstPeak, (statusKb("VmHWM") - before) / fileKb);
        benchmark::DoNotOptimize(store->data().transactions.size());
        store.reset();
        state.ResumeTiming();
    }
    state.counters["peak_x_file"] = worstPeak;
}
BENCHMARK(BM_LoadInBackground)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveMergingAChangedFile(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    store.setData(document());
    store.saves().saveNow();
    waitIdle(store);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppData other = store.data();
        other.transactions[5].note = QStringLiteral("elsewhere %1").arg(++i);
        fileops::writeAtomically(store.saves().dataFilePath(), DataFile::encode(other).value());
        store.edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions[0].note = QString::number(i); });
        state.ResumeTiming();
        store.saves().saveNow();
        waitIdle(store);
    }
}
BENCHMARK(BM_SaveMergingAChangedFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest the event loop was held by one event (outermost dispatches only), since the last reset.
class StallMeter : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer held;
        held.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        s_longestNs = std::max(s_longestNs, held.nsecsElapsed());
        --m_depth;
        return handled;
    }

    static qint64 takeLongestNs() { return std::exchange(s_longestNs, 0); }

private:
    int m_depth = 0;
    static inline qint64 s_longestNs = 0;
};

// QuorbMCP's add_transaction appended a row at the end of the file, then a Quick Add here saves and
// merges it: the longest single block of the GUI thread while the merged document comes back and
// is announced (the figures cache follows the change there), and the first figures read after it,
// as a page redrawing does.
void BM_MergedQuorbWriteGuiBlock(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    AppData doc = document();
    txorder::sort(doc.transactions);
    store.setData(doc);
    store.saves().saveNow();
    waitIdle(store);
    LedgerFigures figures(store);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    (void)figures.monthlyHistory(12, now);
    (void)figures.totalsInMonthOf(now);
    std::vector<double> figuresMs;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppData other = store.data();
        Transaction added;
        added.payee = QStringLiteral("MCP %1").arg(++i);
        added.amount = 12;
        added.date = now.addDays(-40);
        other.transactions.append(added); // where QuorbMCP puts it: at the end
        fileops::writeAtomically(store.saves().dataFilePath(), DataFile::encode(other).value());
        Transaction quick;
        quick.payee = QStringLiteral("Quick %1").arg(i);
        quick.date = now;
        store.add(quick);
        (void)figures.totalsInMonthOf(now);
        store.saves().saveNow();
        StallMeter::takeLongestNs();
        const qsizetype expected = store.data().transactions.size() + 1;
        state.ResumeTiming();
        waitIdle(store);
        const double blockNs = double(StallMeter::takeLongestNs());
        if (store.data().transactions.size() != expected) {
            state.SkipWithError("the merged addition did not come in");
            break;
        }
        QElapsedTimer read;
        read.start();
        (void)figures.monthlyHistory(12, now);
        (void)figures.totalsInMonthOf(now);
        figuresMs.push_back(double(read.nsecsElapsed()) / 1e6);
        state.SetIterationTime(blockNs / 1e9);
    }
    std::sort(figuresMs.begin(), figuresMs.end());
    state.counters["figures_read_ms"] = figuresMs.empty() ? 0 : figuresMs[figuresMs.size() / 2];
}
BENCHMARK(BM_MergedQuorbWriteGuiBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Eight other writers (QuorbMCP instances) call back to back, each holding data.json.lock for a short
// write; the application's save has to find its turn among them. Reports the time from saveNow() until
// the save finished and how many saves gave up waiting.
void BM_SaveBehindBusyWriters(benchmark::State& state)
{
    QTemporaryDir dir;
    AppStore store(optionsFor(dir));
    store.saves().saveNow();
    waitIdle(store);
    const QString lockPath = dir.filePath(QStringLiteral("data/data.json.lock"));
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    writers.reserve(8);
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&] {
            while (!stop) {
                QLockFile lock(lockPath);
                lock.setStaleLockTime(10000);
                while (!stop && !lock.tryLock(0))
                    QThread::msleep(5 + QRandomGenerator::global()->bounded(10));
                if (stop)
                    break;
                QThread::msleep(25); // read, change and write the file
                lock.unlock();
                QThread::msleep(QRandomGenerator::global()->bounded(20));
            }
        });
    }
    int failed = 0;
    int i = 0;
    std::vector<double> waits;
    for (auto _ : state) {
        bool ok = true;
        auto c = QObject::connect(&store.saves(), &SaveQueue::saveFinished, [&](bool written) { ok = written; });
        store.edit(DocumentChange::Settings, [&](AppData& d) { d.settings.userName = QString::number(++i); });
        QElapsedTimer t;
        t.start();
        store.saves().saveNow();
        waitIdle(store);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        waits.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(c);
        if (!ok)
            ++failed;
    }
    stop = true;
    for (auto& w : writers)
        w.join();
    std::sort(waits.begin(), waits.end());
    state.counters["failed"] = failed;
    state.counters["median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
    state.counters["max_ms"] = waits.empty() ? 0 : waits.back();
}
BENCHMARK(BM_SaveBehindBusyWriters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    keepLargeBlocksForReuse(); // as the application does
    StallMeter app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

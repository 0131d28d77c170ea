#pragma once

// The harness the page benchmarks share: one quiet store per program, opening a page (build, lay
// out, paint) and the redraw after one change of the document. Widgets only: include it from a
// benchmark that links a page folder.

#include "BenchStore.h"
#include "DocumentGenerator.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/AppData.h"
#include "core/model/DataFile.h"
#include "core/model/LargeLists.h"
#include "core/store/AppStore.h"
#include "core/store/TransactionOrder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kv::bench {

// Newest first, as the application keeps the list (the first change of a list read in another
// order sorts it once, which a benchmark of one change must not time).
inline AppData newestFirst(AppData doc)
{
    txorder::sort(doc.transactions);
    return doc;
}

// A quiet store over one document, made once per program (see pageStore) and kept for every
// benchmark in it, with the figures cache the pages read beside it.
struct PageStore
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<LedgerFigures> figures;

    // The store reads the document from its file, as the application does, so the list it holds is
    // laid out as a loaded one is.
    explicit PageStore(const AppData& doc)
    {
        const AppStore::Options options = quietStoreOptions(dir);
        QDir().mkpath(options.locations.dataDirectory);
        QFile file(options.locations.localDataFile());
        const auto bytes = DataFile::encode(doc);
        if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The benchmark's document could not be written");
        file.close();
        store = std::make_unique<AppStore>(options);
        figures = std::make_unique<LedgerFigures>(*store);
    }
};

// The store most page benchmarks share: 100,000 transactions, newest first, made on first use.
inline PageStore& largePageStore()
{
    static PageStore f(newestFirst(makeDocument(100000)));
    return f;
}

// Build, lay out and paint the page once per iteration, as choosing the section does.
template <typename Page, typename... Args>
void openPage(benchmark::State& state, QSize size, Args&&... args)
{
    for (auto _ : state) {
        Page page(args...);
        page.resize(size);
        benchmark::DoNotOptimize(page.grab());
    }
}

// As openPage, with the events that follow the first paint; tearing the page down is not timed.
template <typename Page, typename... Args>
void openPageWithEvents(benchmark::State& state, QSize size, Args&&... args)
{
    for (auto _ : state) {
        auto* page = new Page(args...);
        page->resize(size);
        benchmark::DoNotOptimize(page->grab());
        QApplication::processEvents();
        state.PauseTiming();
        delete page;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Sized, shown and settled, ready for the timed part.
inline void showSettled(QWidget& page, QSize size)
{
    page.resize(size);
    page.show();
    QCoreApplication::processEvents();
}

// Sized and painted once off screen, ready for the timed part.
inline void paintedOffScreen(QWidget& page, QSize size)
{
    page.resize(size);
    page.grab();
}

// Whether the events a change leaves (the delayed layout, the repaint) are delivered inside the
// measured time before the page is painted: a page on screen needs them, one painted off screen
// by grab() alone does not.
enum class Events
{
    Deliver,
    Skip
};

// `change(n)` runs once per iteration (n counts from 1); then the page is painted.
template <typename Change>
void redrawAfterChange(benchmark::State& state, QWidget& page, Events events, Change&& change)
{
    int n = 0;
    for (auto _ : state) {
        change(++n);
        if (events == Events::Deliver)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page.grab());
    }
}

// main() of a page benchmark: offscreen unless a platform is named. `prepare` builds what the
// benchmarks share (a document, a store) before any timing starts.
inline int runPageBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    keepLargeBlocksForReuse(); // as the application does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kv::bench

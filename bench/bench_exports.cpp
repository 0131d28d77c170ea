// The exports at 100k transactions as the user starts them: the ledger's "Export CSV…" and "Export
// Excel (.xlsx)…", Settings' two data exports and the Reports page's "Export PDF", each from its
// own control with the save panel answered, until the file is in place and the control is idle
// again. Timed is what the GUI thread spends (its processor time: the work a worker does is not
// counted, and the loop sleeps while it waits), and the longest the window went without answering,
// read from a 1 ms timer that ticks between events (counter `stall_ms`, the worst iteration; a
// tick late by more than its interval is a stall).
#include "PageBench.h"

#include "gui/reports/ReportsPage.h"
#include "gui/settings/SettingsPage.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/FilePanels.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <ctime>
#include <functional>

using namespace kv;

namespace {

const QSize kPageSize(1000, 640);

bench::PageStore& fixture()
{
    return bench::largePageStore();
}

// The save panel answered with one path, as the user picks it.
class AnsweringPanel : public FileDialogs
{
public:
    QString path;

    std::optional<QString> saveFile(const QString&, const QString&) override { return path; }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return true; }
};

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs `start` once per iteration and the event loop until the file is there and the route is
// `idle` again, timing the GUI thread's processor time and the longest gap between two ticks.
void exportRoute(benchmark::State& state, QWidget& page, const QString& fileName, const std::function<void()>& start,
                 const std::function<bool()>& idle)
{
    AnsweringPanel panel;
    panel.path = fixture().dir.filePath(fileName);
    FilePanels::setDialogsForTesting(&panel);
    page.resize(kPageSize);
    page.show();
    QCoreApplication::processEvents();

    double worstStall = 0;
    for (auto _ : state) {
        QFile::remove(panel.path);
        QElapsedTimer sinceTick;
        double stall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        const double before = threadCpuMs();
        sinceTick.start();
        start();
        while (!(QFile::exists(panel.path) && idle()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
        state.SetIterationTime((threadCpuMs() - before) / 1e3);
        worstStall = std::max(worstStall, stall);
    }
    state.counters["stall_ms"] = worstStall;
    FilePanels::setDialogsForTesting(nullptr);
}

QAction* ledgerItem(TransactionsPage& page, const char* name)
{
    return page.findChild<QAction*>(QString::fromLatin1(name));
}

bool ledgerIdle(TransactionsPage& page)
{
    return !FilePanels::isAsking() && ledgerItem(page, "importCsvAction")->isEnabled() &&
           ledgerItem(page, "exportCsvAction")->isEnabled();
}

void BM_LedgerExportCsv(benchmark::State& state)
{
    TransactionsPage page(*fixture().store);
    exportRoute(
        state, page, QStringLiteral("ledger.csv"), [&] { ledgerItem(page, "exportCsvAction")->trigger(); },
        [&] { return ledgerIdle(page); });
}

void BM_LedgerExportWorkbook(benchmark::State& state)
{
    TransactionsPage page(*fixture().store);
    exportRoute(
        state, page, QStringLiteral("ledger.xlsx"), [&] { ledgerItem(page, "exportXlsxAction")->trigger(); },
        [&] { return ledgerIdle(page); });
}

void settingsRoute(benchmark::State& state, const QString& fileName, const char* button)
{
    SettingsPage page(*fixture().store);
    auto* pressed = page.findChild<QPushButton*>(QString::fromLatin1(button));
    exportRoute(
        state, page, fileName, [&] { pressed->click(); }, [&] { return pressed->isEnabled(); });
}

void BM_SettingsExportWorkbook(benchmark::State& state)
{
    settingsRoute(state, QStringLiteral("backup.xlsx"), "exportExcelButton");
}

void BM_SettingsExportCsv(benchmark::State& state)
{
    settingsRoute(state, QStringLiteral("settings.csv"), "exportCsvButton");
}

void BM_ReportsExportPdf(benchmark::State& state)
{
    ReportsPage page(*fixture().store, *fixture().figures);
    auto* pressed = page.findChild<QPushButton*>(QStringLiteral("reportsExportPDF"));
    exportRoute(
        state, page, QStringLiteral("report.pdf"), [&] { pressed->click(); }, [&] { return pressed->isEnabled(); });
}

} // namespace

BENCHMARK(BM_LedgerExportCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LedgerExportWorkbook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SettingsExportWorkbook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SettingsExportCsv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReportsExportPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv, [] { fixture(); });
}

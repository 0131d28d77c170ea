// How long the window does not answer during a user's action, in the real program at 100,000
// transactions and 5,000 contacts: the program's own start and main window, driven as a user does
// (the sidebar, menus, buttons, keys), while a thread keeps asking the GUI thread to answer (an
// event posted every millisecond) and, with the accessibility bridge on, another asks the window
// for its extents over the AT-SPI bus as a screen reader's process would. Each action's figure is
// the longest wait in it, from the input until its outcome shows and the program is quiet again
// (its save written, its workers done): an event-loop stall, not the cost of one function.
//
// The actions run once each, in this order, in one run of the program: later ones build on earlier
// ones (the first choice of a page in a run, the undo of the delete before it). Run a fresh process
// per sample; bench/stalls/run_stalls.py runs several, with the bridge off and on, on two cores, and
// prints the table. Never a gate on time.
#include "FakeAIProviders.h"
#include "StackSampler.h"
#include "StallMeter.h"
#include "StallProgram.h"
#include "UserInput.h"

#include "core/model/DataFile.h"
#include "core/model/LargeLists.h"
#include "core/store/AppStore.h"
#include "core/store/LedgerNotices.h"
#include "core/store/SecretsService.h"
#include "core/store/SyncFolderService.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/FilePanels.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kv;
using namespace kv::bench;

namespace {

// After an action's outcome shows and the program has nothing left to do, this much longer is
// watched: what it deferred (a queued call, a delayed layout, a repaint) runs in it.
constexpr int kQuietTailMs = 400;

struct Run
{
    std::unique_ptr<StallProgram> program;
    std::unique_ptr<EventPingMeter> ping;
    std::unique_ptr<BusExtentsProbe> bus;
    bool started = false;
};

Run& run()
{
    static Run r;
    return r;
}

StallProgram& program()
{
    return *run().program;
}

// The bus probe starts once the bridge has its bus and the window its accessible.
void probeTheBus()
{
    Run& r = run();
    if (r.started && (!r.bus || !r.bus->isRunning()))
        r.bus = std::make_unique<BusExtentsProbe>(&r.program->window());
}

// The action's figures: the longest wait of each meter between `from` and `to`.
void report(benchmark::State& state, StallClock::time_point from, StallClock::time_point to)
{
    const double pinged = run().ping->log().longestMs(from, to);
    double longest = pinged;
    state.counters["stall_ms"] = pinged;
    // The GUI thread's own processor time in its costliest wait: steadier than the wait on a busy machine.
    state.counters["stall_cpu_ms"] = run().ping->log().mostCpuMs(from, to);
    state.counters["bridge"] = QAccessible::isActive() ? 1 : 0;
    if (run().bus && run().bus->isRunning()) {
        const double bus = run().bus->log().longestMs(from, to);
        state.counters["bus_ms"] = bus;
        longest = std::max(longest, bus);
    }
    state.SetIterationTime(longest / 1000.0);
    // KV_STALLS_WAITS=<ms>: every wait of the action longer than that, to find which block it is.
    if (const int over = qEnvironmentVariableIntValue("KV_STALLS_WAITS"); over > 0) {
        for (const auto& [at, length] : run().ping->log().waitsOver(over, from, to))
            qInfo("  a wait of %.0f ms at +%.0f ms", length, at);
    }
    StackSampler::print(from, to);
}

// The user's input of an action. It calls `start` just before the input that counts, when what
// comes first (opening a menu) does not; otherwise all of it counts.
using Input = std::function<void(const std::function<void()>& start)>;

// An input that counts from its first event.
Input counted(std::function<void()> input)
{
    return [input = std::move(input)](const std::function<void()>&) { input(); };
}

// Runs one action: its input, then the event loop until `done` holds and the program is quiet.
// Whatever `prepare` does first is not counted.
void measure(benchmark::State& state, const std::function<void()>& prepare, const Input& act,
             const std::function<bool()>& done)
{
    if (!run().started) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        const QString stray = program().closeStrayAlerts();
        if (!stray.isEmpty())
            qWarning("An alert was open before the action: %s", qPrintable(stray));
        probeTheBus();
        if (prepare)
            prepare();
        input::waitFor([] { return program().idle(); });
        input::runFor(kQuietTailMs);
        StallClock::time_point from = StallClock::now();
        act([&from] { from = StallClock::now(); });
        if (!input::waitFor(done)) {
            state.SkipWithError("the action's outcome did not show");
            return;
        }
        input::waitFor([] { return program().idle(); });
        input::runFor(kQuietTailMs);
        report(state, from, StallClock::now());
    }
}

template <typename T = QWidget>
T* find(QWidget* within, const char* name)
{
    return within ? within->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// A visible top-level window named `name`.
QWidget* window(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name) && top->isVisible())
            return top;
    }
    return nullptr;
}

QWidget* ledger()
{
    return program().page(Section::Transactions);
}

QListView* ledgerList()
{
    return find<QListView>(ledger(), "ledgerList");
}

int ledgerRows()
{
    QListView* list = ledgerList();
    return list && list->model() ? list->model()->rowCount() : -1;
}

qsizetype storedCount()
{
    return program().store().data().transactions.size();
}

void showSection(Section section)
{
    if (!program().page(section)) {
        input::chooseSection(&program().window(), section);
        input::waitFor([section] { return program().page(section) != nullptr; });
    }
}

bool ledgerShown()
{
    return ledgerRows() > 0;
}

// ---------------------------------------------------------------- start-up

class FirstExpose : public QObject
{
public:
    std::optional<StallClock::time_point> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!at && event->type() == QEvent::Expose) {
            if (auto* shown = qobject_cast<QWindow*>(watched); shown && shown->isExposed())
                at = StallClock::now();
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_StartUp(benchmark::State& state)
{
    state.SetLabel("start-up: the longest block after the window first answers");
    for (auto _ : state) {
        FirstExpose expose;
        qApp->installEventFilter(&expose);
        run().started = program().start();
        if (!run().started || !input::waitFor([&] { return expose.at.has_value(); })) {
            state.SkipWithError("the window did not come on screen");
            return;
        }
        qApp->removeEventFilter(&expose);
        // The start's last step; with the lock on, the page comes on screen under the lock screen.
        const bool loaded = input::waitFor([] {
            probeTheBus();
            return program().startUp().hasReached(StartStep::ChecksRun);
        });
        if (!loaded) {
            state.SkipWithError("the document did not load");
            return;
        }
        input::waitFor([] { return program().idle(); });
        input::runFor(kQuietTailMs);
        report(state, *expose.at, StallClock::now());
    }
    // The keyboard goes where the clicks go, as on a desktop whose window manager activates the
    // window.
    QWidget& window = program().window();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    input::waitFor([&window] { return QApplication::activeWindow() == &window; }, 10000);
}

// The floor of this run: the longest wait while the program has nothing to do (a second of its
// window on screen, no input), which the machine's other work and the meters themselves cause. The
// figures of the actions read against it.
void BM_IdleFloor(benchmark::State& state)
{
    state.SetLabel("the idle floor (a second with no input)");
    measure(state, {}, counted([] { input::runFor(1000); }), [] { return true; });
}

// ---------------------------------------------------------------- the ledger

void choosePage(benchmark::State& state, Section section, const char* label, const std::function<bool()>& shown)
{
    state.SetLabel(label);
    measure(state, {}, counted([section] { input::chooseSection(&program().window(), section); }),
            [section, shown] { return program().page(section) && (!shown || shown()); });
}

void BM_TransactionsFirstTime(benchmark::State& state)
{
    choosePage(state, Section::Transactions, "choose Transactions in the sidebar (first time)", ledgerShown);
}

void BM_SelectAll(benchmark::State& state)
{
    state.SetLabel("select all (Ctrl+A in the ledger)");
    measure(
        state,
        [] {
            showSection(Section::Transactions);
            input::clickRow(ledgerList(), 0);
        },
        counted([] { input::key(Qt::Key_A, Qt::ControlModifier, ledgerList()); }),
        [] {
            // Every transaction; the days' headings are not rows one selects.
            auto* count = find<QLabel>(ledger(), "bulkCount");
            return count && count->text() == QStringLiteral("%1 selected").arg(storedCount());
        });
}

qsizetype g_beforeDelete = 0;

void BM_BulkDelete(benchmark::State& state)
{
    state.SetLabel("select all rows, bulk Delete");
    measure(
        state, [] { g_beforeDelete = storedCount(); }, counted([] { input::click(find(ledger(), "bulkDelete")); }),
        [] { return storedCount() == 0; });
}

void BM_UndoDelete(benchmark::State& state)
{
    state.SetLabel("Undo of that delete (the banner)");
    measure(state, {}, counted([] { input::click(find(ledger(), "undoBannerUndo")); }),
            [] { return storedCount() == g_beforeDelete && ledgerRows() > 0; });
}

void BM_SearchKey(benchmark::State& state)
{
    state.SetLabel("a search key");
    int rows = 0;
    measure(
        state,
        [&rows] {
            showSection(Section::Transactions);
            find(ledger(), "ledgerSearch")->setFocus(Qt::MouseFocusReason);
            rows = ledgerRows();
        },
        counted([] { input::key(Qt::Key_Z); }), [&rows] { return ledgerRows() != rows; });
    // Back to every row, outside the figures.
    auto* search = find<QLineEdit>(ledger(), "ledgerSearch");
    search->selectAll();
    input::key(Qt::Key_Backspace, Qt::NoModifier, search);
    input::waitFor([] { return ledgerRows() >= storedCount(); });
}

void BM_Recategorise(benchmark::State& state)
{
    state.SetLabel("re-categorise about 1,100 selected rows");
    quint64 revision = 0;
    measure(
        state,
        [&revision] {
            showSection(Section::Transactions);
            input::clickRow(ledgerList(), 0);
            input::clickRow(ledgerList(), 1099, Qt::ShiftModifier);
            find(ledger(), "bulkRecategorize")->setFocus(Qt::TabFocusReason);
            revision = program().store().revision();
        },
        counted([] { input::key(Qt::Key_Down); }), [&revision] { return program().store().revision() != revision; });
    if (auto* clear = find<QAbstractButton>(ledger(), "bulkClearSelection"); clear && clear->isVisible())
        clear->click();
}

void BM_EditorOpen(benchmark::State& state)
{
    state.SetLabel("the editor's open (a double click on a row)");
    measure(
        state, [] { showSection(Section::Transactions); }, counted([] { input::doubleClickRow(ledgerList(), 2); }),
        [] {
            auto* editor = find(&program().window(), "transactionEditor");
            return editor && editor->isVisible();
        });
    if (auto* editor = find(&program().window(), "transactionEditor")) {
        input::key(Qt::Key_Escape, Qt::NoModifier, editor);
        input::waitFor([] { return !find(&program().window(), "transactionEditor"); });
    }
}

void BM_Dashboard(benchmark::State& state)
{
    choosePage(state, Section::Dashboard, "the Dashboard switch", {});
}

void BM_TransactionsAgain(benchmark::State& state)
{
    choosePage(state, Section::Transactions, "choose Transactions in the sidebar (again)", ledgerShown);
}

void BM_ImportCsv(benchmark::State& state)
{
    state.SetLabel("Import CSV\u2026 of 10,000 rows");
    qsizetype before = 0;
    measure(
        state,
        [&before] {
            showSection(Section::Transactions);
            before = storedCount();
        },
        [](const std::function<void()>& start) {
            input::withMenu([] { input::click(find(ledger(), "importExportButton")); },
                            [&start](QMenu* menu) {
                                start();
                                input::clickItem(menu, QStringLiteral("importCsvAction"));
                            });
        },
        [&before] {
            // A few of the bank's rows pass for ones the ledger holds.
            return storedCount() > before &&
                   MessageBoxPresenter::shown(ledger(), QStringLiteral("importCompleteAlert")) != nullptr;
        });
    program().closeStrayAlerts();
}

// ---------------------------------------------------------------- quick add and QuorbMCP

QWidget* quickAdd()
{
    return window("quickAddWindow");
}

void fillQuickAdd(const QString& payee, const QString& amount)
{
    auto* amountField = find(quickAdd(), "amountField");
    input::click(amountField);
    input::key(Qt::Key_A, Qt::ControlModifier, amountField);
    input::type(amountField, amount);
    auto* payeeField = find<QLineEdit>(quickAdd(), "payeeField");
    payeeField->clear();
    input::type(payeeField, payee);
}

void BM_QuickAddOpen(benchmark::State& state)
{
    state.SetLabel("Quick Add open (File \u25B8 Quick Add\u2026)");
    measure(
        state, {},
        [](const std::function<void()>& start) {
            input::chooseFromMenuBar(&program().window(), QStringLiteral("File"), QStringLiteral("quickAddAction"),
                                     start);
        },
        [] { return quickAdd() != nullptr; });
}

void BM_QuickAddSave(benchmark::State& state)
{
    state.SetLabel("Quick Add save");
    qsizetype before = 0;
    measure(
        state,
        [&before] {
            fillQuickAdd(QStringLiteral("Corner bakery"), QStringLiteral("12.34"));
            before = storedCount();
        },
        counted([] { input::click(find(quickAdd(), "addButton")); }),
        [&before] { return storedCount() == before + 1; });
}

// QuorbMCP's add_transaction, through its standard input, as an assistant's client calls it.
bool addThroughQuorbMcp()
{
    QString tool = qEnvironmentVariable("KV_QUORB_MCP");
    if (tool.isEmpty())
        tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/mcp/quorb-mcp");
    QProcess mcp;
    mcp.start(tool, {});
    if (!mcp.waitForStarted())
        return false;
    mcp.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26",)"
              R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
              "\n"
              R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
              "\n"
              R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"add_transaction",)"
              R"("arguments":{"amount":7.5,"payee":"Ferry via assistant","category":"Transport"}}})"
              "\n");
    mcp.closeWriteChannel();
    input::waitFor([&mcp] { return mcp.state() == QProcess::NotRunning; }, 60000);
    return mcp.readAllStandardOutput().contains("Added:");
}

void BM_McpThenQuickAdd(benchmark::State& state)
{
    state.SetLabel("a QuorbMCP add_transaction, then a Quick Add whose save merges it in");
    qsizetype before = 0;
    bool added = false;
    measure(
        state,
        [&] {
            added = addThroughQuorbMcp();
            fillQuickAdd(QStringLiteral("Newsstand"), QStringLiteral("3.20"));
            before = storedCount();
        },
        counted([] { input::click(find(quickAdd(), "addButton")); }),
        [&before] { return storedCount() == before + 2; });
    if (!added)
        state.SkipWithError("QuorbMCP did not add its transaction (KV_QUORB_MCP names the program)");
    if (QWidget* shown = quickAdd())
        shown->close();
}

// Another device's save in the folder: the document as this window holds it, 1,000 transactions
// spread over the ledger with a new note, written over the data file as a sync service puts it.
constexpr int kOtherDeviceChanges = 1000;

QString otherDeviceNote(int round)
{
    return QStringLiteral("changed on the other device %1").arg(round);
}

bool writeOtherDevicesFile(int round, const QString& path = program().dataFile())
{
    AppData doc = program().store().data();
    const qsizetype n = doc.transactions.size();
    for (int k = 0; k < kOtherDeviceChanges; ++k)
        doc.transactions[(n / kOtherDeviceChanges) * k + 3].note = otherDeviceNote(round);
    const auto bytes = DataFile::encode(doc);
    if (!bytes)
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.value()) == bytes.value().size() && file.commit();
}

void BM_OtherDeviceThenQuickAdd(benchmark::State& state)
{
    state.SetLabel("a Quick Add whose save merges another device's 1,000 changed transactions");
    qsizetype before = 0;
    bool written = false;
    measure(
        state,
        [&] {
            if (!quickAdd())
                input::chooseFromMenuBar(&program().window(), QStringLiteral("File"), QStringLiteral("quickAddAction"));
            input::waitFor([] { return quickAdd() != nullptr; });
            written = writeOtherDevicesFile(1);
            fillQuickAdd(QStringLiteral("Kiosk"), QStringLiteral("4.10"));
            before = storedCount();
        },
        counted([] { input::click(find(quickAdd(), "addButton")); }),
        [&before, note = otherDeviceNote(1)] {
            // Cheap, as it is asked on the GUI thread all through the action: the new row is in
            // and the store took the merge (the last of the changed transactions has its note).
            const TransactionList& txs = program().store().data().transactions;
            if (txs.size() != before + 1)
                return false;
            const qsizetype looked = 2 * txs.size() / kOtherDeviceChanges + 8;
            for (qsizetype i = txs.size() - 1; i >= 0 && txs.size() - i <= looked; --i) {
                if (txs.at(i).note == note)
                    return true;
            }
            return false;
        });
    if (!written)
        state.SkipWithError("the other device's file could not be written");
    if (QWidget* shown = quickAdd())
        shown->close();
}

// ---------------------------------------------------------------- other pages

void BM_AssistantFirstTime(benchmark::State& state)
{
    choosePage(state, Section::Assistant, "choose Assistant in the sidebar (first time)", {});
}

// ---------------------------------------------------------------- the statement import, the search

// A pasted statement of this many rows, as the AI reads it: new payees over the last half year, and
// every 19th row a purchase the ledger holds already, which the review leaves unticked.
constexpr int kStatementRows = 2000;

QJsonObject statementRow(const QString& date, const QString& payee, double amount, const QString& type,
                         const QString& category)
{
    return {{"date", date}, {"payee", payee}, {"amount", amount},    {"currency", ""},
            {"type", type}, {"note", ""},     {"category", category}};
}

QJsonObject statementReading(const AppData& doc)
{
    static const char* const kPayees[] = {"Momo Mart", "Uber", "Kofi Kiosk", "Electric Co", "Starbucks", "Pharmacy"};
    QJsonArray rows;
    const QDate today = QDate::currentDate();
    const QString& base = doc.settings.baseCurrency;
    qsizetype stored = 0;
    for (int i = 0; i < kStatementRows; ++i) {
        if (i % 19 == 18) {
            // The next stored expense along the ledger, as the bank lists it.
            while (stored < doc.transactions.size() && (doc.transactions.at(stored).type != TxType::Expense ||
                                                        doc.transactions.at(stored).currency != base))
                ++stored;
            if (stored < doc.transactions.size()) {
                const Transaction& tx = doc.transactions.at(stored);
                stored += 97;
                rows.append(statementRow(tx.date.toLocalTime().date().toString(Qt::ISODate), tx.payee, tx.amount,
                                         QStringLiteral("Expense"), tx.category));
                continue;
            }
        }
        const bool income = i % 10 == 0;
        rows.append(statementRow(today.addDays(-(i % 180)).toString(Qt::ISODate),
                                 QStringLiteral("%1 %2").arg(QLatin1String(kPayees[i % 6])).arg(i),
                                 income ? 250 + i % 50 : 1 + (i * 37) % 9000 / 100.0,
                                 income ? QStringLiteral("Income") : QStringLiteral("Expense"),
                                 income ? QStringLiteral("Salary") : QStringLiteral("Groceries")));
    }
    return QJsonObject{{"bank", "MTN MoMo"}, {"matched_account", ""}, {"transactions", rows}};
}

QDialog* statementSheet()
{
    return find<QDialog>(&program().window(), "statementImportSheet");
}

QPushButton* statementPrimary()
{
    return find<QPushButton>(statementSheet(), "statementPrimary");
}

// The statement pasted, read by the (fake) AI and under review, as the user sees it before Import.
bool statementUnderReview()
{
    if (!program().store().secrets().anyAIKey()) {
        program().store().secrets().setAIKey(AIProvider::Anthropic, QStringLiteral("sk-ant-bench"));
        input::waitFor([] { return program().idle(); });
    }
    program().ai().reply(200, test::anthropicReply(statementReading(program().store().data())));
    showSection(Section::Transactions);
    input::withMenu([] { input::click(find(ledger(), "importExportButton")); },
                    [](QMenu* menu) { input::clickItem(menu, QStringLiteral("importStatementAction")); });
    if (!input::waitFor([] { return statementSheet() && statementSheet()->isVisible(); }))
        return false;
    QStringList lines;
    for (int i = 0; i < kStatementRows; ++i)
        lines.append(QStringLiteral("2026-01-%1  POS PURCHASE %2  -%3").arg(i % 28 + 1).arg(i).arg(i % 90 + 1));
    find<QPlainTextEdit>(statementSheet(), "statementText")->setPlainText(lines.join(QLatin1Char('\n')));
    input::click(statementPrimary());
    return input::waitFor([] {
        QPushButton* primary = statementPrimary();
        return primary && primary->isEnabled() && primary->text().startsWith(QStringLiteral("Import "));
    });
}

void BM_StatementImport(benchmark::State& state)
{
    qsizetype before = 0;
    QString label = QStringLiteral("the statement import's Import of a %1-row statement").arg(kStatementRows);
    measure(
        state,
        [&] {
            if (!statementUnderReview()) {
                state.SkipWithError("the statement did not come under review");
                return;
            }
            label = QStringLiteral("the statement import's \u201C%1\u201D of a %2-row statement")
                        .arg(statementPrimary()->text())
                        .arg(kStatementRows);
            before = storedCount();
        },
        counted([] { input::click(statementPrimary()); }),
        [&before] {
            return storedCount() > before &&
                   MessageBoxPresenter::shown(statementSheet(), QStringLiteral("importedAlert")) != nullptr;
        });
    state.SetLabel(label.toStdString());
    program().closeStrayAlerts();
    input::waitFor([] { return !statementSheet() || !statementSheet()->isVisible(); }, 10000);
}

QDialog* globalSearch()
{
    return find<QDialog>(&program().window(), "globalSearch");
}

bool searchShowsHint()
{
    QWidget* hits = find(globalSearch(), "searchHits");
    return hits && !hits->isVisible();
}

void BM_GlobalSearchClear(benchmark::State& state)
{
    state.SetLabel("clear a global search that found many (Ctrl+F, a query, its count heard, Ctrl+A and Delete)");
    measure(
        state,
        [] {
            input::chooseFromMenuBar(&program().window(), QStringLiteral("Edit"), QStringLiteral("searchAction"));
            input::waitFor([] { return globalSearch() && globalSearch()->isVisible(); });
            input::type(find(globalSearch(), "searchField"), QStringLiteral("Transfer"));
            input::waitFor([] {
                QWidget* hits = find(globalSearch(), "searchHits");
                return hits && hits->isVisible();
            });
            // A pause, in which a screen reader says how many were found.
            input::runFor(GlobalSearchView::kCountDelayMs + 100);
        },
        counted([] {
            QWidget* field = find(globalSearch(), "searchField");
            input::key(Qt::Key_A, Qt::ControlModifier, field);
            input::key(Qt::Key_Delete, Qt::NoModifier, field);
        }),
        [] { return globalSearch() && searchShowsHint(); });
    if (QDialog* search = globalSearch())
        input::key(Qt::Key_Escape, Qt::NoModifier, find(search, "searchField"));
    input::waitFor([] { return !globalSearch() || !globalSearch()->isVisible(); }, 10000);
}

void BM_CalendarMonth(benchmark::State& state)
{
    state.SetLabel("one calendar month switch");
    QString title;
    measure(
        state,
        [&title] {
            showSection(Section::Calendar);
            title = find<QLabel>(program().page(Section::Calendar), "calendarMonthTitle")->text();
        },
        counted([] { input::click(find(program().page(Section::Calendar), "calendarNext")); }),
        [&title] { return find<QLabel>(program().page(Section::Calendar), "calendarMonthTitle")->text() != title; });
}

void BM_ApplyRules(benchmark::State& state)
{
    state.SetLabel("Settings \u25B8 rules \u25B8 Apply rules to all existing transactions");
    measure(
        state,
        [] {
            showSection(Section::Settings);
            input::click(find(program().page(Section::Settings), "rulesButton"));
            input::waitFor([] {
                QWidget* sheet = find(&program().window(), "rulesManagerSheet");
                return sheet && sheet->isVisible();
            });
        },
        counted([] { input::click(find(&program().window(), "applyRulesButton")); }),
        [] {
            return program().store().notices().undoBanner().value_or(QString()).startsWith(
                QStringLiteral("Recategorized"));
        });
    if (auto* done = find<QAbstractButton>(&program().window(), "rulesDone"))
        done->click();
}

QWidget* reports()
{
    return program().page(Section::Reports);
}

void BM_ReportsFirstTime(benchmark::State& state)
{
    choosePage(state, Section::Reports, "choose Reports the first time in a run", [] {
        auto* tile = find<QAbstractButton>(reports(), "reportThisMonthIn");
        return tile && !tile->accessibleDescription().isEmpty();
    });
}

void BM_ExportPdf(benchmark::State& state)
{
    state.SetLabel("Reports \u25B8 Export PDF");
    measure(
        state,
        [] {
            showSection(Section::Reports);
            QFile::remove(program().pdfFile());
        },
        counted([] { input::click(find(reports(), "reportsExportPDF")); }),
        [] {
            auto* button = find(reports(), "reportsExportPDF");
            return QFileInfo(program().pdfFile()).size() > 0 && button && button->isEnabled();
        });
}

void BM_ReportsTile(benchmark::State& state)
{
    state.SetLabel("the Reports tile that opens the ledger with a period");
    measure(
        state, [] { showSection(Section::Reports); },
        counted([] { input::click(find(reports(), "reportThisMonthOut")); }),
        [] { return ledgerList() != nullptr && ledgerList()->isVisible(); });
}

// The same import as a user makes it with the real file dialog, as a screen reader's user or an
// outside meter sees it: from the file chosen (Return in the dialog) through the dialog closing,
// the import bar, the rows coming into the shown ledger and the summary alert. A file of rows the
// ledger does not hold yet, so that all of them go in again.
void BM_ImportCsvFromTheDialog(benchmark::State& state)
{
    state.SetLabel("Import CSV\u2026 of 10,000 rows, from the file chosen in the dialog to the summary");
    const QString again = QFileInfo(program().importFile()).dir().filePath(QStringLiteral("bank-again.csv"));
    qsizetype before = 0;
    QTimer answer;
    answer.setInterval(10);
    std::function<void()> chosen;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        answer.stop();
        // The file's path pasted into the name field, as a user who knows it does.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(again);
        input::runFor(200);
        if (chosen)
            chosen();
        input::key(Qt::Key_Return, Qt::NoModifier, dialog->focusWidget() ? dialog->focusWidget() : dialog);
    });
    measure(
        state,
        [&] {
            QFile bank(program().importFile());
            QSaveFile out(again);
            if (bank.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
                out.write(bank.readAll().replace(" import ", " again ").replace(",Other,", ",Other,1"));
                out.commit();
            }
            FilePanels::setDialogsForTesting(nullptr); // the program's own dialogs
            showSection(Section::Transactions);
            before = storedCount();
        },
        [&](const std::function<void()>& start) {
            chosen = start;
            answer.start();
            input::withMenu([] { input::click(find(ledger(), "importExportButton")); },
                            [](QMenu* menu) { input::clickItem(menu, QStringLiteral("importCsvAction")); });
        },
        [&before] {
            return storedCount() > before &&
                   MessageBoxPresenter::shown(ledger(), QStringLiteral("importCompleteAlert")) != nullptr;
        });
    answer.stop();
    FilePanels::setDialogsForTesting(&program().panels());
    program().closeStrayAlerts();
}

// ---------------------------------------------------------------- sheets, exports, the search

// Opens a sheet with a click on `button` of `section`'s page and closes it again outside the figures.
void openSheet(benchmark::State& state, const char* label, Section section, const char* button, const char* sheet)
{
    state.SetLabel(label);
    measure(
        state, [section] { showSection(section); },
        counted([section, button] { input::click(find(program().page(section), button)); }),
        [sheet] {
            QWidget* shown = find(&program().window(), sheet);
            return shown && shown->isVisible();
        });
    if (QWidget* shown = find(&program().window(), sheet)) {
        input::key(Qt::Key_Escape, Qt::NoModifier, shown);
        input::waitFor([sheet] {
            QWidget* open = find(&program().window(), sheet);
            return !open || !open->isVisible();
        });
    }
}

void BM_WishEditorOpen(benchmark::State& state)
{
    openSheet(state, "the wish editor's open (Wishlist \u25B8 Add Wish)", Section::Wishlist, "addWishButton",
              "wishEditor");
}

void BM_RecurringEditorOpen(benchmark::State& state)
{
    openSheet(state, "the recurring editor's open (Recurring \u25B8 Add)", Section::Recurring, "addRecurringButton",
              "recurringEditor");
}

void BM_TransferSheetOpen(benchmark::State& state)
{
    openSheet(state, "the transfer sheet's open (Wallets \u25B8 Transfer)", Section::Accounts, "transferButton",
              "transferSheet");
}

void BM_RecordPaymentOpen(benchmark::State& state)
{
    openSheet(state, "a debt's Record payment sheet open", Section::Debts, "recordPayment", "paymentSheet");
}

QWidget* transactionEditor()
{
    QWidget* editor = find(&program().window(), "transactionEditor");
    return editor && editor->isVisible() ? editor : nullptr;
}

void BM_LedgerAddSheetOpen(benchmark::State& state)
{
    state.SetLabel("the ledger's Add sheet open (Transactions \u25B8 Add)");
    measure(
        state, [] { showSection(Section::Transactions); },
        counted([] { input::click(find(ledger(), "addTransactionButton")); }),
        [] { return transactionEditor() != nullptr; });
}

// The sheet the row before left open, filled in and added.
void BM_LedgerAdd(benchmark::State& state)
{
    state.SetLabel("the ledger's Add sheet: Add");
    qsizetype before = 0;
    measure(
        state,
        [&before] {
            if (!transactionEditor()) {
                showSection(Section::Transactions);
                input::click(find(ledger(), "addTransactionButton"));
                input::waitFor([] { return transactionEditor() != nullptr; });
            }
            QWidget* amount = find(transactionEditor(), "amountField");
            input::click(amount);
            input::key(Qt::Key_A, Qt::ControlModifier, amount);
            input::type(amount, QStringLiteral("23.45"));
            input::type(find(transactionEditor(), "payeeField"), QStringLiteral("Hardware store"));
            before = storedCount();
        },
        counted([] { input::click(find(transactionEditor(), "saveButton")); }),
        [&before] { return storedCount() == before + 1 && transactionEditor() == nullptr; });
}

void BM_GoalsAgain(benchmark::State& state)
{
    state.SetLabel("choose Goals in the sidebar (again)");
    measure(
        state,
        [] {
            showSection(Section::Goals);
            showSection(Section::Wishlist);
        },
        counted([] { input::chooseSection(&program().window(), Section::Goals); }),
        [] { return program().page(Section::Goals) != nullptr; });
}

// The ledger written to a file the (answered) save panel names, until the file is there and the
// menu offers the export again.
void exportLedger(benchmark::State& state, const char* label, const char* item, const QString& name)
{
    state.SetLabel(label);
    const QString path = QFileInfo(program().dataFile()).dir().filePath(name);
    measure(
        state,
        [&path] {
            showSection(Section::Transactions);
            QFile::remove(path);
            program().panels().saveAnswer = path;
        },
        [item](const std::function<void()>& start) {
            input::withMenu([] { input::click(find(ledger(), "importExportButton")); },
                            [&start, item](QMenu* menu) {
                                start();
                                input::clickItem(menu, QString::fromLatin1(item));
                            });
        },
        [&path, item] {
            auto* again = ledger() ? ledger()->findChild<QAction*>(QString::fromLatin1(item)) : nullptr;
            return again && again->isEnabled() && QFileInfo(path).size() > 0;
        });
    program().panels().saveAnswer = program().pdfFile();
    program().closeStrayAlerts();
}

void BM_ExportCsv(benchmark::State& state)
{
    exportLedger(state, "Export CSV\u2026 of the ledger", "exportCsvAction", QStringLiteral("ledger-export.csv"));
}

void BM_ExportWorkbook(benchmark::State& state)
{
    exportLedger(state, "Export Excel (.xlsx)\u2026 of the ledger", "exportXlsxAction",
                 QStringLiteral("ledger-export.xlsx"));
}

void BM_GlobalSearchOpen(benchmark::State& state)
{
    state.SetLabel("the global search's open (Edit \u25B8 Search)");
    measure(
        state, {},
        [](const std::function<void()>& start) {
            input::chooseFromMenuBar(&program().window(), QStringLiteral("Edit"), QStringLiteral("searchAction"),
                                     start);
        },
        [] { return globalSearch() && globalSearch()->isVisible(); });
    if (QDialog* search = globalSearch())
        input::key(Qt::Key_Escape, Qt::NoModifier, find(search, "searchField"));
    input::waitFor([] { return !globalSearch() || !globalSearch()->isVisible(); }, 10000);
}

// The window's corner dragged in and back out with the ledger on screen, a step at a time as the
// display hands a drag over: each step waits until the window has its new size.
void BM_ResizeWithLedger(benchmark::State& state)
{
    state.SetLabel("resizing the window with the ledger shown (a drag of 16 steps in and out)");
    constexpr int kSteps = 8;
    measure(
        state, [] { showSection(Section::Transactions); }, counted([] {
            QWidget& window = program().window();
            const QSize from = window.size();
            for (int i = 1; i <= 2 * kSteps; ++i) {
                const int k = i <= kSteps ? i : 2 * kSteps - i;
                const QSize to(from.width() - 24 * k, from.height() - 12 * k);
                window.resize(to);
                input::waitFor([&window, to] { return window.size() == to; }, 10000);
            }
        }),
        [] { return ledgerShown(); });
}

// ---------------------------------------------------------------- another device, through the sync folder

// The data file moved into a sync folder, outside the figures (later rows read it there).
bool inSyncFolder()
{
    SyncFolderService& sync = program().store().syncFolder();
    if (sync.folder())
        return true;
    const QString folder = QFileInfo(program().dataFile()).dir().filePath(QStringLiteral("../../Sync/Quorb"));
    QDir().mkpath(folder);
    sync.setFolder(QDir(folder).canonicalPath());
    input::waitFor([&sync] { return sync.folder().has_value() && !sync.busy(); });
    input::waitFor([] { return program().idle(); });
    return sync.folder().has_value();
}

QString syncedDataFile()
{
    return QDir(program().store().syncFolder().folder().value_or(QString())).filePath(QStringLiteral("data.json"));
}

QAbstractButton* reloadButton()
{
    return find<QAbstractButton>(program().page(Section::Settings), "reloadFromSyncButton");
}

// Settings ▸ Sync ▸ Reload from sync, after another device's save changed 1,000 transactions
// spread over the ledger; the Dashboard was shown before and is set aside meanwhile.
void BM_ReloadFromSync(benchmark::State& state)
{
    state.SetLabel("Settings \u25B8 Reload from sync of another device's 1,000 changed transactions");
    bool ready = false;
    measure(
        state,
        [&ready] {
            showSection(Section::Dashboard);
            ready = inSyncFolder();
            showSection(Section::Settings);
            if (ready)
                ready = writeOtherDevicesFile(2, syncedDataFile());
        },
        counted([] { input::click(reloadButton()); }),
        [] {
            SyncFolderService& sync = program().store().syncFolder();
            return !sync.busy() && sync.status().value_or(QString()).startsWith(QStringLiteral("Reloaded"));
        });
    if (!ready)
        state.SkipWithError("the sync folder could not be set up");
}

void BM_DashboardAfterReload(benchmark::State& state)
{
    choosePage(state, Section::Dashboard, "the Dashboard chosen again after that reload", {});
}

void once(benchmark::internal::Benchmark* b)
{
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_StartUp)->Apply(once);
BENCHMARK(BM_IdleFloor)->Apply(once);
BENCHMARK(BM_TransactionsFirstTime)->Apply(once);
BENCHMARK(BM_SelectAll)->Apply(once);
BENCHMARK(BM_BulkDelete)->Apply(once);
BENCHMARK(BM_UndoDelete)->Apply(once);
BENCHMARK(BM_SearchKey)->Apply(once);
BENCHMARK(BM_Recategorise)->Apply(once);
BENCHMARK(BM_EditorOpen)->Apply(once);
BENCHMARK(BM_Dashboard)->Apply(once);
BENCHMARK(BM_TransactionsAgain)->Apply(once);
BENCHMARK(BM_ImportCsv)->Apply(once);
BENCHMARK(BM_QuickAddOpen)->Apply(once);
BENCHMARK(BM_QuickAddSave)->Apply(once);
BENCHMARK(BM_McpThenQuickAdd)->Apply(once);
BENCHMARK(BM_OtherDeviceThenQuickAdd)->Apply(once);
BENCHMARK(BM_CalendarMonth)->Apply(once);
BENCHMARK(BM_ApplyRules)->Apply(once);
BENCHMARK(BM_ReportsFirstTime)->Apply(once);
BENCHMARK(BM_ExportPdf)->Apply(once);
BENCHMARK(BM_ReportsTile)->Apply(once);
BENCHMARK(BM_AssistantFirstTime)->Apply(once);
BENCHMARK(BM_StatementImport)->Apply(once);
BENCHMARK(BM_GlobalSearchClear)->Apply(once);
BENCHMARK(BM_ImportCsvFromTheDialog)->Apply(once);
BENCHMARK(BM_WishEditorOpen)->Apply(once);
BENCHMARK(BM_RecurringEditorOpen)->Apply(once);
BENCHMARK(BM_LedgerAddSheetOpen)->Apply(once);
BENCHMARK(BM_LedgerAdd)->Apply(once);
BENCHMARK(BM_TransferSheetOpen)->Apply(once);
BENCHMARK(BM_RecordPaymentOpen)->Apply(once);
BENCHMARK(BM_GoalsAgain)->Apply(once);
BENCHMARK(BM_ExportCsv)->Apply(once);
BENCHMARK(BM_ExportWorkbook)->Apply(once);
BENCHMARK(BM_GlobalSearchOpen)->Apply(once);
BENCHMARK(BM_ResizeWithLedger)->Apply(once);
BENCHMARK(BM_ReloadFromSync)->Apply(once);
BENCHMARK(BM_DashboardAfterReload)->Apply(once);

int main(int argc, char** argv)
{
    keepLargeBlocksForReuse(); // as the program does
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelvault"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorb"));
    QApplication::setDesktopFileName(QStringLiteral("com.local.kestrelvault"));
    registerAllPages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    run().program = std::make_unique<StallProgram>();
    if (!run().program->prepare())
        qFatal("The benchmark's home could not be prepared");
    StackSampler::install();
    run().ping = std::make_unique<EventPingMeter>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run().bus.reset();
    run().ping.reset();
    run().program.reset();
    return 0;
}

// The AI Assistant page over a 100k-transaction document: opening it, opening a 300-message
// conversation, catching up after one change of the document, and the GUI thread's cost of each
// piece of a 10,000-piece streamed reply (first and last thousand), layout and paint included.
#include "PageBench.h"

#include "core/ai/AssistantSession.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/assistant/MessageList.h"

#include <QElapsedTimer>

#include <numeric>

using namespace kv;

namespace {

const QSize kPageSize(1000, 640);

bench::PageStore& fixture()
{
    static bench::PageStore f = [] {
        AppData data = bench::makeDocument(100000);
        data.settings.apiKey = QStringLiteral("sk-bench");
        return bench::PageStore(data);
    }();
    return f;
}

QList<ChatMessage> conversation(int count)
{
    const QString reply =
        QStringLiteral("Here's the picture for **March**:\n"
                       "- Dining is your biggest category at *$612.40*, up 38% on your 6-month average.\n"
                       "- Groceries are steady at $480.10; subscriptions crept up: `Streamly` renewed.\n"
                       "\n"
                       "| Category | Spent | Budget |\n"
                       "| Dining | $612.40 | $450.00 |\n"
                       "\n"
                       "One small win today: cancel the duplicate music plan and move $15 to **Holiday fund**.");
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        messages.append(i % 2 == 0 ? ChatMessage(QStringLiteral("user"),
                                                 QStringLiteral("Question %1: where did my money go?").arg(i))
                                   : ChatMessage(QStringLiteral("assistant"), reply));
    }
    return messages;
}

// Words of a Markdown reply as a model streams them: a few characters each, a line break now and
// then, some emphasis.
QStringList pieces(int count)
{
    const QStringList words{QStringLiteral("Your "),    QStringLiteral("**dining** "), QStringLiteral("spend "),
                            QStringLiteral("rose "),    QStringLiteral("12% "),        QStringLiteral("to "),
                            QStringLiteral("$612.40 "), QStringLiteral("*this* "),     QStringLiteral("month, "),
                            QStringLiteral("so ")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(i % 17 == 16 ? QStringLiteral("end.\n") : words.at(i % words.size()));
    return out;
}

void BM_OpenPage(benchmark::State& state)
{
    bench::openPage<AssistantPage>(state, kPageSize, *fixture().store);
}

void BM_OpenConversation300(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    const QList<ChatMessage> messages = conversation(300);
    for (auto _ : state) {
        AssistantPage view(store);
        view.resize(kPageSize);
        view.show();
        view.session().setMessagesForTesting(messages);
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
    }
}

// Where the opening time goes: building the page, handing it the conversation, the first pass of
// the event loop (layout) and the first paint.
void BM_OpenConversationParts(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    const QList<ChatMessage> messages = conversation(300);
    double build = 0, set = 0, events = 0, paint = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        AssistantPage view(store);
        view.resize(kPageSize);
        view.show();
        build += t.nsecsElapsed() / 1e6;
        t.restart();
        view.session().setMessagesForTesting(messages);
        set += t.nsecsElapsed() / 1e6;
        t.restart();
        QApplication::processEvents();
        events += t.nsecsElapsed() / 1e6;
        t.restart();
        benchmark::DoNotOptimize(view.grab());
        paint += t.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["build_ms"] = build / n;
    state.counters["set_ms"] = set / n;
    state.counters["events_ms"] = events / n;
    state.counters["paint_ms"] = paint / n;
}

void BM_DocumentChange(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    AssistantPage view(store);
    view.session().setMessagesForTesting(conversation(300));
    bench::paintedOffScreen(view, kPageSize);
    bench::redrawAfterChange(state, view, bench::Events::Skip, [&](int) {
        store.edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.front().amount += 1; });
    });
}

// Each piece: handed to the message list, which shows what arrived once a frame (laid out,
// scrolled to and painted); each piece gets its own pass of the event loop, as when pieces arrive
// one by one. Reports the mean per piece over the first and the last thousand of 10,000 pieces.
void BM_StreamTenThousandPieces(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    const QStringList stream = pieces(10000);
    std::vector<double> firstMeans;
    std::vector<double> lastMeans;
    for (auto _ : state) {
        state.PauseTiming();
        AssistantPage view(store);
        view.resize(kPageSize);
        view.show();
        view.session().setMessagesForTesting(conversation(20));
        QApplication::processEvents();
        auto* list = view.findChild<MessageList*>(QStringLiteral("messageList"));
        std::vector<qint64> costs;
        costs.reserve(size_t(stream.size()));
        state.ResumeTiming();
        QElapsedTimer timer;
        for (const QString& piece : stream) {
            timer.start();
            list->appendStreaming(piece);
            // Delivers the layout request and the repaint of what changed, as the event loop would.
            QApplication::processEvents();
            costs.push_back(timer.nsecsElapsed());
        }
        state.PauseTiming();
        auto mean = [](auto begin, auto end) {
            return double(std::accumulate(begin, end, qint64(0))) / 1000.0 / 1000.0;
        };
        firstMeans.push_back(mean(costs.begin(), costs.begin() + 1000));
        lastMeans.push_back(mean(costs.end() - 1000, costs.end()));
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["first1000_us_per_piece"] = median(firstMeans);
    state.counters["last1000_us_per_piece"] = median(lastMeans);
}

} // namespace

BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenConversation300)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenConversationParts)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StreamTenThousandPieces)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}

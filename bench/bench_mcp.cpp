// QuorbMCP's writes at 10k, 100k and 300k transactions: add_transaction and add_to_goal on the data
// file the application wrote (the change is put into its bytes) and on the same file with one byte
// of another layout, a line break after its last brace (it is rewritten whole, as every write was
// before). Each write starts from a fresh copy of the file, made outside the timing.
//
// After the timed writes, the file of the last one is compared byte for byte with the application's
// own write of the same document: the application's bytes of the document before, with the
// application's writer's bytes of the new record (or of the goal's new total) in their place. The
// counter sameAsApplication is 1 when they are the same. Run by hand; CI only builds it.
#include "DocumentGenerator.h"

#include "DataFile.h"
#include "McpTools.h"

#include "core/model/DataFile.h"
#include "core/model/JsonWriter.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The application's encoding of a generated document, once per size.
const QByteArray& applicationBytes(int transactions)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(transactions);
    if (it == cache.end()) {
        it = cache.emplace(transactions, kv::DataFile::encode(kv::bench::makeDocument(transactions)).value()).first;
    }
    return it->second;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString dataPath()
{
    return folder().filePath(QStringLiteral("data.json"));
}

void writeFile(const QByteArray& bytes)
{
    QFile file(dataPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write the benchmark's data file");
    }
}

QByteArray readFile()
{
    QFile file(dataPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

kv::mcp::McpTools tools()
{
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC);
    return kv::mcp::McpTools([] { return dataPath(); }, kv::mcp::TimeContext::fixed(now, QTimeZone::utc()));
}

// Where the application's file ends its list of transactions: the line that closes it.
qsizetype transactionsEnd(const QByteArray& bytes)
{
    return bytes.indexOf("\n  ]", bytes.indexOf("\n  \"transactions\" : ["));
}

// The record the application writes for the members QuorbMCP gave it, as a record of its list.
QByteArray applicationRecord(const QJsonObject& record)
{
    kv::detail::JsonWriter writer(1024, 2);
    writer.beginObject();
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        writer.key(it.key());
        if (it.value().isDouble()) {
            writer.value(it.value().toDouble());
        } else {
            writer.value(it.value().toString());
        }
    }
    writer.endObject();
    return writer.take();
}

const QJsonObject kAddition{{"amount", 123456789.12}, {"payee", "Bench \u00e9\"q\""},
                            {"category", "Food"},     {"note", "One record added"},
                            {"account", "Cash"},      {"date", "2026-03-18"}};

void addTransaction(benchmark::State& state, int rows, bool inLayout)
{
    const QByteArray& application = applicationBytes(rows);
    const QByteArray start = inLayout ? application : application + "\n";
    const kv::mcp::McpTools mcp = tools();
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(start);
        state.ResumeTiming();
        const auto added = mcp.addTransaction(kAddition);
        if (!added.ok()) {
            state.SkipWithError(qPrintable(added.error()));
            return;
        }
    }
    // The application's write of the same document: its bytes, and its record where QuorbMCP put one.
    const QByteArray after = readFile();
    const qsizetype end = transactionsEnd(application);
    const qsizetype recordSize = after.size() - application.size();
    const QJsonObject record =
        QJsonDocument::fromJson(after.mid(end + 1, recordSize - 1).trimmed()).object(); // after the comma
    const QByteArray expected = application.left(end) + ',' + applicationRecord(record) + application.mid(end);
    state.counters["sameAsApplication"] = after == expected ? 1 : 0;
    state.counters["fileMB"] = double(application.size()) / 1e6;
}

void addToGoal(benchmark::State& state, int rows, bool inLayout)
{
    const QByteArray& application = applicationBytes(rows);
    const QByteArray start = inLayout ? application : application + "\n";
    const kv::mcp::McpTools mcp = tools();
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(start);
        state.ResumeTiming();
        const auto added = mcp.addToGoal(QJsonObject{{"goal", "emergency fund"}, {"amount", 25.5}});
        if (!added.ok()) {
            state.SkipWithError(qPrintable(added.error()));
            return;
        }
    }
    // The first goal's saved total, as the application writes the new figure.
    const QByteArray key = "\"saved\" : ";
    const qsizetype at = application.indexOf(key, application.indexOf("\n  \"goals\" : [")) + key.size();
    const qsizetype stop = application.indexOf(',', at);
    const double total = application.mid(at, stop - at).toDouble() + 25.5;
    kv::detail::JsonWriter number(64, 0);
    number.value(total);
    const QByteArray expected = application.left(at) + number.take() + application.mid(stop);
    state.counters["sameAsApplication"] = readFile() == expected ? 1 : 0;
    state.counters["fileMB"] = double(application.size()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // The lock both programs take lives in the local data folder: keep it in the benchmark's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder().filePath(QStringLiteral("xdg-data"))));
    for (const int rows : {10'000, 100'000, 300'000}) {
        for (const bool inLayout : {true, false}) {
            const std::string args = "/rows:" + std::to_string(rows) + (inLayout ? "/inLayout" : "/otherLayout");
            // Rewritten whole, one write at 300k takes seconds and a gigabyte.
            const int iterations = inLayout ? 5 : rows >= 300'000 ? 1 : 3;
            benchmark::RegisterBenchmark(("McpAddTransaction" + args).c_str(), addTransaction, rows, inLayout)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("McpAddToGoal" + args).c_str(), addToGoal, rows, inLayout)
                ->Iterations(iterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Data-file codec throughput at 10k and 100k transactions.
#include "DocumentGenerator.h"

#include "core/model/DataFile.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QByteArray& encodedDocument(int transactions)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(transactions);
    if (it == cache.end())
        it = cache.emplace(transactions, kv::DataFile::encode(kv::bench::makeDocument(transactions)).value()).first;
    return it->second;
}

void BM_Decode(benchmark::State& state)
{
    const QByteArray& bytes = encodedDocument(int(state.range(0)));
    for (auto _ : state) {
        auto doc = kv::DataFile::decode(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.counters["fileMB"] = double(bytes.size()) / 1e6;
}

// The same document with one transaction in a hundred unreadable: each is left out on its own, which
// must cost no more than reading it.
void BM_DecodeDamaged(benchmark::State& state)
{
    QByteArray bytes = encodedDocument(int(state.range(0)));
    const QByteArray key = "\"cleared\" : ";
    int seen = 0;
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        if (seen++ % 100 != 0)
            continue;
        const qsizetype value = at + key.size();
        bytes.replace(value, bytes.at(value) == 't' ? 4 : 5, "\"yes\""); // text where a flag belongs
    }
    qsizetype kept = 0;
    for (auto _ : state) {
        auto doc = kv::DataFile::decode(bytes);
        kept = doc.value().data.transactions.size();
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.counters["kept"] = double(kept);
}

void BM_Encode(benchmark::State& state)
{
    const kv::AppData data = kv::bench::makeDocument(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        auto bytes = kv::DataFile::encode(data);
        size = bytes.value().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * size);
}

// What an import's records add to the data file, worked out before it changes anything (on the
// import's worker for file imports, on the GUI thread for a statement's or the assistant's rows).
void BM_ListedBytes(benchmark::State& state)
{
    const kv::AppData data = kv::bench::makeDocument(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = kv::DataFile::listedBytes(data.transactions);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_ListedBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDamaged)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

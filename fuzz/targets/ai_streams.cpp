// A streamed answer as it arrives in pieces: line splitting across chunks, the server-sent "data: "
// lines, and the deltas of the three formats (Anthropic events, OpenAI chunks, Gemini candidates).
#include "FuzzSupport.h"

#include "core/ai/LineReader.h"
#include "core/ai/ProviderReplies.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QList<QByteArray> linesOf(const QList<QByteArray>& chunks)
{
    QList<QByteArray> lines;
    kv::LineReader reader([&lines](const QByteArray& line) { lines.append(line); });
    for (const QByteArray& chunk : chunks)
        reader.append(chunk);
    reader.finish();
    KV_FUZZ_CHECK(reader.bufferedBytes() == 0);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    // The first bytes choose where the network cuts the rest into chunks.
    const std::size_t cuts = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < cuts; ++i)
        sizes.push_back(provider.ConsumeIntegralInRange<std::size_t>(0, 64));
    const std::vector<std::uint8_t> rest = provider.ConsumeRemainingBytes<std::uint8_t>();
    const QByteArray body = kv::fuzz::bytes(rest.data(), rest.size());

    QList<QByteArray> chunks;
    qsizetype at = 0;
    for (std::size_t piece : sizes) {
        chunks.append(body.mid(at, qsizetype(piece)));
        at = qMin(body.size(), at + qsizetype(piece));
    }
    chunks.append(body.mid(at));

    // Where the chunks were cut never changes the lines.
    const QList<QByteArray> lines = linesOf(chunks);
    KV_FUZZ_CHECK(lines == linesOf({body}));
    kv::aireply::StreamReader readers[] = {kv::aireply::StreamReader(kv::AIProvider::Anthropic),
                                           kv::aireply::StreamReader(kv::AIProvider::OpenAI),
                                           kv::aireply::StreamReader(kv::AIProvider::Google)};
    for (const QByteArray& line : lines) {
        KV_FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
        for (kv::aireply::StreamReader& reader : readers) {
            // Once a reply has ended, later lines never take the end back.
            const bool ended = reader.complete();
            (void)reader.read(line);
            KV_FUZZ_CHECK(!ended || reader.complete());
        }
        const std::optional<QJsonObject> event = kv::aireply::streamEvent(line);
        if (!event)
            continue;
        (void)kv::aireply::anthropicDeltas(*event);
        (void)kv::aireply::openAIDeltas(*event);
        (void)kv::aireply::geminiDeltas(*event);
    }
    return 0;
}

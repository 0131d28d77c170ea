// xl/sharedStrings.xml of a workbook, fed straight to its parser with a text bound below the
// application's, so one input stays quick.
#include "FuzzSupport.h"

#include "core/imports/XlsxParsers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::ParseOptions options;
    options.maxTextChars = 4'000'000;
    kv::ParseStop stop;
    const QByteArray xml = kv::fuzz::bytes(data, size);
    const QStringList strings = kv::SharedStringsParser::parse(xml, options, &stop);
    // The scanner for plain parts and QXmlStreamReader agree on every part.
    kv::ParseOptions reference = options;
    reference.streamReaderOnly = true;
    kv::ParseStop referenceStop;
    KV_FUZZ_CHECK(kv::SharedStringsParser::parse(xml, reference, &referenceStop) == strings);
    KV_FUZZ_CHECK(referenceStop.reason == stop.reason && referenceStop.detail == stop.detail);
    qint64 text = 0;
    for (const QString& item : strings)
        text += item.size();
    KV_FUZZ_CHECK(text <= options.maxTextChars);
    KV_FUZZ_CHECK(stop.reason != kv::ParseStop::Reason::Malformed || !stop.detail.isEmpty());
    return 0;
}

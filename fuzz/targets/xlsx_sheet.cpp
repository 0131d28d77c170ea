// xl/worksheets/sheet1.xml of a workbook, fed straight to its parser with a small shared-string
// table, so cell references, types and shared-string indexes are reached without a zip around them.
#include "FuzzSupport.h"

#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"

namespace {

// Smaller than the application's limits so one input stays quick; the parser's logic is the same.
constexpr qint64 kMaxCells = 1'000'000;
constexpr qint64 kMaxTextChars = 4'000'000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One long entry, so a sheet that names it many times expands quickly.
    static const QStringList shared{QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Amount"),
                                    QStringLiteral("Coffee shop"), QString(4096, u'x')};
    kv::ParseOptions options;
    options.maxCells = kMaxCells;
    options.maxTextChars = kMaxTextChars;
    kv::ParseStop stop;
    kv::XLSX::FaultyRows faults;
    const QByteArray xml = kv::fuzz::bytes(data, size);
    const QList<QStringList> rows = kv::SheetParser::parse(xml, shared, options, &stop, &faults);
    // The scanner for plain parts and QXmlStreamReader agree on every part.
    options.streamReaderOnly = true;
    kv::ParseStop referenceStop;
    kv::XLSX::FaultyRows referenceFaults;
    KV_FUZZ_CHECK(kv::SheetParser::parse(xml, shared, options, &referenceStop, &referenceFaults) == rows);
    KV_FUZZ_CHECK(referenceStop.reason == stop.reason && referenceStop.detail == stop.detail);
    KV_FUZZ_CHECK(referenceFaults == faults);
    if (stop.stopped() && stop.reason != kv::ParseStop::Reason::Malformed) {
        KV_FUZZ_CHECK(rows.isEmpty() && faults.isEmpty());
        return 0;
    }
    // Each faulty row is a row of the result, listed once, in order, with a number in the sheet.
    for (qsizetype i = 0; i < faults.size(); ++i) {
        KV_FUZZ_CHECK(faults[i].index >= 0 && faults[i].index < rows.size() && faults[i].sheetRow >= 1);
        KV_FUZZ_CHECK(i == 0 || faults[i].index > faults[i - 1].index);
    }
    KV_FUZZ_CHECK(stop.reason != kv::ParseStop::Reason::Malformed || !stop.detail.isEmpty());
    KV_FUZZ_CHECK(rows.size() * (rows.isEmpty() ? 0 : rows.first().size()) <= kMaxCells);
    qint64 text = 0;
    for (const QStringList& row : rows) {
        KV_FUZZ_CHECK(row.size() == rows.first().size() && row.size() <= kv::XLSX::kMaxColumns);
        for (const QString& cell : row)
            text += cell.size();
    }
    KV_FUZZ_CHECK(text <= kMaxTextChars);
    return 0;
}

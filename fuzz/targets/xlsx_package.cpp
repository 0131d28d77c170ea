// A workbook the user picked: the zip container, its shared strings and first sheet, read with the
// application's limits scaled down so one input of some megabytes stays quick; what a crafted
// package expands to stays within them.
#include "FuzzSupport.h"

#include "core/imports/Xlsx.h"

namespace {

kv::XLSX::ReadLimits limits()
{
    kv::XLSX::ReadLimits l;
    l.maxEntryBytes = 16LL * 1024 * 1024;
    l.maxTotalBytes = 24LL * 1024 * 1024;
    l.maxCells = 1'000'000;
    l.maxTextChars = 4'000'000;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kv::XLSX::ReadLimits bounds = limits();
    const auto rows = kv::XLSX::readFirstSheetFromData(kv::fuzz::bytes(data, size), bounds);
    if (!rows.ok() || rows.value().isEmpty())
        return 0;
    const qsizetype width = rows.value().first().size();
    KV_FUZZ_CHECK(width >= 1 && width <= kv::XLSX::kMaxColumns);
    KV_FUZZ_CHECK(rows.value().size() * width <= bounds.maxCells);
    qint64 text = 0;
    for (const QStringList& row : rows.value()) {
        KV_FUZZ_CHECK(row.size() == width);
        for (const QString& cell : row)
            text += cell.size();
    }
    KV_FUZZ_CHECK(text <= bounds.maxTextChars);
    return 0;
}

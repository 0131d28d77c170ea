// A workbook the user picked: the zip container, its shared strings and first sheet, read with the
// limits the application uses.
#include "FuzzSupport.h"

#include "core/imports/Xlsx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto rows = kv::XLSX::readFirstSheetFromData(kv::fuzz::bytes(data, size));
    if (!rows.ok() || rows.value().isEmpty())
        return 0;
    const qsizetype width = rows.value().first().size();
    KV_FUZZ_CHECK(width >= 1 && width <= kv::XLSX::kMaxColumns);
    for (const QStringList& row : rows.value())
        KV_FUZZ_CHECK(row.size() == width);
    return 0;
}

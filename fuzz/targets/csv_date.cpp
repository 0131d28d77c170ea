// One date or amount cell of an imported statement, in any of the forms banks write.
#include "FuzzSupport.h"
#include "Storable.h"

#include "core/imports/CsvDate.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Far ahead of UTC (and a day skipped when the zone crossed the date line): a local midnight on
    // the first day of year 1 is still in year 0 in UTC.
    kv::fuzz::setUp("Pacific/Kiritimati");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString cell = kv::fuzz::text(data, size);
    if (const auto date = kv::CSV::parseDate(cell)) {
        KV_FUZZ_CHECK(date->isValid());
        KV_FUZZ_CHECK(kv::fuzz::storable(*date));
    }
    const auto value = kv::CSV::parseDecimal(cell);
    if (value)
        KV_FUZZ_CHECK(std::isfinite(*value));
    if (value)
        KV_FUZZ_CHECK(kv::CSV::isDecimalNumber(cell));
    return 0;
}

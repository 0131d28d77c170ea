// One date or amount cell of an imported statement, in any of the forms banks write.
#include "FuzzSupport.h"

#include "imports/CsvDate.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp("America/Sao_Paulo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString cell = kv::fuzz::text(data, size);
    if (const auto date = kv::CSV::parseDate(cell))
        KV_FUZZ_CHECK(date->isValid());
    const auto value = kv::CSV::parseDecimal(cell);
    if (value)
        KV_FUZZ_CHECK(std::isfinite(*value));
    if (value)
        KV_FUZZ_CHECK(kv::CSV::isDecimalNumber(cell));
    return 0;
}

// xl/sharedStrings.xml of a workbook, fed straight to its parser.
#include "FuzzSupport.h"

#include "core/imports/XlsxParsers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kv::SharedStringsParser::parse(kv::fuzz::bytes(data, size));
    return 0;
}

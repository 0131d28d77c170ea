// A saved e-mail (.eml) with a statement: charset guess, quoted-printable, then HTML to text.
#include "FuzzSupport.h"

#include "core/imports/StatementText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kv::StatementText::textFromEMLData(kv::fuzz::bytes(data, size));
    return 0;
}

// The HTML part of an e-mail turned into text by hand: tags, attributes, comments, entities.
#include "FuzzSupport.h"

#include "core/imports/Csv.h"
#include "core/imports/StatementText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = kv::fuzz::text(data, size);
    const QString plain = kv::StatementText::htmlToText(html);
    // More than one blank line in a row is always folded.
    KV_FUZZ_CHECK(!plain.contains(QLatin1String("\n\n\n")));
    (void)kv::CSV::decodeQuotedPrintable(html);
    return 0;
}

// What the PDF library hands back page by page (form feeds separate the pages here), joined into
// the statement text. The library itself is not ours to fuzz.
#include "FuzzSupport.h"

#include "core/imports/StatementText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList pages = kv::fuzz::text(data, size).split(u'\f');
    const QString joined = kv::StatementText::joinPageTexts(pages);
    qsizetype withText = 0;
    for (const QString& page : pages) {
        QString trimmed = page;
        while (trimmed.endsWith(u'\n') || trimmed.endsWith(u'\r'))
            trimmed.chop(1);
        withText += trimmed.isEmpty() ? 0 : 1;
    }
    // One line end per page with text, and nothing at all without any.
    KV_FUZZ_CHECK(joined.isEmpty() == (withText == 0));
    KV_FUZZ_CHECK(joined.isEmpty() || joined.endsWith(u'\n'));
    return 0;
}

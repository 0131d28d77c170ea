// A model's free text from which the JSON object is cut, a service's error body, and a pasted
// Google Sheets link.
#include "FuzzSupport.h"

#include "core/ai/AIService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = kv::fuzz::text(data, size);
    const QString json = kv::AIService::extractJSON(reply);
    KV_FUZZ_CHECK(json.size() <= reply.size());
    (void)kv::AIService::extractErrorMessage(reply);
    if (const auto url = kv::AIService::googleSheetCSVURL(reply)) {
        KV_FUZZ_CHECK(url->isValid());
        KV_FUZZ_CHECK(url->path().startsWith(QLatin1String("/spreadsheets/d/")));
    }
    return 0;
}

// The body of a one-shot answer from each provider, and the receipt reader's answer, as the network
// delivers it.
#include "FuzzSupport.h"
#include "Storable.h"

#include "core/ai/AIHttp.h"
#include "core/ai/AIService.h"
#include "core/ai/AITasks.h"
#include "core/ai/ProviderReplies.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp("America/Sao_Paulo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = kv::fuzz::bytes(data, size);
    (void)kv::aireply::anthropicText(body);
    (void)kv::aireply::openAIJSON(body);
    (void)kv::aireply::geminiJSON(body);
    const auto receipt = kv::aitasks::readReceiptResponse(body);
    if (receipt.ok()) {
        KV_FUZZ_CHECK(std::isfinite(receipt.value().amount));
        // The editor takes the receipt's day as the transaction's date.
        KV_FUZZ_CHECK(!receipt.value().date || kv::fuzz::storable(*receipt.value().date));
    }
    // A failed status's body: the service's message or the text itself.
    (void)kv::AIService::extractErrorMessage(kv::aihttp::decodeUtf8OrEmpty(body));
    return 0;
}

// QuorbMCP's HTTP transport: the request head and body as a local client (or a web page reaching
// 127.0.0.1) sends them, then the JSON-RPC dispatch and the response.
#include "FuzzSupport.h"
#include "McpHarness.h"

#include "HttpProtocol.h"

#include <QJsonDocument>

namespace {

kv::fuzz::McpHarness* harness = nullptr;

bool isResponse(const QByteArray& bytes)
{
    return bytes.startsWith("HTTP/1.1 ") && bytes.contains("\r\n\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Ahead of UTC: a local day early in year 1 begins in year 0 in UTC.
    kv::fuzz::setUp("Asia/Tokyo");
    harness = new kv::fuzz::McpHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray request = kv::fuzz::bytes(data, size);
    kv::mcp::HttpGuard guard;
    guard.token = QStringLiteral("fuzz-token");
    guard.maxRequestBytes = qsizetype(64) * 1024;
    const kv::mcp::HttpDecision decision = kv::mcp::processRequest(request, guard);
    switch (decision.kind) {
    case kv::mcp::HttpDecision::Kind::Incomplete:
        KV_FUZZ_CHECK(request.size() <= guard.maxRequestBytes);
        break;
    case kv::mcp::HttpDecision::Kind::Respond:
        KV_FUZZ_CHECK(isResponse(decision.response));
        break;
    case kv::mcp::HttpDecision::Kind::Dispatch: {
        harness->prepare();
        const std::optional<QJsonObject> reply = harness->server().handle(decision.message);
        const QByteArray response = kv::mcp::replyResponse(reply, decision.rawId);
        KV_FUZZ_CHECK(isResponse(response));
        if (reply) {
            // The id went back as its bytes came: the reply is JSON, and its id reads as the request's.
            const QByteArray body = response.mid(response.indexOf("\r\n\r\n") + 4);
            const QJsonDocument echoed = QJsonDocument::fromJson(body);
            KV_FUZZ_CHECK(echoed.isObject());
            KV_FUZZ_CHECK(echoed.object().value(QLatin1String("id")) == reply->value(QLatin1String("id")));
        }
        harness->checkWritten();
        break;
    }
    }
    return 0;
}

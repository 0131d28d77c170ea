// The data file as QuorbMCP reads it for its listings: its own lenient reader, not the
// application's decoder, over whatever the user, a sync service or another version left there.
#include "FuzzSupport.h"
#include "McpHarness.h"

#include <QJsonObject>

namespace {

kv::fuzz::McpHarness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    harness = new kv::fuzz::McpHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->setDocument(kv::fuzz::bytes(data, size));
    const kv::mcp::McpTools& tools = harness->tools();
    (void)tools.overview();
    (void)tools.listTransactions(QJsonObject{{QStringLiteral("limit"), 50}});
    (void)tools.listTransactions(QJsonObject{{QStringLiteral("type"), QStringLiteral("Income")},
                                             {QStringLiteral("search"), QStringLiteral("a")},
                                             {QStringLiteral("days"), 3650}});
    (void)tools.spendingByCategory(QJsonObject{{QStringLiteral("days"), 3650}});
    (void)tools.listBudgets();
    (void)tools.listGoals();
    return 0;
}

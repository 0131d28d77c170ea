// The data file as QuorbMCP reads it for its listings and writes it for its additions: its own lenient
// reader and its in-place writer, not the application's decoder, over whatever the user, a sync service
// or another version left there.
#include "FuzzSupport.h"
#include "McpHarness.h"

#include "core/model/DataFile.h"

#include <QFile>
#include <QJsonObject>

namespace {

kv::fuzz::McpHarness* harness = nullptr;

QByteArray fileNow(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    harness = new kv::fuzz::McpHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = kv::fuzz::bytes(data, size);
    harness->setDocument(input);
    const kv::mcp::McpTools& tools = harness->tools();
    (void)tools.overview();
    (void)tools.listTransactions(QJsonObject{{QStringLiteral("limit"), 50}});
    (void)tools.listTransactions(QJsonObject{{QStringLiteral("type"), QStringLiteral("Income")},
                                             {QStringLiteral("search"), QStringLiteral("a")},
                                             {QStringLiteral("days"), 3650}});
    (void)tools.spendingByCategory(QJsonObject{{QStringLiteral("days"), 3650}});
    (void)tools.listBudgets();
    (void)tools.listGoals();

    // The additions splice their bytes into a file they found in the application's layout: whatever
    // they write must read back in the application with no fault the file did not already have.
    const auto before = kv::DataFile::decode(input);
    (void)tools.addTransaction(QJsonObject{{QStringLiteral("payee"), QStringLiteral("Kiosk \"Tamber\" \\ ü")},
                                           {QStringLiteral("amount"), 123456789.5},
                                           {QStringLiteral("account"), QStringLiteral("Chase Checking")}});
    (void)tools.addToGoal(
        QJsonObject{{QStringLiteral("goal"), QStringLiteral("Emergency Fund")}, {QStringLiteral("amount"), 5}});
    const QByteArray written = fileNow(harness->dataFilePath());
    if (before.ok() && written != input) {
        const auto after = kv::DataFile::decode(written);
        KV_FUZZ_CHECK(after.ok());
        const auto known = before.value().faults.faults();
        for (const kv::DecodeFaults::Fault& fault : after.value().faults.faults())
            KV_FUZZ_CHECK(known.contains(fault));
    }
    return 0;
}

// The JSON a model returns for each task: quick add, statement rows, sheet understanding and
// categorisation. Every amount that reaches a transaction or budget must be finite and positive.
#include "FuzzSupport.h"
#include "Storable.h"

#include "core/ai/AITasks.h"

#include <cmath>

namespace {

void checkTransaction(const kv::Transaction& tx)
{
    KV_FUZZ_CHECK(std::isfinite(tx.amount) && tx.amount > 0);
    KV_FUZZ_CHECK(tx.date.isValid());
    KV_FUZZ_CHECK(kv::fuzz::storable(tx));
    KV_FUZZ_CHECK(!tx.currency.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Ahead of UTC: the reply's days are local midnights, the first of year 1 lies in year 0 in UTC.
    kv::fuzz::setUp("Asia/Tokyo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = kv::fuzz::text(data, size);
    const QString base = QStringLiteral("EUR");

    if (const auto tx = kv::aitasks::readQuickAdd(reply, base); tx.ok())
        checkTransaction(tx.value());
    if (const auto statement = kv::aitasks::readStatement(reply, base); statement.ok()) {
        for (const kv::Transaction& tx : statement.value().transactions)
            checkTransaction(tx);
    }
    if (const auto sheet = kv::aitasks::readSheet(reply, base); sheet.ok()) {
        for (const kv::Transaction& tx : sheet.value().transactions)
            checkTransaction(tx);
        for (const kv::Budget& budget : sheet.value().budgets) {
            KV_FUZZ_CHECK(std::isfinite(budget.monthlyLimit) && budget.monthlyLimit > 0);
            KV_FUZZ_CHECK(kv::DataFile::encodeRecord(budget).ok());
        }
    }
    static const QStringList categories{QStringLiteral("Food"), QStringLiteral("Transport"), QStringLiteral("Other")};
    if (const auto assigned = kv::aitasks::readAssignments(reply, categories); assigned.ok()) {
        for (auto it = assigned.value().cbegin(); it != assigned.value().cend(); ++it)
            KV_FUZZ_CHECK(!it.key().isNull() && categories.contains(it.value()));
    }
    return 0;
}

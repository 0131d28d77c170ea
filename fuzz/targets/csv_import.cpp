// A bank's or spreadsheet's CSV export (also a shared Google Sheet fetched as CSV): rows, the
// header's columns, amounts and dates into transactions.
#include "FuzzSupport.h"
#include "Storable.h"

#include "core/imports/Csv.h"
#include "core/imports/CsvTransactions.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Behind UTC, with clocks that jumped at midnight: dates without a time are local midnights, and
    // a late local time in the last year is already the next year in UTC.
    kv::fuzz::setUp("America/Sao_Paulo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kv::CSV::Rows rows = kv::CSV::parse(kv::fuzz::text(data, size));
    for (const QStringList& row : rows)
        KV_FUZZ_CHECK(!row.isEmpty());
    const QList<kv::Transaction> imported = kv::CSV::importTransactions(rows);
    KV_FUZZ_CHECK(imported.size() < qMax<qsizetype>(rows.size(), 1));
    for (const kv::Transaction& tx : imported) {
        KV_FUZZ_CHECK(std::isfinite(tx.amount) && tx.amount > 0);
        KV_FUZZ_CHECK(tx.date.isValid());
        KV_FUZZ_CHECK(kv::fuzz::storable(tx));
        KV_FUZZ_CHECK(!tx.payee.isEmpty() && !tx.category.isEmpty());
    }
    // What the import made can be exported.
    (void)kv::CSV::exportTransactions(imported);
    return 0;
}

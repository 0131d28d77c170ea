// The steps an import's worker runs on a large file look now and then at whether they were
// cancelled, and stop at the look that says so: a quit during a large import ends the program
// within moments instead of waiting seconds for the worker (the duplicate check of 380,000 rows
// against 470,000 alone took 12 s, without a look).
#include "StoreTestSupport.h"

#include "core/ledgerio/ImportPipeline.h"
#include "core/store/TransactionOrder.h"

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kCancelDay = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// `count` transactions on the same few days, so that the duplicate check meets many stored ones
// for each row, each with a payee and amount of its own so that none is a duplicate of another.
QList<Transaction> sameDays(int count, const QString& prefix, double amountBase)
{
    QList<Transaction> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Transaction t = makeTx(prefix + QString::number(i), kCancelDay.addDays(-(i % 3)), amountBase + i);
        t.id = QUuid::createUuid();
        list.append(std::move(t));
    }
    return list;
}

AppData ledgerOf(int count)
{
    AppData data;
    data.transactions = sameDays(count, QStringLiteral("Stored "), 10);
    txorder::sort(data.transactions);
    CategoryRule rule;
    rule.contains = QStringLiteral("Line 1");
    rule.category = QStringLiteral("Groceries");
    data.rules = {rule};
    return data;
}

QList<importpipeline::ImportRow> reviewed(const QList<Transaction>& transactions)
{
    QList<importpipeline::ImportRow> rows;
    for (const Transaction& tx : transactions)
        rows.append({QUuid::createUuid(), tx, false, true});
    return rows;
}

// Counts the looks; from the look numbered `stopAt` on, says the step was cancelled.
struct Looks
{
    int stopAt = 0; // 0: never
    int count = 0;

    importpipeline::CancelCheck check()
    {
        return [this] { return ++count >= stopAt && stopAt > 0; };
    }
};

struct Step
{
    const char* name;
    // Runs the step with `cancelled`; whether what it handed back is finished.
    std::function<bool(const importpipeline::CancelCheck& cancelled)> run;
};

} // namespace

// Each step, run whole, looks several times; cancelled at a look in its middle, it looks no more
// and hands back nothing.
TEST(PreparationCancel, EachStepStopsAtTheLookThatSaysItWasCancelled)
{
    const AppData data = ledgerOf(8'000);
    const QList<Transaction> incoming = sameDays(10'000, QStringLiteral("Line "), 20000);
    importpipeline::PreparedIngest kept = importpipeline::prepareIngest(data, incoming);
    ASSERT_EQ(kept.rows.size(), incoming.size()) << "a row counted as a duplicate";

    const Step steps[] = {
        {"the file's rows made ready (rules, texts, duplicates)",
         [&](const importpipeline::CancelCheck& cancelled) {
             return importpipeline::prepareIngest(data, incoming, 0, cancelled).has_value();
         }},
        {"the rows merged into a new ledger",
         [&](const importpipeline::CancelCheck& cancelled) {
             importpipeline::PreparedIngest prepared = kept;
             const bool merged = importpipeline::mergeAhead(prepared, data, cancelled);
             EXPECT_EQ(prepared.insert.has_value(), merged);
             return merged;
         }},
        {"the statement's ticked rows made ready",
         [&](const importpipeline::CancelCheck& cancelled) {
             return importpipeline::prepareStatement(data, reviewed(incoming), std::nullopt, cancelled).has_value();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Looks whole;
        ASSERT_TRUE(step.run(whole.check()));
        ASSERT_GE(whole.count, 4) << "the step hardly looks whether it was cancelled";

        Looks stopped{whole.count / 2};
        EXPECT_FALSE(step.run(stopped.check())) << "it went on to its end";
        EXPECT_EQ(stopped.count, stopped.stopAt) << "it looked again after it was cancelled";
    }
}

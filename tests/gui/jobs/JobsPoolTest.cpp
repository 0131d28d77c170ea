// The program's own jobs never run on Qt's global pool: Qt's raster engine hands pieces of a paint
// to that pool and the GUI thread waits for them, so a paint that met the program's long jobs there
// waited behind them (every start-up's first paint did, on two processors). With every thread of
// Qt's pool held, as such a paint finds it, each kind of job the program starts still ends.
#include "EventLoop.h"
#include "HeldPool.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/WorkerTask.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/StoredFiles.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/widgets/BackgroundJob.h"

#include <QObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

using namespace kv;

namespace {

// Long enough to end on a loaded machine; before, a job never ran while the pool was held.
constexpr int kEndsWithinMs = 30000;

// A store holding `count` transactions over the last days.
void fill(AppStore& store, int count)
{
    QList<Transaction> txs;
    for (int i = 0; i < count; ++i) {
        Transaction tx;
        tx.id = QUuid::createUuid();
        tx.payee = QStringLiteral("Shop %1").arg(i);
        tx.amount = 1 + i;
        tx.date = QDateTime::currentDateTimeUtc().addSecs(qint64(-3600) * i);
        txs.append(tx);
    }
    store.addTransactions(txs);
}

// Starts one kind of job over `store` and says once it has ended.
struct Job
{
    const char* name;
    std::function<std::function<bool()>(test::TempStore& store, QObject& owner)> start;
};

const Job kJobs[] = {
    {"the figures summed for every page",
     [](test::TempStore& store, QObject& owner) {
         fill(*store, 200);
         auto* figures = new LedgerFigures(*store, &owner);
         auto ended = std::make_shared<bool>(false);
         QObject::connect(figures, &LedgerFigures::rebuildEnded, &owner, [ended] { *ended = true; });
         figures->sumInBackground();
         return std::function<bool()>([ended] { return *ended; });
     }},
    {"the ledger's rows laid out",
     [](test::TempStore& store, QObject& owner) {
         fill(*store, 200);
         LedgerModel::setInlineRowsForTesting(10);
         auto* model = new LedgerModel(*store, &owner);
         return std::function<bool()>([model] { return !model->isBuilding() && model->rowCount() > 0; });
     }},
    {"a background job (an import's or an export's)",
     [](test::TempStore&, QObject& owner) {
         auto ended = std::make_shared<bool>(false);
         BackgroundJob::start<Status>(
             &owner, nullptr, {QStringLiteral("Export CSV"), QStringLiteral("Writing"), QStringLiteral("job")},
             [](const BackgroundJob::CancelCheck&) { return Status(Done{}); },
             [ended](const Status&) { *ended = true; });
         return std::function<bool()>([ended] { return *ended; });
     }},
    {"a picked file copied in",
     [](test::TempStore& store, QObject& owner) {
         const QString picked = store.writeFile(QStringLiteral("receipt.pdf"), QByteArray(4096, 'r'));
         auto ended = std::make_shared<bool>(false);
         store->files().storeAttachment(picked, QUuid::createUuid(), &owner,
                                        [ended](const Result<QString>&) { *ended = true; });
         return std::function<bool()>([ended] { return *ended; });
     }},
    {"a contacts file read",
     [](test::TempStore& store, QObject&) {
         const QString vcf = store.writeFile(QStringLiteral("people.vcf"),
                                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ama Mensah\r\nEND:VCARD\r\n");
         auto ended = std::make_shared<bool>(false);
         store->google().importContactsFile(vcf, [ended] { *ended = true; });
         return std::function<bool()>([ended] { return *ended; });
     }},
};

class JobsPoolTest : public ::testing::TestWithParam<Job>
{
};

} // namespace

TEST_P(JobsPoolTest, EndsWhileEveryThreadOfQtsPoolIsHeld)
{
    const auto restoreRows = qScopeGuard([] { LedgerModel::setInlineRowsForTesting(-1); });
    test::TempStore store;
    QObject owner;
    bool ended = false;
    {
        test::HeldPool held;
        const std::function<bool()> hasEnded = GetParam().start(store, owner);
        ended = test::waitUntil(hasEnded, kEndsWithinMs);
    }
    EXPECT_TRUE(ended) << GetParam().name << " waited for Qt's pool";
    WorkerTask::jobsPool()->waitForDone();
    test::settle();
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfJob, JobsPoolTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<Job>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

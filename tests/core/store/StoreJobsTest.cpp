// The store's jobs, one registry: each kept by its kind while it runs, one of a kind at a time, a
// job that goes without a word counted as over, and every one stopped at once when the program
// quits.
#include "core/store/StoreJobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace kv;

namespace {

struct CountedJob : QObject
{
    int cancels = 0;
    std::function<void()> onCancel;
    void cancel()
    {
        ++cancels;
        if (onCancel)
            onCancel();
    }
};

const StoreJob kJobKinds[] = {StoreJob::ReportExport, StoreJob::LedgerImport};

// What runningChanged told, in order.
struct ToldChanges
{
    QList<std::pair<StoreJob, bool>> told;
    explicit ToldChanges(StoreJobs& jobs)
    {
        QObject::connect(&jobs, &StoreJobs::runningChanged, &jobs, [this](StoreJob job, bool running) {
            told.append({job, running});
        });
    }
};

} // namespace

TEST(StoreJobs, OneJobOfAKindAtATimeAnsweredByItsKind)
{
    StoreJobs jobs;
    ToldChanges changes(jobs);
    std::vector<std::unique_ptr<CountedJob>> made;
    int asked = 0;
    const auto make = [&]() -> CountedJob* {
        ++asked;
        made.push_back(std::make_unique<CountedJob>());
        return made.back().get();
    };
    for (const StoreJob kind : kJobKinds) {
        SCOPED_TRACE(int(kind));
        asked = 0;
        CountedJob* first = jobs.begin<CountedJob>(kind, make);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(jobs.running(kind), first);
        EXPECT_TRUE(jobs.isRunning(kind));
        // A second press: nothing is made, the first goes on.
        EXPECT_EQ(jobs.begin<CountedJob>(kind, make), nullptr);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(jobs.running(kind), first);

        jobs.cancel(kind);
        EXPECT_EQ(first->cancels, 1);
        jobs.end(kind);
        EXPECT_FALSE(jobs.isRunning(kind));
        EXPECT_EQ(jobs.running(kind), nullptr);
        CountedJob* next = jobs.begin<CountedJob>(kind, make);
        EXPECT_NE(next, nullptr);
        EXPECT_EQ(jobs.running(kind), next);
        jobs.end(kind);
    }
    // Each job's start and end told once.
    EXPECT_EQ(changes.told.size(), qsizetype(2) * 2 * qsizetype(std::size(kJobKinds)));
}

// A job destroyed without saying it ended (its owner went first) is over: a page then sees none
// running and may start the next, and one destroyed later does not end the job that followed it.
TEST(StoreJobs, AJobThatGoesWithoutAWordIsOver)
{
    StoreJobs jobs;
    ToldChanges changes(jobs);
    auto* gone = jobs.begin<CountedJob>(StoreJob::LedgerImport, [] { return new CountedJob; });
    ASSERT_NE(gone, nullptr);
    delete gone;
    EXPECT_FALSE(jobs.isRunning(StoreJob::LedgerImport));
    ASSERT_EQ(changes.told.size(), 2);
    EXPECT_EQ(changes.told.at(1), std::pair(StoreJob::LedgerImport, false));

    std::unique_ptr<CountedJob> ended(jobs.begin<CountedJob>(StoreJob::LedgerImport, [] { return new CountedJob; }));
    jobs.end(StoreJob::LedgerImport);
    CountedJob* next = jobs.begin<CountedJob>(StoreJob::LedgerImport, [] { return new CountedJob; });
    ended.reset();
    EXPECT_EQ(jobs.running(StoreJob::LedgerImport), next);
    delete next;
}

// As the program quits every running job is cancelled once, also one whose cancel ends it at once.
TEST(StoreJobs, CancelAllStopsEveryRunningJob)
{
    StoreJobs jobs;
    std::vector<std::unique_ptr<CountedJob>> held;
    for (const StoreJob kind : kJobKinds) {
        CountedJob* job = jobs.begin<CountedJob>(kind, [] { return new CountedJob; });
        held.emplace_back(job);
        if (kind == StoreJob::LedgerImport)
            job->onCancel = [&jobs, kind] { jobs.end(kind); };
    }
    jobs.cancelAll();
    for (const auto& job : held)
        EXPECT_EQ(job->cancels, 1);
    EXPECT_FALSE(jobs.isRunning(StoreJob::LedgerImport));
    jobs.cancelAll(); // none left to cancel twice
    EXPECT_EQ(held.back()->cancels, 1);
}

#pragma once

#include <QHash>
#include <QObject>

#include <functional>

namespace kv {

// Work that belongs to the store rather than to the page that started it: it goes on when its page
// is set aside or built anew, so its busy state and its Cancel are kept here, where every page built
// later reads them. One job of each kind runs at a time.
enum class StoreJob
{
    ReportExport, // the Reports page's PDF
    LedgerImport, // the ledger's CSV and Excel imports, one at a time whichever the file
};

class StoreJobs : public QObject
{
    Q_OBJECT

public:
    bool isRunning(StoreJob job) const { return m_cancels.contains(job); }
    // Registers a job and how to stop it. False, and nothing registered, while one of that kind
    // runs: a second press never starts a second job over the first.
    bool begin(StoreJob job, const std::function<void()>& cancel);
    // The job is over (done, failed or cancelled).
    void end(StoreJob job);
    // Stops a running job as its own Cancel does; nothing when none runs.
    void cancel(StoreJob job);

signals:
    void runningChanged(kv::StoreJob job, bool running);

private:
    QHash<StoreJob, std::function<void()>> m_cancels;
};

} // namespace kv

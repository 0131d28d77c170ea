#pragma once

#include "core/figures/LedgerMonths.h"
#include "core/figures/SubscriptionGroups.h"
#include "core/model/AppData.h"
#include "core/model/WorkerTask.h"

#include <QObject>

#include <memory>
#include <optional>

namespace kv {

// Sums the months and groups the subscriptions of a whole document on a worker thread, for the
// figures cache after a change too large to follow one transaction at a time (thousands deleted,
// brought back or imported at once). What was kept before is let go on the worker as well: freeing
// a hundred thousand entries costs the GUI thread time too. One rebuild at a time; starting another
// drops the one under way, whose result never arrives. A rebuild that fails (memory ran out) hands
// home no result: the figures are then worked out from the document when read.
class FiguresRebuilder : public QObject
{
    Q_OBJECT

public:
    struct Rebuilt
    {
        quint64 revision = 0;
        LedgerMonths months;
        std::optional<SubscriptionGroups> subscriptions; // when they were kept before
    };

    explicit FiguresRebuilder(QObject* parent = nullptr);
    ~FiguresRebuilder() override;

    // Works the figures of `data` (copied; its lists are shared until either side changes them)
    // out for `revision`; `old` is destroyed on the worker.
    void start(const AppData& data, quint64 revision, bool withSubscriptions, LedgerMonths old,
               SubscriptionGroups oldSubscriptions);
    void cancel();
    bool isRunning() const { return m_task.isRunning(); }

signals:
    // On the GUI thread, from the event loop; null when the rebuild failed.
    void rebuilt(std::shared_ptr<kv::FiguresRebuilder::Rebuilt> result);

private:
    WorkerTask m_task;
};

} // namespace kv

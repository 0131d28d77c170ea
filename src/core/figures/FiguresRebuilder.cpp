#include "core/figures/FiguresRebuilder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv {

FiguresRebuilder::FiguresRebuilder(QObject* parent)
    : QObject(parent)
{
}

FiguresRebuilder::~FiguresRebuilder() = default;

void FiguresRebuilder::start(const AppData& data, quint64 revision, bool withSubscriptions, LedgerMonths old,
                             SubscriptionGroups oldSubscriptions)
{
    cancel();
    auto gone =
        std::make_shared<std::pair<LedgerMonths, SubscriptionGroups>>(std::move(old), std::move(oldSubscriptions));
    QFuture<std::shared_ptr<Rebuilt>> future =
        QtConcurrent::run([snapshot = data, revision, withSubscriptions, gone = std::move(gone)]() mutable {
            gone.reset();
            auto out = std::make_shared<Rebuilt>();
            out->revision = revision;
            out->months.indexAll(snapshot);
            if (withSubscriptions) {
                out->subscriptions.emplace();
                out->subscriptions->rebuild(snapshot);
            }
            return out;
        });
    // A watcher per rebuild: one dropped goes with its watcher and never reports.
    m_watcher = new QFutureWatcher<std::shared_ptr<Rebuilt>>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        std::shared_ptr<Rebuilt> result = m_watcher->future().result();
        m_watcher->deleteLater();
        m_watcher = nullptr;
        emit rebuilt(std::move(result));
    });
    m_watcher->setFuture(future);
}

void FiguresRebuilder::cancel()
{
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

} // namespace kv

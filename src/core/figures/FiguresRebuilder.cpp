/*
 * Hands a copy of the document to a WorkerTask. The task fills a Rebuilt with the month sums and,
 * when asked, the subscription groups, then emits rebuilt, or rebuilt(nullptr) when it fails.
 * start cancels any earlier task first, so only one task's callbacks stay live. The old sums go
 * into the worker lambda inside a shared pair, so they are destroyed there.
 */
#include "core/figures/FiguresRebuilder.h"

#include <QDebug>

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
    m_task = WorkerTask::start<std::shared_ptr<Rebuilt>>(
        nullptr, this,
        [snapshot = data, revision, withSubscriptions, gone = std::move(gone)](const WorkerTask::CancelCheck&) mutable {
            // Freed before the new sums are built, so the old and new sums are not both held while
            // the indexing runs.
            gone.reset();
            auto out = std::make_shared<Rebuilt>();
            out->revision = revision;
            out->months.indexAll(snapshot);
            if (withSubscriptions) {
                // Left empty when withSubscriptions is false, which tells the receiver that no
                // groups were kept.
                out->subscriptions.emplace();
                out->subscriptions->rebuild(snapshot);
            }
            return out;
        },
        [this](std::shared_ptr<Rebuilt> result) { emit rebuilt(std::move(result)); },
        [this](const Error& error) {
            qWarning().noquote() << "The figures could not be summed on a worker:" << error.message;
            emit rebuilt(nullptr);
        });
}

void FiguresRebuilder::cancel()
{
    m_task.cancel();
}

} // namespace kv

#include "gui/transactions/LedgerRebuild.h"

#include "core/finance/LedgerDays.h"
#include "gui/transactions/LedgerFacts.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv {

namespace {

// How many transactions the worker works out between two looks at whether it was cancelled.
constexpr qsizetype kCheckEvery = 4096;

} // namespace

LedgerRebuilt rebuildLedger(const AppData& data, const LedgerFilter& filter, bool withVocabulary, LedgerDays& days,
                            const std::function<bool()>& cancelled)
{
    LedgerRebuilt out;
    const QList<Transaction>& txs = data.transactions;
    LedgerFacts facts(data, filter, days);
    out.table.info.resize(txs.size());
    for (qsizetype i = 0; i < txs.size(); ++i) {
        if (i % kCheckEvery == 0 && cancelled && cancelled())
            return out;
        out.table.info[i] = facts.of(txs.at(i));
    }
    out.table.orderByDay();
    out.table.install(LedgerTable::layOut(out.table.order, out.table.info));
    if (withVocabulary) {
        out.vocabulary.emplace();
        out.vocabulary->reset(txs);
    }
    return out;
}

LedgerRebuilder::LedgerRebuilder(QObject* parent)
    : QObject(parent)
{
}

LedgerRebuilder::~LedgerRebuilder()
{
    cancel();
}

void LedgerRebuilder::start(const AppData& data, Request request)
{
    cancel();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_running = request;
    // The worker holds only its own copies; the days are worked out afresh there, since the GUI
    // thread's cache of them is not to be shared.
    QFuture<std::shared_ptr<LedgerRebuilt>> future = QtConcurrent::run(
        [snapshot = data, filter = request.filter, withVocabulary = request.withVocabulary, cancelled] {
            LedgerDays days;
            return std::make_shared<LedgerRebuilt>(
                rebuildLedger(snapshot, filter, withVocabulary, days, [&cancelled] { return cancelled->load(); }));
        });
    // A watcher per layout: one cancelled goes with its watcher and never reports.
    m_watcher = new QFutureWatcher<std::shared_ptr<LedgerRebuilt>>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &LedgerRebuilder::finished);
    m_watcher->setFuture(future);
}

void LedgerRebuilder::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    m_running.reset();
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}

void LedgerRebuilder::finished()
{
    if (!m_watcher || !m_running)
        return;
    std::shared_ptr<LedgerRebuilt> result = m_watcher->future().result();
    const Request request = *m_running;
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_cancelled.reset();
    m_running.reset();
    emit built(request, std::move(result));
}

} // namespace kv

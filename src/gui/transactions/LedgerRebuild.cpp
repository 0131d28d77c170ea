#include "gui/transactions/LedgerRebuild.h"

#include "core/finance/LedgerDays.h"
#include "core/store/SaveQueue.h"
#include "gui/transactions/LedgerFacts.h"

#include <QDebug>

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
    const TransactionList& txs = data.transactions;
    LedgerFacts facts(data, filter, days);
    out.table.info.reserve(txs.size());
    for (qsizetype i = 0; i < txs.size(); ++i) {
        if (i % kCheckEvery == 0 && cancelled && cancelled())
            return out;
        out.table.info.append(facts.of(txs.at(i)));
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
    m_running = request;
    // The worker holds only its own copies; the days are worked out afresh there, since the GUI
    // thread's cache of them is not to be shared.
    // The worker first takes a list of its own and lets the shared one go, so that the store's next
    // change, which finds the list shared, copies nothing on the GUI thread while the layout runs.
    auto held = std::make_shared<AppData>(data);
    m_task = WorkerTask::start<std::shared_ptr<LedgerRebuilt>>(
        nullptr, this,
        [held, filter = request.filter,
         withVocabulary = request.withVocabulary](const WorkerTask::CancelCheck& cancelled) {
            const AppData snapshot = SaveQueue::unshared(std::exchange(*held, AppData()));
            if (cancelled())
                return std::shared_ptr<LedgerRebuilt>();
            LedgerDays days;
            return std::make_shared<LedgerRebuilt>(rebuildLedger(snapshot, filter, withVocabulary, days, cancelled));
        },
        [this](std::shared_ptr<LedgerRebuilt> result) { finished(std::move(result)); },
        [this](const Error& error) {
            qWarning().noquote() << "The ledger could not be laid out on a worker:" << error.message;
            finished(nullptr);
        });
}

void LedgerRebuilder::cancel()
{
    m_task.cancel();
    m_running.reset();
}

void LedgerRebuilder::finished(std::shared_ptr<LedgerRebuilt> result)
{
    if (!m_running)
        return;
    const Request request = *m_running;
    m_running.reset();
    emit built(request, std::move(result));
}

} // namespace kv

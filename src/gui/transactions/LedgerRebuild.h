#pragma once

#include "core/model/AppData.h"
#include "core/model/WorkerTask.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/LedgerTable.h"
#include "gui/transactions/LedgerVocabulary.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class LedgerDays;

// The ledger laid out whole from the document: what is remembered of every transaction, the rows
// and totals, and (when asked) the categories and tags in use.
struct LedgerRebuilt
{
    LedgerTable table;
    std::optional<LedgerVocabulary> vocabulary;
};

// Works the whole layout out. Pure over its arguments, so it runs as well on a worker, over a copy
// of the document, as at once; `cancelled` is asked now and then and, once true, the result is
// never read.
LedgerRebuilt rebuildLedger(const AppData& data, const LedgerFilter& filter, bool withVocabulary, LedgerDays& days,
                            const std::function<bool()>& cancelled);

// Lays a large ledger out on a worker thread, one layout at a time: starting another cancels the
// one under way, whose result is then never delivered. `built` reaches the GUI thread from the
// event loop, never inside start(); the caller checks that what it was asked for still holds. A
// layout that failed on the worker (memory ran out) arrives as a null result.
class LedgerRebuilder : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        quint64 revision = 0;
        LedgerFilter filter;
        bool withVocabulary = false;
    };

    explicit LedgerRebuilder(QObject* parent = nullptr);
    ~LedgerRebuilder() override;

    // `data` is copied (its lists are shared until either side changes them).
    void start(const AppData& data, Request request);
    void cancel();
    bool isRunning() const { return m_running.has_value(); }
    // What the running layout was asked for.
    const std::optional<Request>& running() const { return m_running; }

signals:
    void built(const kv::LedgerRebuilder::Request& request, std::shared_ptr<kv::LedgerRebuilt> result);

private:
    void finished(std::shared_ptr<LedgerRebuilt> result);

    WorkerTask m_task;
    std::optional<Request> m_running;
};

} // namespace kv

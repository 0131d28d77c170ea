#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"

#include <QList>

#include <functional>
#include <optional>

namespace kv {

class DocumentHost;

// "Apply rules to all existing transactions" in two halves, so that the pass over every
// transaction runs off the GUI thread: what the rules change, worked out on a copy of the document,
// then that written to the store as one change naming the transactions it changed. The rules are
// applied by CategoryLogic::applyRulesToAll, as the store's own operation applies them.
namespace rulesapply {

struct Recategorized
{
    qsizetype index = -1; // in the copy's list
    Transaction before;
    Transaction after;
};

struct Outcome
{
    Outcome() = default;
    // A pass that stopped on an error (the worker ran out of memory) changes nothing.
    explicit Outcome(Error failure)
        : error(std::move(failure))
    {
    }

    quint64 revision = 0; // of the document the copy was taken from
    QList<Recategorized> changes;
    std::optional<Error> error;
};

// What the rules change in `snapshot`, the document at `revision`. Reads nothing else, so it may run
// on a worker; a cancelled run changes nothing.
Outcome compute(const AppData& snapshot, quint64 revision, const std::function<bool()>& cancelled = {});

// Writes `outcome` as one change that names the transactions it changed; returns how many. Where
// the document moved on meanwhile, a transaction changed since takes the rule's category only if
// its type, category and subcategory are still as the copy had them (the later change keeps what
// it set), and one deleted since stays deleted. The change is announced as derived in bulk, so one
// that another device deletes before the save writes it stays deleted too. Nothing changed:
// nothing is announced or saved.
int write(DocumentHost& document, const Outcome& outcome);

} // namespace rulesapply
} // namespace kv

#include "core/store/RecurringPoster.h"

#include "core/finance/RecurringPosting.h"
#include "core/model/Clock.h"
#include "core/store/DocumentHost.h"

namespace kv {
namespace {

std::function<void()>& postingProbe()
{
    static std::function<void()> probe;
    return probe;
}

} // namespace

RecurringPoster::RecurringPoster(DocumentHost& document)
    : m_document(document)
{
}

int RecurringPoster::processRecurring()
{
    // The postings are appended and the list sorted stably: in a list that was in order every
    // stored transaction keeps its place relative to the others, so walking the ids as they were
    // beside the list as it is finds the new ones.
    const bool trackable = m_document.transactionsInOrder();
    int posted = 0;
    m_document.editTracked([&](AppData& d) -> std::optional<DocumentChange> {
        QList<QUuid> before;
        if (trackable) {
            before.reserve(d.transactions.size());
            for (const Transaction& tx : std::as_const(d.transactions))
                before.append(tx.id);
        }
        // A run that only moves next dates on (their postings were already there) is a change too.
        const RecurringRun run = postDue(d, Clock::now());
        posted = run.posted;
        if (!run.changed)
            return std::nullopt;
        DocumentChange change = DocumentChange::of(DocumentChange::Recurring);
        if (run.posted == 0)
            return change;
        if (!trackable) {
            change.merge(DocumentChange::of(DocumentChange::Transactions));
            return change;
        }
        QSet<QUuid> added;
        qsizetype i = 0;
        for (const Transaction& tx : std::as_const(d.transactions)) {
            if (i < before.size() && before.at(i) == tx.id)
                ++i;
            else
                added.insert(tx.id);
        }
        change.merge(DocumentChange::transactions(std::move(added), {}, {}));
        return change;
    });
    return posted;
}

} // namespace kv

namespace kv {

RecurringRun RecurringPoster::postDue(AppData& data, const QDateTime& now)
{
    if (const auto& probe = postingProbe())
        probe();
    return RecurringPosting::processRecurring(data, now);
}

void RecurringPoster::takeLoaded(const RecurringRun& run)
{
    // The whole document came in with this change; what the postings touched is named as a
    // posting run on the GUI thread names it.
    m_document.editTracked([&run](AppData&) -> std::optional<DocumentChange> {
        if (!run.changed)
            return std::nullopt;
        DocumentChange change = DocumentChange::of(DocumentChange::Recurring);
        if (run.posted > 0)
            change.merge(DocumentChange::of(DocumentChange::Transactions));
        return change;
    });
}

void RecurringPoster::setPostingProbeForTesting(std::function<void()> probe)
{
    postingProbe() = std::move(probe);
}

} // namespace kv

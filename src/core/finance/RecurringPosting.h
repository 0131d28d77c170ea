#pragma once

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

struct RecurringSummary
{
    int count = 0;
    double monthlyOut = 0;
    double monthlyIn = 0;
    std::optional<RecurringRule> biggest;
    std::optional<RecurringRule> nextDue;
    QString insight;

    bool operator==(const RecurringSummary&) const = default;
};

// What one run of the recurring posting did.
struct RecurringRun
{
    int posted = 0;       // transactions added
    bool changed = false; // the document changed: a posting, or a rule's next date moved on

    bool operator==(const RecurringRun&) const = default;
};

// The round-up into a savings goal, the posting of due recurring items and the recurring figures.
class RecurringPosting
{
public:
    RecurringPosting() = delete;

    static constexpr int kMaxPostingsPerRule = 60;

    // Credits the difference between an expense's base amount and the next multiple of the step to
    // the round-up goal. True when a goal's `saved` changed.
    static bool applyRoundUp(AppData& data, const Transaction& tx);

    // Posts every enabled rule whose next date is at or before `now` (at most 60 dates per rule and
    // run) and moves its next date on; re-sorts the transactions newest first when anything was
    // posted. A date that already has its posting is skipped, not posted twice: a transaction with
    // the posting's id (postingId), or, for postings stored under other ids, one with the same rule
    // name, instant, type, amount, category and note and no wallet; each stored posting stands for
    // one rule only, so identical rules still post once each. A run that only moves next dates on
    // still changes the document.
    static RecurringRun processRecurring(AppData& data, const QDateTime& now = Clock::now());

    // The id of the posting of `rule` for its due date `due`: the same on every device that posts
    // that date from the same rule, so two copies of the document that posted it on their own hold
    // one record, which the merge of the two joins. Named by the rule's id and the due date to the
    // whole second, as the data file keeps it.
    static QUuid postingId(const QUuid& rule, const QDateTime& due);
    // The transaction the posting of `rule` for `due` makes, in `currency` (the base currency).
    static Transaction posting(const RecurringRule& rule, const QDateTime& due, const QString& currency);
    // The posting a document's rules would make under `id`, as they stand in `data`, when `id` is
    // the posting id of one of its rules for `due` (a date the posting may have been made for);
    // none otherwise.
    static std::optional<Transaction> postingWithId(const AppData& data, const QUuid& id, const QDateTime& due);

    // +7 days, +14 days, +1 month or +1 year in the local calendar, keeping the wall-clock time.
    static QDateTime advance(const QDateTime& date, RecurFrequency frequency);

    static double monthlyEquivalent(const AppData& data, const RecurringRule& rule);
    static RecurringSummary recurringSummary(const AppData& data, const QDateTime& now = Clock::now());

    // Newest first, equal dates keeping their order.
    static void sortNewestFirst(TransactionList& transactions);
};

} // namespace kv

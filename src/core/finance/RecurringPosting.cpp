#include "core/finance/RecurringPosting.h"

#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/DateHelpers.h"
#include "core/model/Plausible.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

using namespace finance_detail;

namespace {

constexpr double kOnStepTolerance = 0.001;

QString noteFor(RecurFrequency frequency)
{
    return QStringLiteral("Recurring (") + toString(frequency) + QLatin1Char(')');
}

// Identity of an automatic posting, to recognise one already in the list (a second run, or a
// document merged with another copy that posted the same dates).
struct PostingKey
{
    qint64 when;
    QString payee;
    TxType type;
    double amount;
    QString category;
    QString note;

    bool operator==(const PostingKey&) const = default;
};

size_t qHash(const PostingKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.when, k.payee, int(k.type), k.amount, k.category, k.note);
}

PostingKey keyOf(const Transaction& tx)
{
    return {ms(tx.date), tx.payee, tx.type, tx.amount, tx.category, tx.note};
}

bool looksPosted(const Transaction& tx)
{
    return !tx.accountID && !tx.transferAccountID && tx.note.startsWith(QLatin1String("Recurring ("));
}

// Newest first, equal dates keeping their order, for a list whose part before `appendedFrom` is
// usually in order already (as stored, with postings appended from there).
void sortAppended(TransactionList& transactions, qsizetype appendedFrom)
{
    transactions.stableSort([](const Transaction& a, const Transaction& b) { return ms(a.date) > ms(b.date); },
                            appendedFrom);
}

} // namespace

bool RecurringPosting::applyRoundUp(AppData& data, const Transaction& tx)
{
    const AppSettings& s = data.settings;
    if (!s.roundUpEnabled || tx.type != TxType::Expense || !s.roundUpGoalID)
        return false;
    qsizetype goal = -1;
    for (qsizetype i = 0; i < data.goals.size(); ++i) {
        if (data.goals.at(i).id == *s.roundUpGoalID) {
            goal = i;
            break;
        }
    }
    if (goal < 0)
        return false;

    const double step = s.roundUpTo <= 0.01 ? 0.01 : s.roundUpTo;
    const double base = tx.amount * money::rate(data, tx.currency);
    // An amount on a multiple of the step adds nothing. The tolerance also covers a converted amount
    // a rounding error above the multiple (10 EUR at 1.1 is 11.000000000000002), which would
    // otherwise credit almost a whole step.
    if (std::abs(base - step * std::round(base / step)) <= kOnStepTolerance)
        return false;
    double extra = step * std::ceil(base / step) - base;
    if (!std::isfinite(extra) || !(extra > kOnStepTolerance))
        return false;

    const QString& goalCurrency = data.goals.at(goal).currency;
    const double goalRate = money::rate(data, goalCurrency);
    if (goalCurrency != s.baseCurrency && goalRate != 0)
        extra = extra * money::rate(data, s.baseCurrency) / goalRate;
    // A total beyond what the data file keeps would cost the goal at the next start.
    const double saved = data.goals.at(goal).saved + extra;
    if (!plausible::isStoredNumber(saved))
        return false;
    data.goals[goal].saved = saved;
    return true;
}

RecurringRun RecurringPosting::processRecurring(AppData& data, const QDateTime& now)
{
    const qint64 nowMs = ms(now);
    const qsizetype ruleCount = data.recurring.size();

    bool anyDue = false;
    for (const RecurringRule& r : std::as_const(data.recurring)) {
        if (r.enabled && r.nextDate.isValid() && ms(r.nextDate) <= nowMs) {
            anyDue = true;
            break;
        }
    }
    if (!anyDue)
        return {};

    // The due dates of every rule first, so the postings already there can be found by their ids.
    struct RuleRun
    {
        qsizetype rule = 0;
        QList<QDateTime> dates;
        QDateTime next; // invalid: the calendar could not move the date forward
    };
    std::vector<RuleRun> runs;
    QSet<QUuid> wanted;
    for (qsizetype i = 0; i < ruleCount; ++i) {
        const RecurringRule& rule = std::as_const(data.recurring).at(i);
        if (!rule.enabled)
            continue;
        RuleRun run{i, {}, rule.nextDate};
        for (int n = 0; n < kMaxPostingsPerRule && run.next.isValid() && ms(run.next) <= nowMs; ++n) {
            run.dates.append(run.next);
            wanted.insert(postingId(rule.id, run.next));
            const QDateTime after = advance(run.next, rule.frequency);
            // A date the calendar cannot move forward would post the same day again and again.
            run.next = after.isValid() && after > run.next ? after : QDateTime();
        }
        if (!run.dates.isEmpty())
            runs.push_back(std::move(run));
    }

    // A posting stored under its own id answers for its rule and date only. Others (made before
    // postings had ids of their own) are recognised by what they hold, counted, not just noted: one
    // stored posting answers for one rule, so two identical rules due on the same date both post,
    // and a merged copy holding both their postings skips both.
    QSet<QUuid> present;
    QHash<PostingKey, int> existing;
    for (const Transaction& tx : std::as_const(data.transactions)) {
        if (wanted.contains(tx.id))
            present.insert(tx.id);
        else if (looksPosted(tx))
            ++existing[keyOf(tx)];
    }

    RecurringRun result;
    const qsizetype stored = data.transactions.size();
    for (const RuleRun& run : runs) {
        const RecurringRule& rule = std::as_const(data.recurring).at(run.rule);
        for (const QDateTime& due : run.dates) {
            Transaction tx = posting(rule, due, data.settings.baseCurrency);
            if (present.contains(tx.id))
                continue;
            const auto found = existing.find(keyOf(tx));
            if (found != existing.end() && found.value() > 0) {
                --found.value();
                continue;
            }
            data.transactions.append(std::move(tx));
            ++result.posted;
        }
        if (run.next.isValid() && run.next != rule.nextDate) {
            data.recurring[run.rule].nextDate = run.next;
            result.changed = true;
        }
    }
    if (result.posted > 0) {
        sortAppended(data.transactions, stored);
        result.changed = true;
    }
    return result;
}

QUuid RecurringPosting::postingId(const QUuid& rule, const QDateTime& due)
{
    static const QUuid kPostingsNamespace(QStringLiteral("{BCF782C9-EB51-4444-9FC4-320FFB42AEDE}"));
    // Whole seconds, rounded toward the past as the data file writes them: a copy that read the
    // rule from the file and one that still holds a fraction of a second name the same date.
    qint64 millis = ms(due);
    qint64 secs = millis / 1000;
    if (millis % 1000 < 0)
        --secs;
    return QUuid::createUuidV5(kPostingsNamespace,
                               rule.toByteArray(QUuid::WithoutBraces) + '@' + QByteArray::number(secs));
}

Transaction RecurringPosting::posting(const RecurringRule& rule, const QDateTime& due, const QString& currency)
{
    Transaction tx;
    tx.id = postingId(rule.id, due);
    tx.date = due;
    tx.payee = rule.name;
    tx.category = rule.category;
    tx.subcategory.clear();
    tx.amount = rule.amount;
    tx.currency = currency;
    tx.type = rule.type;
    tx.note = noteFor(rule.frequency);
    return tx;
}

std::optional<Transaction> RecurringPosting::postingWithId(const AppData& data, const QUuid& id, const QDateTime& due)
{
    if (!due.isValid())
        return std::nullopt;
    for (const RecurringRule& rule : data.recurring) {
        if (postingId(rule.id, due) == id)
            return posting(rule, due, data.settings.baseCurrency);
    }
    return std::nullopt;
}

QDateTime RecurringPosting::advance(const QDateTime& date, RecurFrequency frequency)
{
    switch (frequency) {
    case RecurFrequency::Weekly:
        return dates::addDays(date, 7);
    case RecurFrequency::Biweekly:
        return dates::addDays(date, 14);
    case RecurFrequency::Monthly:
        return dates::addMonths(date, 1);
    case RecurFrequency::Yearly:
        return dates::addYears(date, 1);
    }
    return date;
}

double RecurringPosting::monthlyEquivalent(const AppData& data, const RecurringRule& rule)
{
    const double base = rule.amount * money::rate(data, data.settings.baseCurrency);
    switch (rule.frequency) {
    case RecurFrequency::Weekly:
        return base * 52 / 12;
    case RecurFrequency::Biweekly:
        return base * 26 / 12;
    case RecurFrequency::Monthly:
        return base;
    case RecurFrequency::Yearly:
        return base / 12;
    }
    return base;
}

RecurringSummary RecurringPosting::recurringSummary(const AppData& data, const QDateTime& now)
{
    RecurringSummary s;
    double biggestValue = 0;
    for (const RecurringRule& r : data.recurring) {
        if (!r.enabled)
            continue;
        ++s.count;
        const double m = monthlyEquivalent(data, r);
        if (r.type == TxType::Expense) {
            s.monthlyOut += m;
            if (!s.biggest || m > biggestValue) {
                s.biggest = r;
                biggestValue = m;
            }
        } else if (r.type == TxType::Income) {
            s.monthlyIn += m;
        }
        if (!s.nextDue || r.nextDate < s.nextDue->nextDate)
            s.nextDue = r;
    }

    const double incomeBase = s.monthlyIn > 0 ? s.monthlyIn : PeriodFigures::avgMonthlyIncome(data, now);
    if (incomeBase > 0) {
        const qint64 percent = clampToInt64(s.monthlyOut / incomeBase * 100);
        s.insight = QStringLiteral("Recurring bills are ") + QString::number(percent) +
                    QStringLiteral("% of your monthly income.");
    }
    if (s.biggest) {
        const QString symbol = money::baseSymbol(data);
        if (!s.insight.isEmpty())
            s.insight += QLatin1Char(' ');
        s.insight += QStringLiteral("Your biggest is ") + s.biggest->name + QStringLiteral(" at ") +
                     money::format(biggestValue, symbol) + QStringLiteral("/mo (") +
                     money::format(12 * biggestValue, symbol) + QStringLiteral("/yr).");
    }
    return s;
}

void RecurringPosting::sortNewestFirst(TransactionList& transactions)
{
    sortAppended(transactions, 0);
}

} // namespace kv

/*
 * Checks RecurringPosting: rounding expenses up into a savings goal, posting due recurring rules
 * with catch-up, the limit per run, the summary's totals and insight, and calendar stepping.
 * Posting ids are derived from the rule and the date, so merged copies of the data never post the
 * same date twice and a second run leaves the data unchanged. The last test fills the stored list
 * with random dates from a fixed seed. It then checks that the postings land exactly where a
 * stable newest-first sort would put them.
 */
#include "FinanceTestUtil.h"

#include "core/finance/RecurringPosting.h"
#include "core/model/DateHelpers.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

// One goal with round-up pointed at it. No rates are set, so callers add any currency they
// convert.
AppData withGoal(double step, const QString& goalCurrency = QStringLiteral("USD"))
{
    AppData data;
    SavingsGoal g;
    g.currency = goalCurrency;
    data.goals = {g};
    data.settings.roundUpEnabled = true;
    data.settings.roundUpTo = step;
    data.settings.roundUpGoalID = g.id;
    return data;
}

TEST(RoundUp, Table)
{
    const struct
    {
        double step;
        double amount;
        const char* currency;
        double expected;
    } cases[] = {
        {1, 12.30, "USD", 0.70},
        {1, 12.00, "USD", 0.0},
        {5, 12.30, "USD", 2.70},
        {0, 12.345, "USD", 0.005},
        {-3, 12.345, "USD", 0.005}, // step 0.01 or less counts as 0.01
        {1, 10.50, "EUR", 0.45},    // 11.55 in the base currency
        {1, 10.00, "EUR", 0.0},     // 11.000000000000002 in the base currency: on the step
        {0.1, 0.30000000000000004, "USD", 0.0},
    };
    for (const auto& c : cases) {
        AppData data = withGoal(c.step);
        // EUR amounts convert to the base currency by multiplying: 10.50 × 1.1 = 11.55, leaving
        // 0.45 to the next unit.
        data.fxRates[QStringLiteral("EUR")] = 1.1;
        const Transaction t =
            test::expense(c.amount, test::local(2026, 1, 1), QStringLiteral("Other"), QString::fromLatin1(c.currency));
        // applyRoundUp reports true only when something was added.
        EXPECT_EQ(RecurringPosting::applyRoundUp(data, t), c.expected > 0) << c.step << " " << c.amount;
        EXPECT_NEAR(data.goals.at(0).saved, c.expected, 1e-9) << c.step << " " << c.amount << c.currency;
    }
}

TEST(RoundUp, ConvertsIntoTheGoalCurrencyAndSkipsWhatItShould)
{
    AppData data = withGoal(1, QStringLiteral("GHS"));
    data.fxRates[QStringLiteral("GHS")] = 0.08;
    EXPECT_TRUE(RecurringPosting::applyRoundUp(data, test::expense(12.30, test::local(2026, 1, 1))));
    // The base-currency extra is divided by the goal currency's rate: 0.70 / 0.08 = 8.75.
    EXPECT_NEAR(data.goals.at(0).saved, 0.70 / 0.08, 1e-9);

    AppData zero = withGoal(1, QStringLiteral("GHS"));
    zero.fxRates[QStringLiteral("GHS")] = 0.0; // a zero rate leaves the extra unconverted
    RecurringPosting::applyRoundUp(zero, test::expense(12.30, test::local(2026, 1, 1)));
    EXPECT_NEAR(zero.goals.at(0).saved, 0.70, 1e-9);

    AppData d = withGoal(1);
    // Income and transfers are never rounded up.
    EXPECT_FALSE(RecurringPosting::applyRoundUp(d, test::income(12.30, test::local(2026, 1, 1))));
    EXPECT_FALSE(RecurringPosting::applyRoundUp(d, test::tx(TxType::Transfer, 12.30, test::local(2026, 1, 1))));
    d.settings.roundUpEnabled = false;
    EXPECT_FALSE(RecurringPosting::applyRoundUp(d, test::expense(12.30, test::local(2026, 1, 1))));
    d.settings.roundUpEnabled = true;
    d.settings.roundUpGoalID = QUuid::createUuid(); // goal deleted
    // When the target goal is missing, nothing is added and no goal is touched.
    EXPECT_FALSE(RecurringPosting::applyRoundUp(d, test::expense(12.30, test::local(2026, 1, 1))));
    EXPECT_EQ(d.goals.at(0).saved, 0.0);

    // A total beyond what the data file keeps would cost the goal at the next start.
    AppData full = withGoal(1);
    // Adding 0.70 would pass 1e12, so the round-up is refused and the total stays as it was.
    full.goals[0].saved = 1e12 - 0.5;
    EXPECT_FALSE(RecurringPosting::applyRoundUp(full, test::expense(12.30, test::local(2026, 1, 1))));
    EXPECT_EQ(full.goals.at(0).saved, 1e12 - 0.5);
}

// No category is set. The posting still gets Bills, as the first posting test shows.
RecurringRule rule(const QString& name, double amount, RecurFrequency f, const QDateTime& next,
                   TxType type = TxType::Expense, bool enabled = true)
{
    RecurringRule r;
    r.name = name;
    r.amount = amount;
    r.frequency = f;
    r.nextDate = next;
    r.type = type;
    r.enabled = enabled;
    return r;
}

TEST(RecurringPosting, MonthlyRuleCatchesUp)
{
    const QDateTime now = test::local(2026, 6, 15, 9);
    AppData data;
    data.settings.baseCurrency = QStringLiteral("EUR");
    // Due March 14 and now June 15, so March, April, May and June are posted (4), and the next
    // date becomes July 14.
    data.recurring = {rule(QStringLiteral("Rent"), 900, RecurFrequency::Monthly, test::local(2026, 3, 14, 9))};
    data.transactions = {test::expense(5, test::local(2026, 4, 20))};

    EXPECT_EQ(RecurringPosting::processRecurring(data, now).posted, 4);
    ASSERT_EQ(data.transactions.size(), 5);
    EXPECT_EQ(data.recurring.at(0).nextDate, test::local(2026, 7, 14, 9));
    // Newest first after posting.
    const QList<QDateTime> want = {test::local(2026, 6, 14, 9), test::local(2026, 5, 14, 9), test::local(2026, 4, 20),
                                   test::local(2026, 4, 14, 9), test::local(2026, 3, 14, 9)};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(data.transactions.at(i).date, want.at(i)) << i;
    const Transaction& posted = data.transactions.at(0);
    EXPECT_EQ(posted.payee, QStringLiteral("Rent"));
    EXPECT_EQ(posted.category, QStringLiteral("Bills"));
    // A posting takes the base currency, not a currency of the rule.
    EXPECT_EQ(posted.currency, QStringLiteral("EUR"));
    EXPECT_EQ(posted.note, QStringLiteral("Recurring (Monthly)"));
    EXPECT_FALSE(posted.accountID.has_value());
    EXPECT_FALSE(posted.cleared);

    // Running again posts nothing.
    const AppData after = data;
    // The dates just posted are now behind the next date, so a second run finds nothing and the
    // whole data compares equal.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now).posted, 0);
    EXPECT_EQ(data, after);
}

TEST(RecurringPosting, CapOfSixtyPerRuleAndRun)
{
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    data.recurring = {
        rule(QStringLiteral("Gym"), 10, RecurFrequency::Weekly, test::local(2024, 6, 1)),
        rule(QStringLiteral("Pay"), 100, RecurFrequency::Biweekly, test::local(2026, 6, 1), TxType::Income)};
    // The weekly rule two years behind stops at 60 postings in this run. The biweekly one posts
    // June 1 and June 15, because a date equal to now is due.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now).posted, 60 + 2);
    // After 60 weekly steps the next date is 420 days on and still not after now.
    EXPECT_EQ(data.recurring.at(0).nextDate, test::local(2024, 6, 1).addDays(qint64{7} * 60));
    EXPECT_LE(data.recurring.at(0).nextDate, now); // still due
    // The newest posting is Pay's June 15, hence the biweekly note.
    EXPECT_EQ(data.transactions.at(0).note, QStringLiteral("Recurring (Bi-weekly)"));
    // The next run continues where this one stopped and catches up.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now).posted, 47);
    EXPECT_GT(data.recurring.at(0).nextDate, now);
    EXPECT_EQ(data.transactions.size(), 60 + 2 + 47);
}

TEST(RecurringPosting, DueEdgeCases)
{
    const QDateTime now = test::local(2026, 6, 15, 10);
    AppData data;
    data.recurring = {
        rule(QStringLiteral("Off"), 10, RecurFrequency::Weekly, test::local(2020, 1, 1), TxType::Expense, false),
        rule(QStringLiteral("Now"), 10, RecurFrequency::Yearly, now),
        rule(QStringLiteral("Later"), 10, RecurFrequency::Monthly, now.addSecs(1))};
    // The disabled rule is skipped and keeps its date. A rule due exactly now posts, and one due a
    // second later does not.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now).posted, 1);
    EXPECT_EQ(data.transactions.at(0).payee, QStringLiteral("Now"));
    EXPECT_EQ(data.transactions.at(0).note, QStringLiteral("Recurring (Yearly)"));
    EXPECT_EQ(data.recurring.at(0).nextDate, test::local(2020, 1, 1));
    // The posted yearly rule steps one year on, keeping its time of day.
    EXPECT_EQ(data.recurring.at(1).nextDate, test::local(2027, 6, 15, 10));
}

TEST(RecurringPosting, AlreadyPostedDatesAreNotPostedTwice)
{
    // A copy of the document that already posted May (another machine, merged in) but kept the older
    // next date.
    const QDateTime now = test::local(2026, 6, 20);
    AppData data;
    data.recurring = {rule(QStringLiteral("Rent"), 900, RecurFrequency::Monthly, test::local(2026, 5, 1))};
    AppData other = data;
    // other posts May and June. Only its transactions are copied, so data's rule still says May 1.
    RecurringPosting::processRecurring(other, now);
    data.transactions = other.transactions;
    // Nothing posted, but the next date moved on: the document changed and must be saved.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now), (RecurringRun{0, true}));
    EXPECT_EQ(data.transactions.size(), 2);
    EXPECT_EQ(data.recurring.at(0).nextDate, test::local(2026, 7, 1));
    // Once the date has moved, nothing changes, and the flag is false.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now), (RecurringRun{0, false}));
}

TEST(RecurringPosting, IdenticalRulesPostOnceEach)
{
    const QDateTime now = test::local(2026, 6, 20);
    AppData data;
    const RecurringRule gym = rule(QStringLiteral("Gym"), 30, RecurFrequency::Monthly, test::local(2026, 5, 1));
    RecurringRule twin = gym;
    twin.id = QUuid::createUuid();
    data.recurring = {gym, twin};
    const AppData fresh = data;
    // Two rules equal except for their ids each post May and June, giving 4.
    EXPECT_EQ(RecurringPosting::processRecurring(data, now), (RecurringRun{4, true}));
    EXPECT_EQ(data.transactions.size(), 4);

    // A merged copy that already holds both rules' postings, with the rules still at May.
    AppData merged = fresh;
    merged.transactions = data.transactions;
    // Every posting in the copy already carries one of the two rules' ids, so none is repeated.
    EXPECT_EQ(RecurringPosting::processRecurring(merged, now).posted, 0);
    EXPECT_EQ(merged.transactions.size(), 4);

    // Only one posting of May is there: it answers for one rule, the other still posts May.
    AppData half = fresh;
    for (const Transaction& t : std::as_const(data.transactions)) {
        // The first May 1 posting found belongs to one of the twins. Its id covers that rule only,
        // so the other twin still posts May and both post June: 3 more.
        if (t.date == test::local(2026, 5, 1)) {
            half.transactions = {t};
            break;
        }
    }
    EXPECT_EQ(RecurringPosting::processRecurring(half, now).posted, 3);
    EXPECT_EQ(half.transactions.size(), 4);
}

// Every copy of the document that posts a rule's date makes the same record: its id follows from
// the rule and the date, so the copies' merge can join them. A copy already holding that record, in
// whatever state an edit left it, does not post the date again.
TEST(RecurringPosting, APostingOfOneRuleAndDateIsTheSameRecordOnEveryCopy)
{
    const QDateTime now = test::local(2026, 6, 20);
    AppData base;
    base.recurring = {rule(QStringLiteral("Rent"), 1200, RecurFrequency::Monthly, test::local(2026, 4, 1)),
                      rule(QStringLiteral("Gym"), 30, RecurFrequency::Monthly, test::local(2026, 4, 1))};
    AppData one = base;
    AppData other = base;
    // Two rules from April 1 to June 20 give April, May and June each: 6 postings per copy.
    ASSERT_EQ(RecurringPosting::processRecurring(one, now).posted, 6);
    ASSERT_EQ(RecurringPosting::processRecurring(other, now).posted, 6);
    // Independent runs on separate copies produce identical records, ids included.
    EXPECT_EQ(one.transactions, other.transactions);
    QSet<QUuid> ids;
    for (const Transaction& tx : std::as_const(one.transactions)) {
        ids.insert(tx.id);
        // The payee picks out which rule made the posting.
        const RecurringRule& from = tx.payee == QStringLiteral("Rent") ? base.recurring.at(0) : base.recurring.at(1);
        EXPECT_EQ(tx.id, RecurringPosting::postingId(from.id, tx.date));
    }
    EXPECT_EQ(ids.size(), 6) << "each rule and date has an id of its own";

    // The id names the date as the data file keeps it, to the whole second.
    const QDateTime due = test::local(2026, 4, 1);
    // Milliseconds do not change the id, but one second does.
    EXPECT_EQ(RecurringPosting::postingId(base.recurring.at(0).id, due.addMSecs(999)),
              RecurringPosting::postingId(base.recurring.at(0).id, due));
    EXPECT_NE(RecurringPosting::postingId(base.recurring.at(0).id, due.addSecs(1)),
              RecurringPosting::postingId(base.recurring.at(0).id, due));

    // A copy holding May's rent, edited (another amount, another day, another payee), with the rule
    // still at April: May is not posted again, April and June are.
    AppData edited = base;
    edited.recurring.removeAt(1);
    // posting builds the record a run would make for this rule and date. Changing its amount, date
    // and payee keeps its id.
    Transaction may = RecurringPosting::posting(base.recurring.at(0), test::local(2026, 5, 1), QStringLiteral("USD"));
    may.amount = 1250;
    may.date = test::local(2026, 5, 3);
    may.payee = QStringLiteral("Landlord");
    edited.transactions = {may};
    // Only April and June are posted. May's edited record stays untouched between them, newest
    // first.
    EXPECT_EQ(RecurringPosting::processRecurring(edited, now), (RecurringRun{2, true}));
    ASSERT_EQ(edited.transactions.size(), 3);
    EXPECT_EQ(edited.transactions.at(1), may);
}

TEST(RecurringPosting, InvalidNextDatePostsNothing)
{
    AppData data;
    // An invalid next date is never due.
    data.recurring = {rule(QStringLiteral("Broken"), 1, RecurFrequency::Monthly, QDateTime())};
    EXPECT_EQ(RecurringPosting::processRecurring(data, test::local(2026, 1, 1)).posted, 0);
    EXPECT_TRUE(data.transactions.isEmpty());
}

TEST(RecurringPosting, AdvanceKeepsCalendarSemantics)
{
    // Month ends clamp and the next step starts from the clamped day.
    QDateTime d = test::local(2026, 1, 31, 8);
    // January 31 plus a month clamps to February 28. The following step starts from the 28th,
    // giving March 28, not March 31.
    d = RecurringPosting::advance(d, RecurFrequency::Monthly);
    EXPECT_EQ(d, test::local(2026, 2, 28, 8));
    d = RecurringPosting::advance(d, RecurFrequency::Monthly);
    EXPECT_EQ(d, test::local(2026, 3, 28, 8));
    // A leap-day yearly rule lands on February 28 the next year.
    EXPECT_EQ(RecurringPosting::advance(test::local(2024, 2, 29), RecurFrequency::Yearly), test::local(2025, 2, 28));
    EXPECT_EQ(RecurringPosting::advance(test::local(2026, 1, 1), RecurFrequency::Biweekly), test::local(2026, 1, 15));
}

TEST(RecurringPosting, AdvanceAcrossDaylightSavingKeepsTheWallClock)
{
    // Local time is Berlin's, so the week crosses the spring clock change.
    test::ScopedZone berlin("Europe/Berlin");
    const QDateTime before = test::local(2026, 3, 25, 9); // CET
    const QDateTime after = RecurringPosting::advance(before, RecurFrequency::Weekly);
    EXPECT_EQ(after, test::local(2026, 4, 1, 9)); // CEST, still 09:00 local
    // The wall clock stays at 09:00, so the real elapsed time is seven days less one hour.
    EXPECT_EQ(before.secsTo(after), 7 * 86400 - 3600);
}

TEST(RecurringSummary, EmptyAndWorkedExamples)
{
    test::ScopedLocale us;
    const QDateTime now = test::local(2026, 6, 15);
    AppData data;
    RecurringSummary s = RecurringPosting::recurringSummary(data, now);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.monthlyOut, 0);
    EXPECT_FALSE(s.biggest);
    EXPECT_FALSE(s.nextDue);
    EXPECT_EQ(s.insight, QString());

    // With no rules, a May income of 3000 still gives an insight, at 0%.
    data.transactions = {test::income(3000, test::local(2026, 5, 1))};
    EXPECT_EQ(RecurringPosting::recurringSummary(data, now).insight,
              QStringLiteral("Recurring bills are 0% of your monthly income."));

    data.recurring = {
        rule(QStringLiteral("Rent"), 1000, RecurFrequency::Monthly, test::local(2026, 7, 1)),
        rule(QStringLiteral("Off"), 5000, RecurFrequency::Monthly, test::local(2026, 6, 1), TxType::Expense, false)};
    // The disabled 5000 is left out: 1000 of 3000 truncates to 33%, and the yearly figure is 12 ×
    // 1000.
    s = RecurringPosting::recurringSummary(data, now);
    EXPECT_EQ(s.insight, QStringLiteral("Recurring bills are 33% of your monthly income. Your biggest is Rent at "
                                        "$1,000.00/mo ($12,000.00/yr)."));

    data.recurring = {
        rule(QStringLiteral("Gym"), 12, RecurFrequency::Weekly, test::local(2026, 7, 3)),
        rule(QStringLiteral("Phone"), 52, RecurFrequency::Monthly, test::local(2026, 6, 20)),
        rule(QStringLiteral("Pay"), 1200, RecurFrequency::Biweekly, test::local(2026, 6, 19), TxType::Income),
        rule(QStringLiteral("Move"), 50, RecurFrequency::Monthly, test::local(2026, 6, 18), TxType::Transfer)};
    // The count includes the income and transfer rules, all four.
    s = RecurringPosting::recurringSummary(data, now);
    EXPECT_EQ(s.count, 4);
    // Weekly converts at 52 a year: 12 × 52 / 12 = 52 a month, plus Phone's 52, for 104. The
    // transfer's 50 is not counted as outgoing.
    EXPECT_DOUBLE_EQ(s.monthlyOut, 12.0 * 52 / 12 + 52);
    // Biweekly income is 26 a year: 1200 × 26 / 12 = 2600 a month. 104 of 2600 is the 4% in the
    // insight.
    EXPECT_DOUBLE_EQ(s.monthlyIn, 1200.0 * 26 / 12);
    ASSERT_TRUE(s.biggest);
    EXPECT_EQ(s.biggest->name, QStringLiteral("Gym")); // 52/mo each: the earlier one wins
    ASSERT_TRUE(s.nextDue);
    // The next due rule is the one with the earliest date, June 18, whatever its type.
    EXPECT_EQ(s.nextDue->name, QStringLiteral("Move")); // transfers can be next
    EXPECT_EQ(s.insight, QStringLiteral("Recurring bills are 4% of your monthly income. Your biggest is Gym at "
                                        "$52.00/mo ($624.00/yr)."));
}

TEST(RecurringSummary, AbsurdRatioIsClamped)
{
    test::ScopedLocale us;
    AppData data;
    data.recurring = {
        rule(QStringLiteral("Huge"), 1e300, RecurFrequency::Monthly, test::local(2026, 7, 1)),
        rule(QStringLiteral("Tiny"), 1e-300, RecurFrequency::Monthly, test::local(2026, 7, 1), TxType::Income)};
    // 1e300 over 1e-300 is far beyond qint64, so the percentage clamps to its maximum.
    const RecurringSummary s = RecurringPosting::recurringSummary(data, test::local(2026, 6, 1));
    EXPECT_TRUE(s.insight.startsWith(QStringLiteral("Recurring bills are 9223372036854775807% ")));
}

} // namespace

// Postings are put among the stored transactions exactly as a stable sort of the whole list would:
// equal instants keep their order (stored ones first), whether the stored list was in order or not.
TEST(RecurringPosting, PostingsLandWhereAStableSortOfTheWholeListPutsThem)
{
    // The fixed seed makes the random stored dates the same on every run.
    QRandomGenerator rng(5);
    const QDateTime now = test::local(2026, 6, 15, 9);
    const auto newer = [](const Transaction& a, const Transaction& b) { return a.date > b.date; };
    struct Case
    {
        const char* name;
        int stored;
        bool storedInOrder;
    };
    // The cases cover a sorted stored list, an empty one, an unsorted one and a short one.
    const Case cases[] = {{"in order", 40, true}, {"empty", 0, true}, {"out of order", 30, false}, {"few", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 10; ++round) {
            AppData data;
            data.settings.baseCurrency = QStringLiteral("EUR");
            // Weekly from March: postings on instants the stored ones share.
            data.recurring = {rule(QStringLiteral("Gym"), 20, RecurFrequency::Weekly, test::local(2026, 3, 2, 9))};
            // Stored expenses fall on one of the sixteen weekly instants the postings use, so ties
            // at equal instants are common.
            for (int i = 0; i < c.stored; ++i)
                data.transactions.append(
                    test::expense(1 + i, test::local(2026, 3, 2, 9).addDays(qint64{7} * rng.bounded(16))));
            // The unsorted case leaves the random order in place, so insertion must not depend on
            // the stored list being sorted.
            if (c.storedInOrder)
                data.transactions.stableSort(newer);
            QList<Transaction> expected = data.transactions.toList();
            const RecurringRun run = RecurringPosting::processRecurring(data, now);
            ASSERT_GT(run.posted, 0);
            // The postings are the transactions not stored before, in the order they were made.
            QList<Transaction> posted;
            for (const Transaction& t : std::as_const(data.transactions)) {
                if (t.payee == QStringLiteral("Gym"))
                    posted.append(t);
            }
            // Oldest first is the order the postings were made. Appended after the stored
            // transactions, a stable newest-first sort keeps stored ones ahead at equal instants.
            std::sort(posted.begin(), posted.end(),
                      [](const Transaction& a, const Transaction& b) { return a.date < b.date; });
            expected.append(posted);
            std::stable_sort(expected.begin(), expected.end(), newer);
            ASSERT_EQ(data.transactions, expected);
        }
    }
}

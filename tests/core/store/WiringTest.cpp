// The store's figures and record logic come from the finance layer; these tests check the wiring:
// start-up posting, the round-up inside add(), and that figures read through the store match.
#include "ScopedZone.h"
#include "StoreTestSupport.h"

#include "core/store/CategoryRules.h"
#include "core/store/RatesService.h"
#include "core/store/RecurringPoster.h"

#include "core/finance/Balances.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/Search.h"
#include "core/finance/Snapshot.h"
#include "core/model/Clock.h"

#include <QLocale>
#include <QTimeZone>

using namespace kv;
using namespace kv::test;

namespace {

// The instant every Wiring test's clock is pinned to; all transaction and rule dates below are
// offsets from it, so the assertions hold whenever the suite runs.
const QDateTime kWiringNow(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

class Wiring : public StoreFixture
{
protected:
    // Constructed before each test body runs, so makeStore() and the start-up posting it triggers
    // already see kWiringNow as the current time.
    ScopedClock clock{kWiringNow};

    // Puts the encoded document on disk before any store exists, so the next makeStore() reads it
    // during start-up; value() assumes the encoding succeeded.
    void writeDocument(const AppData& d) { writeFile(localFile(), DataFile::encode(d).value()); }
};

TEST_F(Wiring, StartUpPostsDueRecurringItemsOnce)
{
    AppData d;
    RecurringRule rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 900;
    rent.frequency = RecurFrequency::Monthly;
    // Three months and a day overdue. Monthly posting gives due dates at -3m-1d, -2m-1d, -1m-1d
    // and -1d, all before now, so four rows are posted and nextDate moves to +1m-1d, which is past
    // now.
    rent.nextDate = kWiringNow.addMonths(-3).addDays(-1);
    RecurringRule off = rent;
    off.id = QUuid::createUuid();
    off.name = QStringLiteral("Old gym");
    // A disabled copy with its own id: it must post nothing, and its nextDate must stay exactly as
    // written (checked below).
    off.enabled = false;
    d.recurring = {rent, off};
    writeDocument(d);

    {
        auto store = makeStore();
        const auto& txs = store->data().transactions;
        // Four rent postings and none for the disabled rule.
        ASSERT_EQ(txs.size(), 4);
        EXPECT_EQ(txs.first().note, QStringLiteral("Recurring (Monthly)"));
        for (qsizetype i = 1; i < txs.size(); ++i)
            EXPECT_GT(txs[i - 1].date, txs[i].date) << "kept newest first";
        EXPECT_GT(store->data().recurring[0].nextDate, kWiringNow);
        EXPECT_EQ(store->data().recurring[1].nextDate, off.nextDate);
        // nextDate has already moved past now, so a second pass finds nothing due.
        EXPECT_EQ(store->recurring().processRecurring(), 0) << "nothing is due twice";
        // Waits until the posted rows have been saved, so the second store reads them from the
        // file rather than posting them again.
        ASSERT_TRUE(settle(*store));
    }
    // A second start in the same month finds nothing due and posts nothing more.
    auto again = makeStore();
    EXPECT_EQ(again->data().transactions.size(), 4);
    EXPECT_EQ(decodeFile(localFile()).transactions.size(), 4);
}

TEST_F(Wiring, AddAppliesTheRoundUpAfterSorting)
{
    auto store = makeStore();
    SavingsGoal goal;
    goal.currency = QStringLiteral("USD");
    // Goal and round-up settings go in one edit. A roundUpTo of 1 rounds each expense up to the
    // next whole unit.
    store->edit(DocumentChange::Goals | DocumentChange::Settings, [&](AppData& d) {
        d.goals = {goal};
        d.settings.roundUpEnabled = true;
        d.settings.roundUpTo = 1;
        d.settings.roundUpGoalID = goal.id;
    });
    const quint64 before = store->revision();
    store->add(makeTx(QStringLiteral("Cafe"), kWiringNow.addDays(-2), 12.30));
    store->add(makeTx(QStringLiteral("Later"), kWiringNow, 4));
    // Only the cafe row contributes: 12.30 rounds up to 13, which leaves 0.70 for the goal. 4 is
    // already whole and adds nothing.
    EXPECT_NEAR(store->data().goals[0].saved, 0.70, 1e-9);
    EXPECT_GT(store->revision(), before);
    // The newer row was added second but sits first, so add() places rows by date rather than
    // appending them.
    EXPECT_EQ(store->data().transactions[0].payee, QStringLiteral("Later"));

    Transaction income = makeTx(QStringLiteral("Pay"), kWiringNow, 10.5);
    income.type = TxType::Income;
    store->add(income);
    EXPECT_NEAR(store->data().goals[0].saved, 0.70, 1e-9) << "income never rounds up";
}

TEST_F(Wiring, FiguresOverTheStoresDocumentAndItsServicesAgree)
{
    auto store = makeStore();
    Account wallet;
    wallet.name = QStringLiteral("Checking");
    wallet.openingBalance = 100;
    // One edit covers all three change flags, so every derived figure below is computed over the
    // same document.
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts | DocumentChange::FxRates, [&](AppData& d) {
        d.accounts = {wallet};
        d.fxRates.insert(QStringLiteral("EUR"), 2);
        Transaction a = makeTx(QStringLiteral("Grocer"), kWiringNow.addDays(-1), 30);
        a.accountID = wallet.id;
        a.category = QStringLiteral("Groceries");
        Transaction b = makeTx(QStringLiteral("Paris cafe"), kWiringNow.addDays(-3), 5);
        b.currency = QStringLiteral("EUR");
        b.category = QStringLiteral("Dining");
        d.transactions = {a, b};
    });
    const AppData& d = store->data();
    // 70 is the opening 100 less the grocer's 30. The EUR row has no account, so it does not
    // change the balance.
    EXPECT_EQ(Balances::netWorth(d), 70);
    EXPECT_EQ(Balances::balance(d, wallet, Balances::distantFuture()), 70);
    // 30 plus the 5 EUR converted at rate 2, which gives 10, makes 40.
    EXPECT_EQ(PeriodFigures::totalsInMonthOf(d, kWiringNow).expenses, 40);
    ASSERT_EQ(PeriodFigures::spendByCategoryInMonthOf(d, kWiringNow).size(), 2);
    EXPECT_EQ(Search::search(d, QStringLiteral("cafe")).size(), 1);
    EXPECT_EQ(Search::knownMerchants(d).size(), 2);
    // The rates service and the finance layer must read the same rate from the store's document.
    EXPECT_EQ(store->rates().rate(QStringLiteral("EUR")), money::rate(d, QStringLiteral("EUR")));
    EXPECT_EQ(store->rules().expenseCategories().first(), QStringLiteral("Groceries"));
}

TEST_F(Wiring, RuleAndSubcategoryWritesScheduleASaveOnlyWhenSomethingChanged)
{
    auto store = makeStore();
    CategoryRule rule;
    rule.contains = QStringLiteral("uber");
    rule.field = QStringLiteral("payee");
    rule.category = QStringLiteral("Transport");
    // The rule text is lower case and the payee is upper case, so the single match below depends
    // on case-insensitive matching.
    store->edit(DocumentChange::Transactions | DocumentChange::Rules, [&](AppData& d) {
        d.rules = {rule};
        d.transactions = {makeTx(QStringLiteral("UBER trip"), kWiringNow)};
    });
    quint64 rev = store->revision();
    // The first pass recategorises the one row and bumps the revision. The second finds nothing to
    // change, returns 0, and leaves the revision alone, so no save is scheduled.
    EXPECT_EQ(store->rules().applyRulesToAll(), 1);
    EXPECT_GT(store->revision(), rev);
    rev = store->revision();
    EXPECT_EQ(store->rules().applyRulesToAll(), 0);
    EXPECT_EQ(store->revision(), rev);

    // Surrounding spaces are trimmed, so "Taxi" is stored.
    store->rules().addSubcategory(QStringLiteral("  Taxi "), QStringLiteral("Transport"));
    EXPECT_EQ(store->data().settings.subcategories.value(QStringLiteral("Transport")), QStringList{"Taxi"});
    rev = store->revision();
    // This differs from the stored "Taxi" only in case, so it counts as a duplicate and the
    // revision stays put.
    store->rules().addSubcategory(QStringLiteral("taxi"), QStringLiteral("Transport"));
    EXPECT_EQ(store->revision(), rev);
}

TEST_F(Wiring, MoneyTextIsGroupedEvenUnderTheCLocale)
{
    // The suites run under C.UTF-8; the store treats that locale like US English.
    const test::ScopedLocale c(QLocale::c());
    auto store = makeStore();
    // Under the C locale the output still shows comma grouping and two decimals. A negative amount
    // puts the minus sign before the symbol.
    EXPECT_EQ(money::format(1234.5, QStringLiteral("$")), QStringLiteral("$1,234.50"));
    EXPECT_EQ(money::format(-20, QStringLiteral("$")), QStringLiteral("-$20.00"));
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // With a real locale already in force, this call keeps the German dot for grouping and comma
    // for decimals.
    money::useGroupedLocale();
    EXPECT_EQ(money::format(1234.5, QStringLiteral("\u20AC")), QStringLiteral("\u20AC1.234,50"))
        << "a real locale is left alone";
}

} // namespace

// The transaction editor's working copy and its rules, over a document alone (no store, no widget):
// what the type, category, payee, parts, receipt, people and tags each do to the copy, and what Save
// would write. The editor's own suite drives the same rules through its controls.
#include "TestStore.h"

#include "core/model/AppData.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/Plausible.h"
#include "gui/transactions/TransactionDraft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;
using kv::test::utc;

namespace {

// The largest amount with nine whole digits and cents, used to check grouping, sums and conversion
// near the top of the range.
constexpr double kNineDigits = 999'999'999.99;

// The field defaults to "payee"; contains is written in lowercase while the payees below are
// capitalised, so the cases show that matching ignores letter case.
CategoryRule rule(const QString& contains, const QString& category, const QString& subcategory = {},
                  const QString& field = QStringLiteral("payee"))
{
    CategoryRule r;
    r.contains = contains;
    r.field = field;
    r.category = category;
    r.subcategory = subcategory;
    return r;
}

// Coffee is listed under Dining and Groceries, Rent lists nothing; the rules name a listed
// subcategory, an unlisted one and none.
AppData document()
{
    // The base currency is left unset here; the caption cases show it as USD. Gifts lists Birthday
    // so a category common to both types keeps its subcategory.
    AppData d;
    d.settings.subcategories.insert(QStringLiteral("Dining"), {QStringLiteral("Coffee"), QStringLiteral("Lunch")});
    d.settings.subcategories.insert(QStringLiteral("Groceries"), {QStringLiteral("Coffee")});
    d.settings.subcategories.insert(QStringLiteral("Gifts"), {QStringLiteral("Birthday")});
    d.rules = {rule(QStringLiteral("starbucks"), QStringLiteral("Dining"), QStringLiteral("Coffee")),
               rule(QStringLiteral("landlord"), QStringLiteral("Rent"), QStringLiteral("Deposit")),
               rule(QStringLiteral("market"), QStringLiteral("Groceries")),
               rule(QStringLiteral("tram"), QStringLiteral("Transport"), {}, QStringLiteral("note"))};
    d.fxRates.insert(QStringLiteral("EUR"), 1.1);
    return d;
}

Transaction expense(const QString& category = QStringLiteral("Other"), const QString& subcategory = {})
{
    // Amount 0, dated 1 March, in USD from tx(); a category of "Other" by default.
    Transaction t = test::tx(QString(), 0, TxType::Expense, utc(2026, 3, 1), category);
    t.subcategory = subcategory;
    return t;
}

Transaction withParts(double amount, const QList<double>& parts)
{
    Transaction t = expense();
    t.amount = amount;
    // Each part is Groceries with a fresh id, so parts can be told apart by setSplitAmount and
    // removeSplit.
    for (double part : parts)
        t.splits.append(Split{QUuid::createUuid(), QStringLiteral("Groceries"), {}, part});
    return t;
}

class TransactionDraftTest : public ::testing::Test
{
protected:
    // The fixed clock lets blank() be compared to 5 March 15:00 exactly; data is rebuilt for each
    // test, so edits such as hiding categories stay within one test.
    ScopedClock clock{utc(2026, 3, 5, 15)};
    AppData data = document();
};

} // namespace

TEST_F(TransactionDraftTest, ABlankTransactionAndAnEmptyCurrencyTakeTheBaseCurrency)
{
    data.settings.baseCurrency = QStringLiteral("EUR");
    // blank() takes the date from the clock and the currency from the settings, and gives the copy
    // a new id.
    const Transaction t = TransactionDraft::blank(data);
    EXPECT_EQ(t.date, utc(2026, 3, 5, 15));
    EXPECT_EQ(t.currency, QStringLiteral("EUR"));
    EXPECT_EQ(t.category, QStringLiteral("Other"));
    EXPECT_EQ(t.type, TxType::Expense);
    EXPECT_EQ(t.amount, 0);
    EXPECT_FALSE(t.id.isNull());

    Transaction noCurrency = expense();
    noCurrency.currency.clear();
    // The third argument marks the draft as new; an empty currency takes the base EUR, while an
    // explicit USD is kept.
    EXPECT_EQ(TransactionDraft(data, noCurrency, true).transaction().currency, QStringLiteral("EUR"));
    Transaction dollars = expense();
    EXPECT_EQ(TransactionDraft(data, dollars, true).transaction().currency, QStringLiteral("USD"));
}

TEST_F(TransactionDraftTest, TheTypeKeepsOrReplacesTheCategory)
{
    struct Case
    {
        const char* name;
        TxType from;
        QString category;
        QString subcategory;
        TxType to;
        QString wantCategory;
        QString wantSubcategory;
    };
    // Salary is taken as the first income category and Groceries as the first expense category; a
    // subcategory that does not belong to the new category is cleared.
    const QList<Case> cases = {
        {"expense to income takes the first income category",
         TxType::Expense,
         QStringLiteral("Groceries"),
         QStringLiteral("Coffee"),
         TxType::Income,
         QStringLiteral("Salary"),
         {}},
        {"a category in both lists stays, with its subcategory", TxType::Expense, QStringLiteral("Gifts"),
         QStringLiteral("Birthday"), TxType::Income, QStringLiteral("Gifts"), QStringLiteral("Birthday")},
        {"income to expense takes the first expense category",
         TxType::Income,
         QStringLiteral("Salary"),
         {},
         TxType::Expense,
         QStringLiteral("Groceries"),
         {}},
        {"a transfer picked as an expense",
         TxType::Transfer,
         QStringLiteral("Salary"),
         {},
         TxType::Expense,
         QStringLiteral("Groceries"),
         {}},
        {"the same type changes nothing, even an unlisted category", TxType::Expense, QStringLiteral("Custom"),
         QStringLiteral("Own"), TxType::Expense, QStringLiteral("Custom"), QStringLiteral("Own")},
    };
    for (const Case& c : cases) {
        // expense() is reused as the starting copy, then the type is overwritten to set the "from"
        // side.
        Transaction t = expense(c.category, c.subcategory);
        t.type = c.from;
        TransactionDraft draft(data, t, true);
        draft.setType(c.to);
        EXPECT_EQ(draft.transaction().type, c.to) << c.name;
        EXPECT_EQ(draft.transaction().category, c.wantCategory) << c.name;
        EXPECT_EQ(draft.transaction().subcategory, c.wantSubcategory) << c.name;
    }

    // With every built-in expense category hidden and none of the user's own, "Other" stands in.
    data.settings.hiddenDefaultCategories = Categories::defaultExpense();
    Transaction income = expense(QStringLiteral("Salary"));
    income.type = TxType::Income;
    TransactionDraft draft(data, income, true);
    draft.setType(TxType::Expense);
    // The offered list is empty, yet the copy still gets "Other" instead of an empty category.
    EXPECT_TRUE(draft.categories().isEmpty());
    EXPECT_EQ(draft.transaction().category, QStringLiteral("Other"));
}

TEST_F(TransactionDraftTest, TheCategoryKeepsOnlyASubcategoryItLists)
{
    struct Case
    {
        QString picked;
        bool changed;
        QString wantSubcategory;
        QStringList wantSubcats;
    };
    // setCategory returns whether it changed anything: picking Dining again returns false and
    // keeps Coffee; Groceries also lists Coffee, so Coffee stays; Rent and an unlisted name list
    // nothing, so it is cleared.
    const QList<Case> cases = {
        {QStringLiteral("Dining"),
         false,
         QStringLiteral("Coffee"),
         {QStringLiteral("Coffee"), QStringLiteral("Lunch")}},
        {QStringLiteral("Groceries"), true, QStringLiteral("Coffee"), {QStringLiteral("Coffee")}},
        {QStringLiteral("Rent"), true, {}, {}},
        {QStringLiteral("Unlisted custom"), true, {}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh Dining/Coffee copy, so the cases do not affect one
        // another.
        TransactionDraft draft(data, expense(QStringLiteral("Dining"), QStringLiteral("Coffee")), false);
        EXPECT_EQ(draft.setCategory(c.picked), c.changed) << c.picked.toStdString();
        EXPECT_EQ(draft.transaction().category, c.picked);
        EXPECT_EQ(draft.transaction().subcategory, c.wantSubcategory) << c.picked.toStdString();
        EXPECT_EQ(draft.subcats(), c.wantSubcats) << c.picked.toStdString();
    }
    TransactionDraft draft(data, expense(QStringLiteral("Dining")), false);
    draft.setSubcategory(QStringLiteral("Lunch"));
    EXPECT_EQ(draft.transaction().subcategory, QStringLiteral("Lunch"));
}

TEST_F(TransactionDraftTest, APayeeRunsTheRulesForANewExpenseOnly)
{
    struct Case
    {
        const char* name;
        bool isNew;
        TxType type;
        QString subcategory; // held before the payee is typed
        QString payee;
        QString wantCategory;
        QString wantSubcategory;
    };
    // "Starbucks" has nine letters, so this payee is exactly maxTextChars long, with the rule's
    // word at its very end.
    const QString longest = QStringLiteral("x").repeated(plausible::maxTextChars - 9) + QStringLiteral("Starbucks");
    // Landlord Ltd matches a rule naming Deposit, which Rent does not list, so both Deposit and
    // the held Coffee are dropped; Night Market's rule names no subcategory and Groceries lists
    // Coffee, so Coffee stays.
    const QList<Case> cases = {
        {"a new expense takes the rule's category and listed subcategory",
         true,
         TxType::Expense,
         {},
         QStringLiteral("Starbucks #12"),
         QStringLiteral("Dining"),
         QStringLiteral("Coffee")},
        {"the longest payee still matches at its end",
         true,
         TxType::Expense,
         {},
         longest,
         QStringLiteral("Dining"),
         QStringLiteral("Coffee")},
        {"an edited expense keeps its category",
         false,
         TxType::Expense,
         {},
         QStringLiteral("Starbucks"),
         QStringLiteral("Other"),
         {}},
        {"an income keeps its category",
         true,
         TxType::Income,
         {},
         QStringLiteral("Starbucks"),
         QStringLiteral("Other"),
         {}},
        {"a transfer keeps its category",
         true,
         TxType::Transfer,
         {},
         QStringLiteral("Starbucks"),
         QStringLiteral("Other"),
         {}},
        {"a subcategory the rule's category does not list is dropped",
         true,
         TxType::Expense,
         QStringLiteral("Coffee"),
         QStringLiteral("Landlord Ltd"),
         QStringLiteral("Rent"),
         {}},
        {"a rule without one keeps a subcategory its category lists", true, TxType::Expense, QStringLiteral("Coffee"),
         QStringLiteral("Night Market"), QStringLiteral("Groceries"), QStringLiteral("Coffee")},
        {"no rule matches", true, TxType::Expense, QStringLiteral("Coffee"), QStringLiteral("Corner Shop"),
         QStringLiteral("Other"), QStringLiteral("Coffee")},
    };
    for (const Case& c : cases) {
        Transaction t = expense(QStringLiteral("Other"), c.subcategory);
        t.type = c.type;
        TransactionDraft draft(data, t, c.isNew);
        // Every case's payee differs from the empty one held, so setPayee reports a change even
        // when the rules leave the category alone.
        EXPECT_TRUE(draft.setPayee(c.payee)) << c.name;
        EXPECT_EQ(draft.transaction().payee, c.payee) << c.name;
        EXPECT_EQ(draft.transaction().category, c.wantCategory) << c.name;
        EXPECT_EQ(draft.transaction().subcategory, c.wantSubcategory) << c.name;
    }

    // The same payee again is no edit: a category picked by hand since stays.
    TransactionDraft draft(data, expense(), true);
    draft.setPayee(QStringLiteral("Starbucks"));
    draft.setCategory(QStringLiteral("Travel"));
    // Returns false and does not run the rules again, so the hand-picked Travel survives.
    EXPECT_FALSE(draft.setPayee(QStringLiteral("Starbucks")));
    EXPECT_EQ(draft.transaction().category, QStringLiteral("Travel"));
    // A rule on the note is read with the payee's rules.
    TransactionDraft byNote(data, expense(), true);
    // The note is set first; the payee change then runs the rules, and the note rule's "tram" is
    // found in "Tram pass".
    byNote.setNote(QStringLiteral("Tram pass"));
    byNote.setPayee(QStringLiteral("City"));
    EXPECT_EQ(byNote.transaction().category, QStringLiteral("Transport"));
}

TEST_F(TransactionDraftTest, OnlyAFinitePositiveAmountCanBeSaved)
{
    struct Case
    {
        double typed;
        double kept;
        bool canSave;
    };
    // Zero, negative, NaN and both infinities are kept as 0 and cannot be saved; ten times
    // maxAmount is clamped down to maxAmount and stays saveable.
    const QList<Case> cases = {
        {12.5, 12.5, true},
        {kNineDigits, kNineDigits, true},
        {0, 0, false},
        {-3, 0, false},
        {std::numeric_limits<double>::quiet_NaN(), 0, false},
        {std::numeric_limits<double>::infinity(), 0, false},
        {-std::numeric_limits<double>::infinity(), 0, false},
        {plausible::maxAmount * 10, plausible::maxAmount, true},
    };
    for (const Case& c : cases) {
        TransactionDraft draft(data, expense(), true);
        draft.setAmount(c.typed);
        EXPECT_EQ(draft.transaction().amount, c.kept) << c.typed;
        EXPECT_EQ(draft.canSave(), c.canSave) << c.typed;
    }
    // Whatever the payee or category.
    TransactionDraft draft(data, expense(QString()), true);
    draft.setAmount(1);
    EXPECT_TRUE(draft.canSave());
}

TEST_F(TransactionDraftTest, PartsMustCoverTheAmountToWithinACent)
{
    struct Case
    {
        double amount;
        QList<double> parts;
        bool canSave;
        bool warning;
        QString caption;
    };
    // The tolerance is one cent: 60 + 40.01 is 0.01 over and still saves but warns, 40.02 is 0.02
    // over and blocks, and 40.005 shows $100.00 with no warning; no parts at all give $0.00
    // against $100.00 and block.
    const QList<Case> cases = {
        {100, {60, 40}, true, false, QStringLiteral("Splits: $100.00 / $100.00")},
        {100, {60, 40.01}, true, true, QStringLiteral("Splits: $100.01 / $100.00")}, // a hair above 0.01 in binary
        {100, {60, 39.99}, true, true, QStringLiteral("Splits: $99.99 / $100.00")},
        {0.03, {0.02}, true, true, QStringLiteral("Splits: $0.02 / $0.03")},
        {100, {60, 40.005}, true, false, QStringLiteral("Splits: $100.00 / $100.00")},
        {100, {60, 40.02}, false, true, QStringLiteral("Splits: $100.02 / $100.00")},
        {100, {}, false, true, QStringLiteral("Splits: $0.00 / $100.00")},
        {kNineDigits,
         {500'000'000, 499'999'999.99},
         true,
         false,
         QStringLiteral("Splits: $999,999,999.99 / $999,999,999.99")},
        {kNineDigits, {kNineDigits, 0.02}, false, true, QStringLiteral("Splits: $1,000,000,000.01 / $999,999,999.99")},
    };
    for (const Case& c : cases) {
        TransactionDraft draft(data, withParts(c.amount, c.parts), true);
        // The switch starts on exactly when the stored transaction already has parts.
        EXPECT_EQ(draft.usesSplits(), !c.parts.isEmpty());
        draft.setUseSplits(true);
        EXPECT_EQ(draft.canSave(), c.canSave) << c.amount << " " << c.parts.size();
        EXPECT_EQ(draft.splitCaptionIsWarning(), c.warning) << c.amount << " " << c.parts.size();
        EXPECT_EQ(draft.splitCaption(), c.caption);
        // With the switch off the parts do not count.
        draft.setUseSplits(false);
        // With the switch off even the blocked cases can be saved, since the parts are no longer
        // checked against the amount.
        EXPECT_TRUE(draft.canSave()) << c.amount << " " << c.parts.size();
    }
}

TEST_F(TransactionDraftTest, ANewPartTakesTheFirstExpenseCategoryAndTheRemainder)
{
    Transaction t = expense();
    t.amount = 100;
    TransactionDraft draft(data, t, true);
    draft.setUseSplits(true);
    // The first new part takes the whole remainder of 100, leaving 0 for the second.
    draft.addSplit();
    draft.addSplit();
    ASSERT_EQ(draft.transaction().splits.size(), 2);
    EXPECT_EQ(draft.transaction().splits.at(0).amount, 100);
    EXPECT_EQ(draft.transaction().splits.at(1).amount, 0);
    EXPECT_EQ(draft.transaction().splits.at(0).category, QStringLiteral("Groceries"));
    EXPECT_NE(draft.transaction().splits.at(0).id, draft.transaction().splits.at(1).id);

    const QUuid first = draft.transaction().splits.at(0).id;
    // After the first part is set to 60 and the second removed, the total is 60, so the next new
    // part gets 40 while the first keeps Dining.
    draft.setSplitAmount(first, 60);
    draft.setSplitCategory(first, QStringLiteral("Dining"));
    draft.removeSplit(draft.transaction().splits.at(1).id);
    EXPECT_DOUBLE_EQ(draft.splitTotal(), 60);
    draft.addSplit();
    EXPECT_EQ(draft.transaction().splits.at(0).category, QStringLiteral("Dining"));
    EXPECT_EQ(draft.transaction().splits.at(1).amount, 40);
    // Parts past the amount leave nothing for a new one; a part's amount is bounded as the total is.
    draft.setSplitAmount(first, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(draft.transaction().splits.at(0).amount, 0);
    // At 500 the parts exceed the amount of 100, so the remainder is held at 0 rather than going
    // negative.
    draft.setSplitAmount(first, 500);
    draft.addSplit();
    EXPECT_EQ(draft.transaction().splits.at(2).amount, 0);
    // An unknown part is no edit.
    draft.setSplitAmount(QUuid::createUuid(), 7);
    draft.removeSplit(QUuid::createUuid());
    EXPECT_EQ(draft.transaction().splits.size(), 3);
    // 500 + 40 + 0 = 540; the calls with unknown ids changed neither the parts nor the total.
    EXPECT_DOUBLE_EQ(draft.splitTotal(), 540);
}

TEST_F(TransactionDraftTest, SaveWritesThePartsOnlyWhileTheSwitchIsOn)
{
    Transaction t = expense();
    t.amount = 50;
    TransactionDraft draft(data, t, true);
    EXPECT_FALSE(draft.usesSplits());
    draft.setUseSplits(true);
    draft.addSplit();
    // toSave() is what Save writes, so it includes the parts only while the switch is on.
    EXPECT_EQ(draft.toSave().splits.size(), 1);
    draft.setUseSplits(false);
    EXPECT_TRUE(draft.toSave().splits.isEmpty());
    // The parts are kept while off, so switching back brings them back.
    EXPECT_EQ(draft.transaction().splits.size(), 1);
    draft.setUseSplits(true);
    EXPECT_EQ(draft.toSave().splits.size(), 1);

    // A transaction stored with parts opens with the switch on and saves them unchanged.
    const Transaction stored = withParts(30, {10, 20});
    // false opens an existing transaction; with nothing edited, toSave() equals the stored copy
    // field for field.
    const TransactionDraft reopened(data, stored, false);
    EXPECT_TRUE(reopened.usesSplits());
    EXPECT_EQ(reopened.toSave(), stored);
}

TEST_F(TransactionDraftTest, AReceiptFillsTheFormAndThenTheRulesRun)
{
    struct Case
    {
        const char* name;
        AIService::ReceiptRead read;
        QString payee;
        double amount;
        QDateTime date;
        QString note;
        QString category;
    };
    const QDateTime before = utc(2026, 3, 1);
    const QDateTime scanned = utc(2026, 2, 27, 9);
    // Read fields are payee, amount, date and note, in that order; "latte" is not used because the
    // note is not empty, and Starbucks then runs the Dining rule.
    const QList<Case> cases = {
        {"everything read replaces",
         {QStringLiteral("Starbucks"), 4.5, scanned, QStringLiteral("latte")},
         QStringLiteral("Starbucks"),
         4.5,
         scanned,
         QStringLiteral("kept note"),
         QStringLiteral("Dining")},
        {"nothing read keeps all",
         {},
         QStringLiteral("Typed"),
         7,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
        {"an amount of 0 is no amount",
         {QString(), 0, std::nullopt, {}},
         QStringLiteral("Typed"),
         7,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
        {"a negative amount is no amount",
         {QString(), -2, std::nullopt, {}},
         QStringLiteral("Typed"),
         7,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
        {"a NaN amount is no amount",
         {QString(), std::numeric_limits<double>::quiet_NaN(), std::nullopt, {}},
         QStringLiteral("Typed"),
         7,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
        {"an amount past the bound is the bound",
         {QString(), 1e15, std::nullopt, {}},
         QStringLiteral("Typed"),
         plausible::maxAmount,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
        {"a nine-digit amount",
         {QString(), kNineDigits, std::nullopt, {}},
         QStringLiteral("Typed"),
         kNineDigits,
         before,
         QStringLiteral("kept note"),
         QStringLiteral("Other")},
    };
    for (const Case& c : cases) {
        Transaction t = expense();
        t.payee = QStringLiteral("Typed");
        t.amount = 7;
        t.date = before;
        t.note = QStringLiteral("kept note");
        // A new draft, so the rules run after the fill; every case starts with payee "Typed",
        // amount 7 and a note.
        TransactionDraft draft(data, t, true);
        draft.fillFromReceipt(c.read);
        EXPECT_EQ(draft.transaction().payee, c.payee) << c.name;
        EXPECT_EQ(draft.transaction().amount, c.amount) << c.name;
        EXPECT_EQ(draft.transaction().date, c.date) << c.name;
        EXPECT_EQ(draft.transaction().note, c.note) << c.name;
        EXPECT_EQ(draft.transaction().category, c.category) << c.name;
    }

    // A note fills only an empty note, and a rule on the note then applies.
    TransactionDraft empty(data, expense(), true);
    // The empty note takes the read text, and the note rule then sets Transport.
    empty.fillFromReceipt({QString(), 0, std::nullopt, QStringLiteral("Tram ticket")});
    EXPECT_EQ(empty.transaction().note, QStringLiteral("Tram ticket"));
    EXPECT_EQ(empty.transaction().category, QStringLiteral("Transport"));
    // An edited transaction takes what was read but keeps its category.
    TransactionDraft edited(data, expense(), false);
    // For an existing transaction the payee is replaced but the rules do not run.
    edited.fillFromReceipt({QStringLiteral("Starbucks"), 3, std::nullopt, {}});
    EXPECT_EQ(edited.transaction().payee, QStringLiteral("Starbucks"));
    EXPECT_EQ(edited.transaction().category, QStringLiteral("Other"));
}

TEST_F(TransactionDraftTest, PeopleAreTrimmedAndListedOnceExactly)
{
    // Exactly maxTextChars long, so it sits at the limit without being over it.
    const QString longest = QStringLiteral("P").repeated(plausible::maxTextChars);
    struct Case
    {
        QString typed;
        bool added;
    };
    // Cases run in order on one draft: names are trimmed and compared exactly, so "mara" is added
    // beside "Mara", blanks are refused, and the long name plus a space trims to one already
    // present.
    const QList<Case> cases = {
        {QStringLiteral("  Mara "), true},
        {QStringLiteral("Mara"), false},
        {QStringLiteral("\tMara\t"), false},
        {QStringLiteral("mara"), true},
        {QStringLiteral(" \t "), false},
        {QString(), false},
        {longest, true},
        {longest + QStringLiteral(" "), false},
    };
    Transaction t = expense();
    // The two existing "Dup" entries are kept as stored; duplicates are only checked when a name
    // is added.
    t.companions = {QStringLiteral("Dup"), QStringLiteral("Dup")};
    TransactionDraft draft(data, t, true);
    for (const Case& c : cases)
        EXPECT_EQ(draft.addCompanion(c.typed), c.added) << c.typed.left(20).toStdString();
    EXPECT_EQ(draft.transaction().companions, (QStringList{QStringLiteral("Dup"), QStringLiteral("Dup"),
                                                           QStringLiteral("Mara"), QStringLiteral("mara"), longest}));
    // Removing a name removes every equal entry, and only those.
    draft.removeCompanion(QStringLiteral("Dup"));
    // "MARA" matches nothing, because names are compared exactly.
    draft.removeCompanion(QStringLiteral("MARA"));
    EXPECT_EQ(draft.transaction().companions, (QStringList{QStringLiteral("Mara"), QStringLiteral("mara"), longest}));
}

TEST_F(TransactionDraftTest, TagsAreStoredNormalisedAndListedOnceExactly)
{
    // "a b" is three characters, and each space becomes a hyphen, so the stored form has the same
    // length as the typed one.
    const QString longest = QStringLiteral("a b").repeated(plausible::maxTextChars / 3);
    const QString longestStored = QStringLiteral("a-b").repeated(plausible::maxTextChars / 3);
    struct Case
    {
        QString typed;
        QStringList want;
    };
    // Cases run in order on one draft, each listing the tags after that add: text is trimmed, each
    // inner space becomes one hyphen (two spaces give "--"), and the normalised form is compared
    // exactly, so "work-trip" is added beside "Work-Trip".
    const QList<Case> cases = {
        {QStringLiteral(" Work Trip "), {QStringLiteral("Work-Trip")}},
        {QStringLiteral("Work Trip"), {QStringLiteral("Work-Trip")}},
        {QStringLiteral("Work-Trip"), {QStringLiteral("Work-Trip")}},
        {QStringLiteral("work  trip"), {QStringLiteral("Work-Trip"), QStringLiteral("work--trip")}},
        {QStringLiteral("work-trip"),
         {QStringLiteral("Work-Trip"), QStringLiteral("work--trip"), QStringLiteral("work-trip")}},
        {QStringLiteral(" \t"),
         {QStringLiteral("Work-Trip"), QStringLiteral("work--trip"), QStringLiteral("work-trip")}},
        {longest,
         {QStringLiteral("Work-Trip"), QStringLiteral("work--trip"), QStringLiteral("work-trip"), longestStored}},
        {longestStored,
         {QStringLiteral("Work-Trip"), QStringLiteral("work--trip"), QStringLiteral("work-trip"), longestStored}},
    };
    TransactionDraft draft(data, expense(), true);
    for (const Case& c : cases) {
        draft.addTag(c.typed);
        EXPECT_EQ(draft.transaction().tags, c.want) << c.typed.left(20).toStdString();
    }
    // Tags are removed by their stored, hyphenated form.
    draft.removeTag(QStringLiteral("work--trip"));
    draft.removeTag(longestStored);
    EXPECT_EQ(draft.transaction().tags, (QStringList{QStringLiteral("Work-Trip"), QStringLiteral("work-trip")}));
}

TEST_F(TransactionDraftTest, AForeignAmountShowsWhatItIsInTheBaseCurrency)
{
    struct Case
    {
        QString currency;
        double amount;
        QString caption;
    };
    // 10 EUR × 1.1 = 11.00; 999,999,999.99 × 1.1 = 1,099,999,999.989, shown rounded to .99; a
    // transaction already in USD gets no caption.
    const QList<Case> cases = {
        {QStringLiteral("EUR"), 10, QStringLiteral("\u2248 $11.00 in USD")},
        {QStringLiteral("USD"), 10, QString()},
        {QStringLiteral("EUR"), kNineDigits, QStringLiteral("\u2248 $1,099,999,999.99 in USD")},
    };
    for (const Case& c : cases) {
        TransactionDraft draft(data, expense(), true);
        draft.setAmount(c.amount);
        draft.setCurrency(c.currency);
        EXPECT_EQ(draft.baseCaption(), c.caption) << c.currency.toStdString();
    }
}

TEST_F(TransactionDraftTest, TheDocumentIsReadAsItIsNow)
{
    // The draft reads the document it was given each time, so a rule merged in meanwhile applies.
    TransactionDraft draft(data, expense(), true);
    draft.setPayee(QStringLiteral("Bakery"));
    EXPECT_EQ(draft.transaction().category, QStringLiteral("Other"));
    // The rule is added to data after the draft was built.
    data.rules.append(rule(QStringLiteral("bakery"), QStringLiteral("Dining"), QStringLiteral("Lunch")));
    // A different payee string counts as an edit, so the rules run again and pick up the new rule.
    draft.setPayee(QStringLiteral("Bakery & Co"));
    EXPECT_EQ(draft.transaction().category, QStringLiteral("Dining"));
    EXPECT_EQ(draft.transaction().subcategory, QStringLiteral("Lunch"));
}

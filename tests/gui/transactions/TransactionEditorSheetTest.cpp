/*
 * Tests drive the transaction editor sheet through its child widgets, found by object name through
 * the test helpers, against a temporary store under a pinned clock. A test builds a Transaction,
 * usually through fresh(), and constructs the editor from the store, that transaction and a flag:
 * true gives the "Add" button and false gives "Save". It may show the editor, then types or
 * clicks, and checks the draft from transaction(), canSave(), the primary button and what
 * store->data() holds afterwards. Store setup always goes through store->edit with a
 * DocumentChange mask and a lambda that changes AppData directly.
 */
#include "ChildByName.h"
#include "EditorDriving.h"
#include "TestStore.h"

#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// Gives every test its own clock and store, built again for each TEST_F, so no test sees another's
// edits.
class TransactionEditorSheetTest : public ::testing::Test
{
protected:
    // Pins the current time so that the date newTransaction stamps can be compared exactly in the
    // first test.
    ScopedClock clock{utc(2026, 3, 5, 15)};
    // Used through * and ->, so it behaves like a pointer to the store the editor reads and
    // writes.
    test::TempStore store;

    // Reads the store at call time, so settings changed earlier in a test, such as the base
    // currency, shape the default draft.
    Transaction fresh() { return TransactionEditorSheet::newTransaction(*store); }

    // Compares names case-insensitively, so a count of 1 shows that no second contact was made for
    // the same name in another case.
    static int contactsNamed(const AppData& d, const QString& name)
    {
        return int(std::count_if(d.contacts.cbegin(), d.contacts.cend(),
                                 [&](const Contact& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; }));
    }
};

} // namespace

TEST_F(TransactionEditorSheetTest, NewTransactionStartsEmptyInTheBaseCurrency)
{
    // The base currency is set before fresh() runs, which shows the default currency comes from
    // settings and not from the store's starting value.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); });
    const Transaction t = fresh();
    EXPECT_EQ(t.date, utc(2026, 3, 5, 15));
    EXPECT_EQ(t.currency, QStringLiteral("EUR"));
    EXPECT_EQ(t.category, QStringLiteral("Other"));
    EXPECT_EQ(t.type, TxType::Expense);
    EXPECT_EQ(t.amount, 0);
    EXPECT_TRUE(t.payee.isEmpty() && t.tags.isEmpty() && t.splits.isEmpty() && !t.accountID && !t.cleared);
}

// The amount alone decides whether the button is enabled here; payee and category do not gate it.
TEST_F(TransactionEditorSheetTest, SaveNeedsAPositiveAmountAndAddsOnce)
{
    TransactionEditorSheet editor(*store, fresh(), true);
    editor.show();
    // A true flag marks a new transaction, which labels the primary button "Add".
    EXPECT_EQ(editor.primaryButton()->text(), QStringLiteral("Add"));
    EXPECT_FALSE(editor.primaryButton()->isEnabled());
    // Typing a positive amount, 12.5, is enough to enable saving even with no payee.
    test::typeAmount(&editor, QStringLiteral("12.5"));
    EXPECT_TRUE(editor.primaryButton()->isEnabled());
    // Whatever the payee or category.
    test::typePayee(&editor, QStringLiteral("Shop"));
    // Clearing the payee keeps saving allowed, so an empty payee is accepted.
    test::typePayee(&editor, QString());
    EXPECT_TRUE(editor.transaction().payee.isEmpty());
    EXPECT_TRUE(editor.canSave());
    // The field takes no letters ("inf", "nan") and no sign: those keys leave the amount as it was.
    // What the form makes of amounts no key can type is the draft's table (TransactionDraftTest).
    test::typeAmount(&editor, QStringLiteral("-inf"));
    EXPECT_TRUE(std::isfinite(editor.transaction().amount));
    EXPECT_EQ(editor.transaction().amount, 12.5);
    // Zero is rejected: the amount must be strictly positive.
    test::typeAmount(&editor, QStringLiteral("0"));
    EXPECT_FALSE(editor.canSave());
    EXPECT_FALSE(editor.primaryButton()->isEnabled());
    test::typeAmount(&editor, QStringLiteral("12.5"));

    // One click adds exactly one transaction and closes the dialog as accepted.
    editor.primaryButton()->click();
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).amount, 12.5);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(TransactionEditorSheetTest, CancelAfterEditingWritesNothing)
{
    Transaction stored = tx(QStringLiteral("Market"), 20, TxType::Income, utc(2026, 3, 1), QStringLiteral("Salary"));
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {stored}; });
    // Both the data and the revision are captured, so the test catches any store edit and not only
    // one that leaves the data looking the same.
    const AppData before = store->data();
    const quint64 revision = store->revision();
    {
        TransactionEditorSheet editor(*store, stored, false);
        editor.show();
        EXPECT_EQ(editor.primaryButton()->text(), QStringLiteral("Save"));
        test::typePayee(&editor, QStringLiteral("Someone New"));
        test::typeAmount(&editor, QStringLiteral("999"));
        // Adding a tag only changes the draft; the comparison after Cancel shows it never reaches
        // the store.
        test::replaceText(test::child<QLineEdit>(editor, "tagField"), QStringLiteral("x"));
        test::clickButton(&editor, "addTagButton");
        EXPECT_EQ(editor.transaction().payee, QStringLiteral("Someone New"));
        EXPECT_EQ(editor.transaction().amount, 999);
        EXPECT_EQ(editor.transaction().tags, QStringList{QStringLiteral("x")});
        editor.cancelButton()->click();
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    }
    EXPECT_EQ(store->data(), before);
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(TransactionEditorSheetTest, BaseCurrencyCaptionFollowsTheCurrency)
{
    // With a rate of 1.1 for EUR, 10 EUR shows as 10 × 1.1 = $11.00 in the store's default base
    // currency, USD.
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), 1.1); });
    Transaction t = fresh();
    t.currency = QStringLiteral("EUR");
    t.amount = 10;
    TransactionEditorSheet editor(*store, t, true);
    editor.show();
    auto* caption = test::child<QLabel>(editor, "baseCaption");
    EXPECT_EQ(caption->text(), QStringLiteral("\u2248 $11.00 in USD"));
    EXPECT_TRUE(caption->isVisibleTo(&editor));
    // Picking the base currency itself hides the caption, because there is nothing to convert.
    test::pickCurrency(&editor, QStringLiteral("USD"));
    EXPECT_EQ(editor.transaction().currency, QStringLiteral("USD"));
    EXPECT_FALSE(caption->isVisibleTo(&editor));

    Transaction blank = fresh();
    // An empty currency is replaced by the base currency as soon as the editor is built, before it
    // is shown.
    blank.currency.clear();
    TransactionEditorSheet second(*store, blank, true);
    EXPECT_EQ(second.transaction().currency, QStringLiteral("USD"));
}

TEST_F(TransactionEditorSheetTest, TypeChangeKeepsOrReplacesTheCategory)
{
    Transaction t = fresh();
    t.category = QStringLiteral("Groceries");
    TransactionEditorSheet editor(*store, t, true);
    // Groceries is not among the income categories, so switching to income replaces it with
    // Salary.
    test::child<QPushButton>(editor, "typeIncome")->click();
    EXPECT_EQ(editor.transaction().type, TxType::Income);
    EXPECT_EQ(editor.transaction().category, QStringLiteral("Salary"));
    // The payee field's label follows the type, reading "Payer / From" for income.
    EXPECT_EQ(test::child<ContactField>(editor, "payeeField")->label(), QStringLiteral("Payer / From"));

    Transaction gift = fresh();
    // Gifts appears in both the expense and the income lists, so the switch keeps it.
    gift.category = QStringLiteral("Gifts");
    TransactionEditorSheet second(*store, gift, true);
    second.show();
    test::clickButton(&second, "typeIncome");
    EXPECT_EQ(second.transaction().type, TxType::Income);
    EXPECT_EQ(second.transaction().category, QStringLiteral("Gifts"));
}

TEST_F(TransactionEditorSheetTest, RulesApplyWhileTypingANewExpenseOnly)
{
    // The rule fills both category and subcategory, and the subcategory is registered under Dining
    // so the form can hold it.
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [](AppData& d) {
        d.settings.subcategories.insert(QStringLiteral("Dining"), {QStringLiteral("Coffee")});
        CategoryRule rule;
        rule.contains = QStringLiteral("starbucks");
        rule.field = QStringLiteral("payee");
        rule.category = QStringLiteral("Dining");
        rule.subcategory = QStringLiteral("Coffee");
        rule.enabled = true;
        d.rules = {rule};
    });
    TransactionEditorSheet editor(*store, fresh(), true);
    // The rule text is lowercase while the typed payee is not, so matching ignores case and only
    // needs the text to be contained.
    test::typeInto(test::child<ContactField>(editor, "payeeField")->lineEdit(), QStringLiteral("Starbucks #12"));
    EXPECT_EQ(editor.transaction().category, QStringLiteral("Dining"));
    EXPECT_EQ(editor.transaction().subcategory, QStringLiteral("Coffee"));

    Transaction stored = tx(QString(), 4, TxType::Expense, utc(2026, 3, 1), QStringLiteral("Other"));
    // A false flag edits a stored transaction, and typing a matching payee there leaves the
    // category alone.
    TransactionEditorSheet edit(*store, stored, false);
    test::typePayee(&edit, QStringLiteral("Starbucks"));
    EXPECT_EQ(edit.transaction().payee, QStringLiteral("Starbucks"));
    EXPECT_EQ(edit.transaction().category, QStringLiteral("Other"));

    TransactionEditorSheet income(*store, fresh(), true);
    income.show();
    // Switching to income first shows that rules only fill the category of a new expense.
    test::clickButton(&income, "typeIncome");
    test::typePayee(&income, QStringLiteral("Starbucks"));
    EXPECT_EQ(income.transaction().payee, QStringLiteral("Starbucks"));
    EXPECT_EQ(income.transaction().category, QStringLiteral("Other")); // in both lists, so it stayed
}

TEST_F(TransactionEditorSheetTest, AnIncomePayerBecomesAContactOnce)
{
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        Contact existing;
        existing.name = QStringLiteral("zed");
        // The existing contact's name sorts after the new one, which fixes the new contact's index
        // at 0 below.
        existing.source = QStringLiteral("google");
        d.contacts = {existing};
    });
    Transaction income = fresh();
    income.type = TxType::Income;
    income.category = QStringLiteral("Salary");
    income.amount = 100;
    income.payee = QStringLiteral("  Acme Ltd\t");
    TransactionEditorSheet editor(*store, income, true);
    // Saving an income trims the payer to "Acme Ltd" and adds it as a manual contact with no
    // email, phone or resource name.
    editor.save();
    ASSERT_EQ(store->data().contacts.size(), 2);
    const Contact& made = store->data().contacts.at(0); // sorted by name ignoring case
    EXPECT_EQ(made.name, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(made.source, QStringLiteral("manual"));
    EXPECT_TRUE(made.email.isEmpty() && made.phone.isEmpty() && made.googleResourceName.isEmpty());
    EXPECT_EQ(store->data().transactions.at(0).payee, QStringLiteral("  Acme Ltd\t")); // stored as typed

    // A fresh id makes the second save another new transaction; "ACME LTD" matches the existing
    // contact ignoring case, so the count stays at 2.
    income.id = QUuid::createUuid();
    income.payee = QStringLiteral("ACME LTD");
    TransactionEditorSheet again(*store, income, true);
    again.save();
    EXPECT_EQ(store->data().contacts.size(), 2);

    Transaction expense = fresh();
    expense.amount = 5;
    expense.payee = QStringLiteral("Corner Shop");
    // An expense payee is never turned into a contact.
    TransactionEditorSheet shop(*store, expense, true);
    shop.save();
    EXPECT_EQ(contactsNamed(store->data(), QStringLiteral("Corner Shop")), 0);
}

TEST_F(TransactionEditorSheetTest, TransfersOpenWithoutASegmentAndKeepTheirReceivingWallet)
{
    Transaction transfer = tx(QString(), 30, TxType::Transfer, utc(2026, 3, 1), QStringLiteral("Salary"));
    transfer.transferAccountID = QUuid::createUuid();
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {transfer}; });
    // A transfer checks neither the expense nor the income segment.
    TransactionEditorSheet editor(*store, transfer, false);
    EXPECT_FALSE(test::child<QPushButton>(editor, "typeExpense")->isChecked());
    EXPECT_FALSE(test::child<QPushButton>(editor, "typeIncome")->isChecked());
    EXPECT_EQ(editor.categories(),
              store->data().settings.customIncomeCategories.isEmpty()
                  ? QStringList({QStringLiteral("Salary"), QStringLiteral("Freelance"), QStringLiteral("Investments"),
                                 QStringLiteral("Gifts"), QStringLiteral("Refunds"), QStringLiteral("Other")})
                  : editor.categories());
    // Parts are not offered for transfers, so the split switch stays hidden.
    EXPECT_FALSE(test::child<QCheckBox>(editor, "splitToggle")->isVisibleTo(&editor));
    // Saving keeps the receiving wallet and the Transfer type even though no segment was picked.
    editor.save();
    EXPECT_EQ(store->data().transactions.at(0).transferAccountID, transfer.transferAccountID);
    EXPECT_EQ(store->data().transactions.at(0).type, TxType::Transfer);
}

TEST_F(TransactionEditorSheetTest, SplitsTakeTheRemainderAndGateTheSave)
{
    Transaction t = fresh();
    t.amount = 100;
    TransactionEditorSheet editor(*store, t, true);
    editor.show();
    EXPECT_FALSE(test::child<QCheckBox>(editor, "splitToggle")->isChecked());
    // Turning parts on with none yet shows $0.00 of $100.00 in the warning colour and blocks
    // saving.
    test::child<QCheckBox>(editor, "splitToggle")->click();
    EXPECT_TRUE(test::child<QCheckBox>(editor, "splitToggle")->isChecked());
    auto* caption = test::child<QLabel>(editor, "splitCaption");
    EXPECT_EQ(caption->text(), QStringLiteral("Splits: $0.00 / $100.00"));
    EXPECT_TRUE(editor.splitCaptionIsWarning());
    EXPECT_FALSE(editor.canSave());

    // The first part takes the whole remainder of 100; the second gets 100 − 100 = 0.
    test::clickButton(&editor, "addSplitButton");
    test::clickButton(&editor, "addSplitButton");
    ASSERT_EQ(editor.transaction().splits.size(), 2);
    ASSERT_EQ(test::splitRows(&editor).size(), 2);
    EXPECT_EQ(editor.transaction().splits.at(0).amount, 100);
    EXPECT_EQ(editor.transaction().splits.at(1).amount, 0);
    // The test expects a new part to take Groceries even though the draft's own category is Other.
    EXPECT_EQ(editor.transaction().splits.at(0).category, QStringLiteral("Groceries"));
    EXPECT_TRUE(editor.canSave());

    const QUuid first = editor.transaction().splits.at(0).id;
    // With the second part removed, 60 of 100 is covered, so saving is blocked again.
    test::typeSplitAmount(&editor, 0, QStringLiteral("60"));
    EXPECT_EQ(editor.transaction().splits.at(0).amount, 60);
    test::removeSplitRow(&editor, 1);
    ASSERT_EQ(editor.transaction().splits.size(), 1);
    // Removing a row keeps the remaining part's id, so the parts are not rebuilt from scratch.
    EXPECT_EQ(editor.transaction().splits.at(0).id, first);
    EXPECT_FALSE(editor.canSave());
    // The added part takes the remainder 100 − 60 = 40, and the caption balances at $100.00 /
    // $100.00.
    test::clickButton(&editor, "addSplitButton");
    EXPECT_EQ(editor.transaction().splits.at(1).amount, 40);
    EXPECT_EQ(caption->text(), QStringLiteral("Splits: $100.00 / $100.00"));
    EXPECT_FALSE(editor.splitCaptionIsWarning());

    // Within a cent the save is allowed; exactly one cent off already shows the warning colour. The
    // field takes two decimals; the parts' half cents are the draft's table (TransactionDraftTest).
    test::typeSplitAmount(&editor, 1, QStringLiteral("40.01"));
    EXPECT_TRUE(editor.canSave());
    EXPECT_TRUE(editor.splitCaptionIsWarning());
    // 60 + 40.02 is two cents over, outside the one-cent allowance, so the button is disabled.
    test::typeSplitAmount(&editor, 1, QStringLiteral("40.02"));
    EXPECT_FALSE(editor.canSave());
    EXPECT_FALSE(editor.primaryButton()->isEnabled());
    test::typeSplitAmount(&editor, 1, QStringLiteral("40"));
    EXPECT_TRUE(editor.primaryButton()->isEnabled());
    EXPECT_FALSE(editor.splitCaptionIsWarning());

    // Switching to income keeps the caption and the condition, and the parts travel with it.
    test::clickButton(&editor, "typeIncome");
    EXPECT_EQ(editor.transaction().type, TxType::Income);
    EXPECT_TRUE(caption->isVisibleTo(&editor));
    // Both parts are saved with the income transaction.
    editor.save();
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).splits.size(), 2);
}

TEST_F(TransactionEditorSheetTest, SplitsSwitchedOffAreDroppedAndStoredSplitsSurviveAnUnchangedSave)
{
    Transaction t = fresh();
    t.amount = 50;
    TransactionEditorSheet editor(*store, t, true);
    editor.show();
    // toggleSwitch is the helper used here to flip the switch, where the previous test clicked it
    // directly.
    test::toggleSwitch(&editor, "splitToggle");
    test::clickButton(&editor, "addSplitButton");
    ASSERT_EQ(editor.transaction().splits.size(), 1);
    // Turning the switch off means the part added above is not saved, even though it was in the
    // draft.
    test::toggleSwitch(&editor, "splitToggle");
    EXPECT_FALSE(test::child<QCheckBox>(editor, "splitToggle")->isChecked());
    editor.save();
    EXPECT_TRUE(store->data().transactions.at(0).splits.isEmpty());

    Transaction split = fresh();
    split.amount = 30;
    // The stored parts add up to the amount, 10 + 20 = 30, and the second has an empty
    // subcategory.
    split.splits = {Split{QUuid::createUuid(), QStringLiteral("Dining"), QStringLiteral("Lunch"), 10},
                    Split{QUuid::createUuid(), QStringLiteral("Custom"), {}, 20}};
    store->add(split);
    // A stored transaction that has parts opens with the switch already on.
    TransactionEditorSheet reopen(*store, split, false);
    EXPECT_TRUE(test::child<QCheckBox>(reopen, "splitToggle")->isChecked());
    reopen.save();
    const auto it = std::find_if(store->data().transactions.cbegin(), store->data().transactions.cend(),
                                 [&](const Transaction& x) { return x.id == split.id; });
    ASSERT_NE(it, store->data().transactions.cend());
    // An unchanged save keeps the parts equal, ids and empty subcategory included.
    EXPECT_EQ(it->splits, split.splits);
}

TEST_F(TransactionEditorSheetTest, TagsAreNormalisedAndDeduplicatedExactly)
{
    TransactionEditorSheet editor(*store, fresh(), true);
    editor.show();
    auto* field = test::child<QLineEdit>(editor, "tagField");
    auto* add = test::child<QPushButton>(editor, "addTagButton");
    // The add button stays disabled until the field has text.
    EXPECT_FALSE(add->isEnabled());
    // Surrounding spaces are trimmed and the inner space becomes a hyphen, giving "Work-Trip".
    test::typeInto(field, QStringLiteral(" Work Trip "));
    EXPECT_TRUE(add->isEnabled());
    test::pressReturn(field); // Return adds the tag and does not save
    EXPECT_EQ(editor.transaction().tags, QStringList{QStringLiteral("Work-Trip")});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(store->data().transactions.isEmpty());

    // "Work Trip" gives "Work-Trip" again and is skipped as an exact duplicate; two spaces become
    // two hyphens; "work-trip" differs in case and is kept.
    for (const QString& typed :
         {QStringLiteral("Work Trip"), QStringLiteral("work  trip"), QStringLiteral("work-trip")}) {
        test::child<QLineEdit>(editor, "tagField")->setText(typed);
        add->click();
        // The field is cleared after each click, also when the tag was a duplicate and was not
        // added.
        EXPECT_TRUE(editor.newTag().isEmpty());
    }
    EXPECT_EQ(editor.transaction().tags,
              (QStringList{QStringLiteral("Work-Trip"), QStringLiteral("work--trip"), QStringLiteral("work-trip")}));
    // The chip text carries a leading "#" in front of the tag.
    test::removeChip(&editor, "tagChips", QStringLiteral("#work--trip"));
    EXPECT_EQ(editor.transaction().tags, (QStringList{QStringLiteral("Work-Trip"), QStringLiteral("work-trip")}));
}

TEST_F(TransactionEditorSheetTest, PeopleAreAddedByTheButtonAndNewNamesBecomeContactsAtOnce)
{
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        Contact mac;
        mac.name = QStringLiteral("Tevanne");
        mac.source = QStringLiteral("mac");
        d.contacts = {mac};
    });
    Transaction t = fresh();
    // Duplicate companions already in the draft are kept as they are when the editor opens.
    t.companions = {QStringLiteral("Dup"), QStringLiteral("Dup")};
    TransactionEditorSheet editor(*store, t, true);
    editor.show();
    auto* add = test::child<QPushButton>(editor, "addPersonButton");
    EXPECT_FALSE(add->isEnabled());
    // Text padded with spaces is trimmed to "Mara" before it is added.
    test::child<ContactField>(editor, "companionField")->setText(QStringLiteral("  Mara "));
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(editor.transaction().companions.last(), QStringLiteral("Mara"));
    EXPECT_TRUE(editor.companionInput().isEmpty());
    // The contact is written to the store at once, before any save, giving 2 contacts with the
    // existing one.
    EXPECT_EQ(contactsNamed(store->data(), QStringLiteral("Mara")), 1);
    EXPECT_EQ(store->data().contacts.size(), 2);

    // Same case: nothing; another case: a second person but no second contact.
    test::child<ContactField>(editor, "companionField")->setText(QStringLiteral("Mara"));
    test::clickButton(&editor, "addPersonButton");
    test::child<ContactField>(editor, "companionField")->setText(QStringLiteral("mara"));
    test::clickButton(&editor, "addPersonButton");
    test::child<ContactField>(editor, "companionField")->setText(QStringLiteral("tevanne"));
    test::clickButton(&editor, "addPersonButton");
    EXPECT_EQ(editor.transaction().companions,
              (QStringList{QStringLiteral("Dup"), QStringLiteral("Dup"), QStringLiteral("Mara"), QStringLiteral("mara"),
                           QStringLiteral("tevanne")}));
    EXPECT_EQ(store->data().contacts.size(), 2);

    // Removing a chip's text removes every equal entry; contacts stay, also after Cancel.
    test::removeChip(&editor, "companionChips", QStringLiteral("Dup"));
    EXPECT_EQ(editor.transaction().companions,
              (QStringList{QStringLiteral("Mara"), QStringLiteral("mara"), QStringLiteral("tevanne")}));
    // Rejecting the dialog keeps contacts already written but stores no transaction.
    editor.reject();
    EXPECT_EQ(contactsNamed(store->data(), QStringLiteral("Mara")), 1);
    EXPECT_TRUE(store->data().transactions.isEmpty());
}

TEST_F(TransactionEditorSheetTest, TheLogoButtonNeedsAPayeeAndOpensTheSheetForTheTrimmedName)
{
    Transaction transfer = fresh();
    transfer.type = TxType::Transfer;
    // A transfer with no payee leaves the logo button disabled and returns no sheet.
    TransactionEditorSheet editor(*store, transfer, true);
    editor.show();
    auto* button = test::child<QToolButton>(editor, "logoButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    // The transfer shows the fixed emoji the test expects, not a category emoji.
    EXPECT_EQ(test::child<MerchantLogo>(editor, "payeeLogo")->emojiText(), QStringLiteral("\U0001F501"));
    EXPECT_EQ(editor.openLogoSheet(), nullptr);

    test::clickButton(&editor, "typeExpense");
    // The payee keeps its surrounding whitespace in the draft, while the logo sheet's title below
    // uses the trimmed name.
    test::typePayee(&editor, QStringLiteral(" \tAcme  "));
    EXPECT_EQ(editor.transaction().type, TxType::Expense);
    EXPECT_EQ(editor.transaction().payee, QStringLiteral(" \tAcme  "));
    EXPECT_TRUE(button->isEnabled());
    // For an expense the logo falls back to the category's emoji.
    EXPECT_EQ(test::child<MerchantLogo>(editor, "payeeLogo")->emojiText(),
              Categories::emoji(editor.transaction().category));
    LogoAssignSheet* sheet = editor.openLogoSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Logo for Acme"));
    // Rejecting closes the sheet the editor opened.
    sheet->reject();
}

TEST_F(TransactionEditorSheetTest, PartsOffByExactlyOneCentMaySaveButShowTheWarning)
{
    struct Case
    {
        double amount;
        QList<double> parts;
        bool canSave;
        bool warning;
    };
    // Each case lists the amount, the part amounts, whether saving is allowed and whether the
    // caption warns; 60 + 40.005 is half a cent off, allowed and not warned, while the empty list
    // sums to 0 and blocks saving.
    const QList<Case> cases = {
        {100, {60, 40.01}, true, true}, // 100.01 - 100 is a hair above 0.01 in binary
        {100, {60, 39.99}, true, true},  {0.03, {0.02}, true, true}, {100, {60, 40.005}, true, false},
        {100, {60, 40.02}, false, true}, {100, {}, false, true},
    };
    for (const Case& c : cases) {
        Transaction t = fresh();
        t.amount = c.amount;
        for (double part : c.parts)
            t.splits.append(Split{QUuid::createUuid(), QStringLiteral("Groceries"), {}, part});
        TransactionEditorSheet editor(*store, t, true);
        editor.show();
        // A transaction with parts opens with the switch on; one without is switched on here.
        if (!test::child<QCheckBox>(editor, "splitToggle")->isChecked())
            test::toggleSwitch(&editor, "splitToggle");
        ASSERT_TRUE(test::child<QCheckBox>(editor, "splitToggle")->isChecked());
        // The streamed amount and part count show which case failed.
        EXPECT_EQ(editor.primaryButton()->isEnabled(), c.canSave) << c.amount << " " << c.parts.size();
        EXPECT_EQ(editor.splitCaptionIsWarning(), c.warning) << c.amount << " " << c.parts.size();
    }
}

TEST_F(TransactionEditorSheetTest, TheWalletRowFollowsActiveWalletsAndKeepsAnArchivedOne)
{
    Account archived;
    archived.name = QStringLiteral("Old card");
    archived.archived = true;
    Transaction t = tx(QStringLiteral("Shop"), 5, TxType::Expense, utc(2026, 3, 1));
    t.accountID = archived.id;
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [&](AppData& d) {
        // The only account is archived, so there is no active wallet to pick.
        d.accounts = {archived};
        d.transactions = {t};
    });
    {
        TransactionEditorSheet editor(*store, t, false);
        // With no active wallet the picker is hidden, and saving still keeps the archived account.
        EXPECT_FALSE(test::child<QComboBox>(editor, "walletPicker")->isVisibleTo(&editor));
        editor.save();
        EXPECT_EQ(store->data().transactions.at(0).accountID, archived.id);
    }
    Account active;
    active.name = QStringLiteral("Checking");
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts.append(active); });
    TransactionEditorSheet editor(*store, t, false);
    auto* wallet = test::child<QComboBox>(editor, "walletPicker");
    // One active wallet shows the picker with "None" plus "Checking"; the archived wallet is not
    // listed.
    ASSERT_TRUE(wallet->isVisibleTo(&editor));
    EXPECT_EQ(wallet->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(wallet->count(), 2);
    // No entry matches the archived account, so nothing is selected.
    EXPECT_EQ(wallet->currentIndex(), -1);
    test::replaceText(test::child<QLineEdit>(editor, "noteField"), QStringLiteral("edited"));
    EXPECT_EQ(editor.transaction().note, QStringLiteral("edited"));
    // Editing another field and saving does not clear the archived account.
    editor.save();
    EXPECT_EQ(store->data().transactions.at(0).accountID, archived.id);
}

TEST_F(TransactionEditorSheetTest, ReturnInThePersonFieldAddsThePersonAsTheButtonDoes)
{
    TransactionEditorSheet editor(*store, fresh(), true);
    auto* field = test::child<ContactField>(editor, "companionField");
    ASSERT_NE(field, nullptr);
    test::typeInto(field->lineEdit(), QStringLiteral("Mara"));
    // Return in the person field adds the person and creates the contact, just as the button does.
    test::pressReturn(field->lineEdit());
    EXPECT_EQ(editor.transaction().companions, QStringList{QStringLiteral("Mara")});
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(store->data().contacts.size(), 1);
    EXPECT_EQ(store->data().contacts.at(0).name, QStringLiteral("Mara"));
    EXPECT_TRUE(store->data().transactions.isEmpty()); // the form itself is not saved
}

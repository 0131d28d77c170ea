// The wallet editor: its save gate, the rows that follow the type, and what each button writes.
#include "CardGridFixture.h"
#include "ChildByName.h"

#include "core/finance/WalletFigures.h"
#include "core/store/AppStore.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/MoneyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Selects the entry whose item data is the type's int value. setCurrentIndex does not emit
// activated, which Qt raises only for a user's choice, so the signal is emitted by hand to reach a
// sheet that listens for it. A type not in the list gives index -1, which clears the selection.
void chooseType(WalletEditorSheet& sheet, AccountType type)
{
    QComboBox* box = test::child<QComboBox>(sheet, "walletTypeField");
    const int index = box->findData(int(type));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

// The gate counts a name as empty when it holds only spaces and tabs, yet the saved wallet keeps
// the name with its surrounding spaces.
TEST(WalletEditor, NameGateTrimsOnlySpacesAndTabsAndStoresTheNameAsTyped)
{
    PinnedWorld world;
    TempStore store;
    const Account fresh = WalletFigures::newWallet(store->data());
    // With true the sheet acts as an add sheet: "Add Wallet" heading, an "Add" button and no
    // archive button.
    WalletEditorSheet sheet(*store, fresh, true);
    EXPECT_EQ(sheet.heading(), QStringLiteral("Add Wallet"));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Add"));
    // findChildren is used so that an absent archive button shows as an empty list.
    EXPECT_TRUE(sheet.findChildren<QPushButton*>(QStringLiteral("walletArchive")).isEmpty());

    // Each pair is a name and whether it should enable the button; "\t \t" mixes tabs and spaces,
    // and "M" shows a single character is enough.
    const QList<std::pair<QString, bool>> names = {{QString(), false},
                                                   {QStringLiteral("   "), false},
                                                   {QStringLiteral("\t \t"), false},
                                                   {QStringLiteral("  Chase  "), true},
                                                   {QStringLiteral("M"), true}};
    for (const auto& [name, enabled] : names) {
        test::child<QLineEdit>(sheet, "walletNameField")->setText(name);
        // The quotes in the failure message make leading and trailing whitespace visible.
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), enabled) << '"' << name.toStdString() << '"';
    }
    test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("  Chase  "));
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().accounts.size(), 1);
    // The expected wallet is the factory's wallet with only the name replaced, so any other field
    // the sheet altered on save would fail the comparison.
    Account expected = fresh;
    expected.name = QStringLiteral("  Chase  ");
    EXPECT_EQ(store->data().accounts.first(), expected);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// Debt-like types label the balance as owed and only a credit card shows the limit row; the
// field's accessible name follows the visible label.
TEST(WalletEditor, BalanceLabelAndCreditLimitRowFollowTheType)
{
    PinnedWorld world;
    TempStore store;
    WalletEditorSheet sheet(*store, WalletFigures::newWallet(store->data()), true);
    struct Row
    {
        AccountType type;
        QString balanceTitle;
        bool limitRow;
    };
    const QList<Row> rows = {
        {AccountType::Loan, QStringLiteral("Current balance owed"), false},
        {AccountType::CreditCard, QStringLiteral("Current balance owed"), true},
        {AccountType::Savings, QStringLiteral("Current / opening balance"), false},
        {AccountType::MobileMoney, QStringLiteral("Current / opening balance"), false},
    };
    for (const Row& r : rows) {
        // The same sheet is switched through all four types in turn, so each row also checks that
        // the previous type's label and limit row were undone.
        chooseType(sheet, r.type);
        EXPECT_EQ(test::child<QLabel>(sheet, "walletBalanceTitle")->text(), r.balanceTitle)
            << toString(r.type).toStdString();
        EXPECT_EQ(test::child<MoneyField>(sheet, "walletBalanceField")->accessibleName(), r.balanceTitle);
        // isHidden is used because the sheet is never shown, and isVisible would then be false for
        // every row.
        EXPECT_EQ(!test::child<MoneyField>(sheet, "walletLimitField")->isHidden(), r.limitRow)
            << toString(r.type).toStdString();
        // account() reports the chosen type before anything is saved.
        EXPECT_EQ(sheet.account().type, r.type);
    }
}

// A limit typed while the type was credit card is still saved after switching to Checking, and a
// negative balance is stored as entered.
TEST(WalletEditor, ALimitTypedForACardStaysWhenTheTypeChanges)
{
    PinnedWorld world;
    TempStore store;
    WalletEditorSheet sheet(*store, WalletFigures::newWallet(store->data()), true);
    test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("Card"));
    chooseType(sheet, AccountType::CreditCard);
    typeInto(test::child<MoneyField>(sheet, "walletLimitField"), QStringLiteral("2500"));
    // The minus sign is typed, so the saved -300.5 shows the editor neither drops nor flips it for
    // the new type.
    typeInto(test::child<MoneyField>(sheet, "walletBalanceField"), QStringLiteral("-300.5"));
    chooseType(sheet, AccountType::Checking);
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().accounts.size(), 1);
    EXPECT_EQ(store->data().accounts.first().creditLimit, 2500);
    EXPECT_EQ(store->data().accounts.first().openingBalance, -300.5); // no change of sign
    EXPECT_EQ(store->data().accounts.first().type, AccountType::Checking);
}

// Saving an edited wallet replaces it at its own index, leaving neighbours untouched; archiving
// from the editor sets only the archived flag and discards anything typed.
TEST(WalletEditor, SaveReplacesInPlaceAndArchiveDropsTheEdits)
{
    PinnedWorld world;
    TempStore store;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking, 10);
    const Account b = wallet(QStringLiteral("B"), AccountType::Savings, 20, QStringLiteral("EUR"));
    const Account c = wallet(QStringLiteral("C"), AccountType::Cash, 30);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a, b, c}; });

    {
        // With false the sheet edits an existing wallet; the scope destroys it before the store is
        // read.
        WalletEditorSheet sheet(*store, b, false);
        EXPECT_EQ(sheet.heading(), QStringLiteral("Edit Wallet"));
        EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Save"));
        ASSERT_NE(test::child<QPushButton>(sheet, "walletArchive"), nullptr);
        // The currency picker starts from the wallet's own currency rather than a default.
        EXPECT_EQ(test::child<CurrencyPicker>(sheet, "walletCurrencyField")->code(), QStringLiteral("EUR"));
        test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("B2"));
        // A note with markup is stored literally, tags included.
        test::child<QLineEdit>(sheet, "walletNoteField")->setText(QStringLiteral("<b>plain</b>"));
        test::child<QCheckBox>(sheet, "walletNetWorthField")->setChecked(false);
        sheet.primaryButton()->click();
    }
    ASSERT_EQ(store->data().accounts.size(), 3);
    EXPECT_EQ(store->data().accounts.at(1).name, QStringLiteral("B2"));
    EXPECT_EQ(store->data().accounts.at(1).note, QStringLiteral("<b>plain</b>"));
    EXPECT_FALSE(store->data().accounts.at(1).includeInNetWorth);
    // C compares equal to its original, so the save neither shifted nor altered the wallet after
    // the edited one.
    EXPECT_EQ(store->data().accounts.at(2), c);

    {
        // The second sheet opens on the stored wallet, already named B2, not on the seeded b.
        WalletEditorSheet sheet(*store, store->data().accounts.at(1), false);
        test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("typed but dropped"));
        test::child<QPushButton>(sheet, "walletArchive")->click();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(store->data().accounts.at(1).archived);
    // The name is still B2, so the text typed before archiving was not written.
    EXPECT_EQ(store->data().accounts.at(1).name, QStringLiteral("B2"));
}

TEST(WalletEditor, TheFooterReadsArchiveCancelThenSave)
{
    PinnedWorld world;
    TempStore store;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking, 10);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a}; });
    WalletEditorSheet sheet(*store, a, false);
    // The sheet is sized, shown and given one event pass so the layout places the buttons before
    // their positions are read.
    sheet.resize(480, sheet.sizeHint().height());
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_NE(test::child<QPushButton>(sheet, "walletArchive"), nullptr);
    // Left to right, as they show.
    const QList<QPushButton*> order{test::child<QPushButton>(sheet, "walletArchive"), sheet.cancelButton(),
                                    sheet.primaryButton()};
    for (int i = 1; i < order.size(); ++i) {
        // Each button's left edge in sheet coordinates must be left of the next one's, giving
        // archive, cancel, then the primary button.
        const int before = order.at(i - 1)->mapTo(&sheet, QPoint(0, 0)).x();
        const int after = order.at(i)->mapTo(&sheet, QPoint(0, 0)).x();
        EXPECT_LT(before, after) << order.at(i - 1)->text().toStdString() << " / " << order.at(i)->text().toStdString();
    }
    // The destructive action is never the one Return presses.
    EXPECT_FALSE(test::child<QPushButton>(sheet, "walletArchive")->autoDefault());
    // Neither autoDefault nor isDefault may be set, so Return cannot trigger the archive.
    EXPECT_FALSE(test::child<QPushButton>(sheet, "walletArchive")->isDefault());
}

// If the wallet vanishes while the sheet is open, both saving and archiving write nothing, keep
// the sheet open and show why.
TEST(WalletEditor, AWalletGoneMeanwhileIsNotWrittenBack)
{
    PinnedWorld world;
    TempStore store;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking, 10);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a}; });
    for (const bool archive : {false, true}) {
        WalletEditorSheet sheet(*store, a, false);
        // The clear happens after the sheet is built, so the sheet still holds its own copy of the
        // removed wallet.
        store->edit(DocumentChange::Accounts, [](AppData& d) { d.accounts.clear(); });
        // The revision is read after the clearing edit, so only the click could move it.
        const quint64 revision = store->revision();
        (archive ? test::child<QPushButton>(sheet, "walletArchive") : sheet.primaryButton())->click();
        EXPECT_EQ(store->revision(), revision);
        EXPECT_TRUE(store->data().accounts.isEmpty());
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "a save that wrote nothing keeps the sheet";
        EXPECT_EQ(sheet.error(),
                  QStringLiteral("This wallet was deleted on another device; your changes were not saved."));
        // The wallet is put back so the next round again starts from a store that has it.
        store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a}; });
    }
}

// Cancel and Escape both leave the store exactly as seeded, even with a changed name in the field.
TEST(WalletEditor, CancelAndEscapeWriteNothing)
{
    PinnedWorld world;
    TempStore store;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking, 10);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a}; });
    const quint64 revision = store->revision();
    {
        WalletEditorSheet sheet(*store, a, false);
        test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("changed"));
        sheet.cancelButton()->click();
    }
    {
        WalletEditorSheet sheet(*store, a, false);
        // This sheet is shown before the key is sent, and the Escape goes to the line edit so it
        // has to reach the dialog from there.
        sheet.show();
        test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("changed"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(test::child<QLineEdit>(sheet, "walletNameField"), &escape);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    // One check covers both sheets: the revision taken before either opened is unchanged.
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data().accounts.first(), a);
}

// The logo sheet's title uses the name field as it stands: a fixed phrase while it is empty, and
// the raw text otherwise, even when that is only spaces.
TEST(WalletEditor, LogoSheetTitleUsesTheNameAsTyped)
{
    PinnedWorld world;
    TempStore store;
    WalletEditorSheet sheet(*store, WalletFigures::newWallet(store->data()), true);
    EXPECT_EQ(sheet.logoSheetTitle(), QStringLiteral("this account"));
    test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("  "));
    EXPECT_EQ(sheet.logoSheetTitle(), QStringLiteral("  "));
    test::child<QLineEdit>(sheet, "walletNameField")->setText(QStringLiteral("MTN MoMo"));
    // The logo sheet comes back open from the editor, and its heading puts the typed name after
    // "Logo for".
    SheetDialog* logo = sheet.openLogoSheet();
    EXPECT_EQ(logo->heading(), QStringLiteral("Logo for MTN MoMo"));
    logo->close();
}

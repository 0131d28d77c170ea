// The transfer sheet: preselection, the enable rule and the one transaction it records.
#include "CardGridFixture.h"
#include "ChildByName.h"

#include "core/store/AppStore.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/MoneyField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Gathers every item text of the combo box in index order, the placeholder included, so a test can
// compare the whole list in one expectation.
QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

// The archived wallet "Old" must not be offered, so the active wallets A and B are the first two
// choices and fill the source and the target; the primary button then waits only for an amount
// above zero.
TEST(TransferSheet, PreselectsTheFirstTwoActiveWallets)
{
    PinnedWorld world;
    TempStore store;
    Account old = wallet(QStringLiteral("Old"), AccountType::Checking);
    old.archived = true;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking);
    // The angle brackets check that a name is listed exactly as stored rather than read as markup.
    const Account b = wallet(QStringLiteral("B <i>"), AccountType::Savings);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {old, a, b}; });
    TransferSheet sheet(*store);
    EXPECT_EQ(sheet.heading(), QStringLiteral("Transfer Between Wallets"));
    // Index 0 holds the "Select…" placeholder, so the wallets start at index 1.
    EXPECT_EQ(entries(test::child<QComboBox>(sheet, "transferFrom")),
              (QStringList{QStringLiteral("Select\u2026"), "A", "B <i>"}));
    EXPECT_EQ(sheet.fromId(), a.id);
    EXPECT_EQ(sheet.toId(), b.id);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled()); // amount 0
    // One cent is enough: the rule asks for an amount above zero, not for a larger minimum.
    test::child<MoneyField>(sheet, "transferAmount")->setValue(0.01);
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
}

TEST(TransferSheet, WithOneOrNoWalletThePickersWait)
{
    PinnedWorld world;
    TempStore store;
    {
        // The inner scope destroys this sheet before the store gains a wallet; with no wallets
        // both pickers rest on the placeholder.
        TransferSheet none(*store);
        EXPECT_EQ(test::child<QComboBox>(none, "transferFrom")->currentText(), QStringLiteral("Select\u2026"));
        EXPECT_EQ(test::child<QComboBox>(none, "transferTo")->currentText(), QStringLiteral("Select\u2026"));
    }
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a}; });
    TransferSheet one(*store);
    EXPECT_EQ(one.fromId(), a.id);
    // A single wallet fills only the source, and the unset target alone keeps the button off even
    // with an amount of 5.
    EXPECT_FALSE(one.toId());
    test::child<MoneyField>(one, "transferAmount")->setValue(5);
    EXPECT_FALSE(one.primaryButton()->isEnabled());
}

TEST(TransferSheet, EnableRule)
{
    PinnedWorld world;
    TempStore store;
    const Account a = wallet(QStringLiteral("A"), AccountType::Checking);
    const Account b = wallet(QStringLiteral("B"), AccountType::Savings);
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {a, b}; });
    TransferSheet sheet(*store);
    struct Case
    {
        const char* what;
        int from;
        int to;
        double amount;
        bool enabled;
    };
    // Indices count from the placeholder: 0 is "Select…", 1 is A and 2 is B. The button is on only
    // for two different wallets with an amount above zero, in either order.
    const QList<Case> cases = {
        {"both chosen", 1, 2, 10, true}, {"reversed", 2, 1, 10, true},   {"same wallet", 1, 1, 10, false},
        {"no source", 0, 2, 10, false},  {"no target", 1, 0, 10, false}, {"zero", 1, 2, 0, false},
        {"one cent", 1, 2, 0.01, true},
    };
    // Each case sets all three inputs, so no case inherits a choice from the one before it.
    for (const Case& c : cases) {
        test::child<QComboBox>(sheet, "transferFrom")->setCurrentIndex(c.from);
        test::child<QComboBox>(sheet, "transferTo")->setCurrentIndex(c.to);
        test::child<MoneyField>(sheet, "transferAmount")->setValue(c.amount);
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), c.enabled) << c.what;
    }
}

// A second currency, an FX rate and an active round-up goal are all present so the test shows that
// none of them changes the one transfer the sheet records.
TEST(TransferSheet, RecordsExactlyOneTransferInTheSourceCurrency)
{
    PinnedWorld world;
    TempStore store;
    const Account eur = wallet(QStringLiteral("Euro"), AccountType::Savings, 100, QStringLiteral("EUR"));
    const Account usd = wallet(QStringLiteral("Dollar"), AccountType::Checking, 0);
    SavingsGoal goal;
    goal.name = QStringLiteral("Trip");
    store->edit(DocumentChange::Transactions | DocumentChange::Goals | DocumentChange::Accounts |
                    DocumentChange::FxRates | DocumentChange::Settings,
                [&](AppData& d) {
                    d.accounts = {eur, usd};
                    d.fxRates[QStringLiteral("EUR")] = 1.1;
                    d.goals = {goal};
                    d.settings.roundUpEnabled = true;
                    d.settings.roundUpGoalID = goal.id;
                    d.settings.roundUpTo = 10;
                    // This earlier expense makes the count two after saving and lets the test
                    // check that the new transfer goes before it.
                    d.transactions = {moved(TxType::Expense, 1, usd)};
                });
    TransferSheet sheet(*store);
    // The amount is entered as text through the field, the way a user types it.
    typeInto(test::child<MoneyField>(sheet, "transferAmount"), QStringLiteral("25.37"));
    test::child<CalendarPickerField>(sheet, "transferDate")->setDate(at(2026, 3, 15));
    test::child<QLineEdit>(sheet, "transferNote")->setText(QStringLiteral("rent"));
    sheet.primaryButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    ASSERT_EQ(store->data().transactions.size(), 2);
    const Transaction& t = store->data().transactions.first(); // newest first
    EXPECT_EQ(t.type, TxType::Transfer);
    EXPECT_EQ(t.accountID, eur.id);
    EXPECT_EQ(t.transferAccountID, usd.id);
    // Compared exactly: 25.37 is kept as typed in the source wallet's EUR and not converted with
    // the 1.1 rate, which would give about 27.91.
    EXPECT_EQ(t.amount, 25.37);
    EXPECT_EQ(t.currency, QStringLiteral("EUR"));
    EXPECT_EQ(t.payee, QStringLiteral("Transfer"));
    EXPECT_EQ(t.category, QStringLiteral("Transfer"));
    EXPECT_EQ(t.note, QStringLiteral("rent"));
    EXPECT_EQ(t.date.date(), QDate(2026, 3, 15));
    EXPECT_FALSE(t.cleared);
    // Round-up is switched on and pointed at this goal, so a saved amount still at 0 shows the
    // transfer was left out of it.
    EXPECT_EQ(store->data().goals.first().saved, 0); // no round-up for a transfer
}

TEST(TransferSheet, CancelWritesNothing)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Accounts, [&](AppData& d) {
        d.accounts = {wallet(QStringLiteral("A"), AccountType::Checking),
                      wallet(QStringLiteral("B"), AccountType::Cash)};
    });
    // The revision is read after seeding, so only a write made by the sheet could move it.
    const quint64 revision = store->revision();
    TransferSheet sheet(*store);
    test::child<MoneyField>(sheet, "transferAmount")->setValue(5);
    sheet.cancelButton()->click();
    EXPECT_EQ(store->revision(), revision);
    EXPECT_TRUE(store->data().transactions.isEmpty());
}

/*
 * Drives the debt editor, payment, payment-history and payment-edit sheets directly against a
 * temporary store and checks what each one writes back. Every test builds a sheet from a stored
 * debt, or from its id, sets child widgets found by object name, clicks the primary or cancel
 * button and then reads the store's debts, transactions and revision. The fixed clock and the EUR
 * base currency set in the fixture make the default dates and the currency of a new debt
 * predictable. Several tests remove the debt while a sheet is open, to check that saving then
 * leaves the revision unchanged and shows an error instead of closing.
 */
#include "ChildByName.h"
#include "DebtsTestUtil.h"

#include "core/finance/DebtEdits.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv;
using test::debt;
using test::payment;
using test::utc;

// Each test gets a fresh temporary store and a clock fixed at 15:00 UTC on 10 June 2026, so the
// defaults that depend on "now" are the same on every run.
class DebtSheetsTest : public ::testing::Test
{
protected:
    DebtSheetsTest()
    {
        // The base currency is set before any sheet is built, because a new debt's currency is
        // taken from it and the first test expects "EUR".
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); });
    }

    // Appends the debt as given and returns the id it already carries, so a test can later find
    // the debt by id even after other edits.
    QUuid addDebt(const Debt& d)
    {
        store->edit(DocumentChange::Debts, [&](AppData& data) { data.debts.append(d); });
        return d.id;
    }

    // Declared before the store, so the clock is in place before the store is created and is torn
    // down after it.
    ScopedClock clock{utc(2026, 6, 10, 15)};
    test::TempStore store;
};

// ---- editor

TEST_F(DebtSheetsTest, NewDebtDefaultsAndTheSaveRule)
{
    // The last argument marks the sheet as adding a new debt; the heading and button text below
    // depend on it.
    DebtEditorSheet sheet(*store, debts::newDebt(store->data()), true);
    EXPECT_EQ(sheet.heading(), QStringLiteral("Add Debt"));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(test::child<SegmentedControl>(sheet, "debtType")->currentIndex(), 0);
    EXPECT_EQ(test::child<CurrencyPicker>(sheet, "debtCurrency")->code(), QStringLiteral("EUR"));
    EXPECT_FALSE(test::child<QCheckBox>(sheet, "dueToggle")->isChecked());
    EXPECT_TRUE(test::child<CalendarPickerField>(sheet, "dueField")->isHidden());
    // The hidden due-date field is already filled in six months after the fixed "now", so
    // switching the toggle on shows a usable date.
    EXPECT_EQ(test::child<CalendarPickerField>(sheet, "dueField")->date(), dates::addMonths(utc(2026, 6, 10, 15), 6));
    EXPECT_FALSE(test::child<QCheckBox>(sheet, "planToggle")->isChecked());
    EXPECT_EQ(test::child<QComboBox>(sheet, "installmentFrequency")->currentText(), QStringLiteral("Monthly"));
    // Save is refused at first because the counterparty is empty and the principal is zero.
    EXPECT_FALSE(sheet.isPrimaryEnabled());

    // A counterparty of only spaces and a tab counts as empty, so a positive principal alone is
    // not enough to enable saving.
    test::child<ContactField>(sheet, "debtCounterparty")->lineEdit()->setText(QStringLiteral(" \t "));
    test::child<MoneyField>(sheet, "debtPrincipal")->setValue(100);
    EXPECT_FALSE(sheet.isPrimaryEnabled()) << "spaces and tabs only";
    test::child<ContactField>(sheet, "debtCounterparty")->lineEdit()->setText(QStringLiteral(" Oru "));
    EXPECT_TRUE(sheet.isPrimaryEnabled());
    // A zero principal disables saving again, even with a valid counterparty; the value is set
    // back to 100 straight after so the save below can run.
    test::child<MoneyField>(sheet, "debtPrincipal")->setValue(0);
    EXPECT_FALSE(sheet.isPrimaryEnabled());
    test::child<MoneyField>(sheet, "debtPrincipal")->setValue(100);

    test::child<QCheckBox>(sheet, "dueToggle")->setChecked(true);
    EXPECT_FALSE(test::child<CalendarPickerField>(sheet, "dueField")->isHidden());
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().debts.size(), 1);
    const Debt& saved = store->data().debts.last();
    // The counterparty is stored exactly as typed, leading and trailing spaces included; the
    // whitespace check only decides whether saving is allowed.
    EXPECT_EQ(saved.counterparty, QStringLiteral(" Oru "));
    EXPECT_EQ(saved.dueDate, dates::addMonths(utc(2026, 6, 10, 15), 6));
    EXPECT_EQ(saved.currency, QStringLiteral("EUR"));
}

TEST_F(DebtSheetsTest, TypeSwitchesTheCounterpartyLabelWithoutClearingIt)
{
    DebtEditorSheet sheet(*store, debts::newDebt(store->data()), true);
    test::child<ContactField>(sheet, "debtCounterparty")->lineEdit()->setText(QStringLiteral("Mara"));
    EXPECT_EQ(test::child<ContactField>(sheet, "debtCounterparty")->label(), QStringLiteral("Lender / who I owe"));
    // Segment 1 switches the kind to OwedToMe; the label changes but the typed name stays, and the
    // saved debt takes the new kind.
    test::child<SegmentedControl>(sheet, "debtType")->segment(1)->click();
    EXPECT_EQ(test::child<ContactField>(sheet, "debtCounterparty")->label(), QStringLiteral("Borrower / who owes me"));
    EXPECT_EQ(test::child<ContactField>(sheet, "debtCounterparty")->text(), QStringLiteral("Mara"));
    test::child<MoneyField>(sheet, "debtPrincipal")->setValue(100);
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().debts.size(), 1);
    EXPECT_EQ(store->data().debts.last().kind, DebtKind::OwedToMe);
    EXPECT_EQ(store->data().debts.last().counterparty, QStringLiteral("Mara"));
}

TEST_F(DebtSheetsTest, HirePurchaseCaptionFollowsThePlan)
{
    Debt d = debt("Car", DebtKind::IOwe, 1000);
    d.currency = QStringLiteral("USD");
    DebtEditorSheet sheet(*store, d, false);
    // The caption stays empty while the plan is off, and also while the plan is on with a zero
    // amount.
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QString());
    test::child<QCheckBox>(sheet, "planToggle")->setChecked(true);
    EXPECT_FALSE(test::child<MoneyField>(sheet, "installmentAmount")->isHidden());
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QString()) << "hidden while the amount is 0";
    test::child<MoneyField>(sheet, "installmentAmount")->setValue(300);
    // Worked example: 1,000.00 at 300 per instalment is 3.33 payments, which the caption shows
    // rounded up as "4".
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QStringLiteral("\u2248 4 monthly payments to clear $1,000.00."));
    // setCurrentIndex alone does not emit QComboBox::activated, which only user choices send, so
    // the signal is emitted by hand to act like a user picking the first frequency.
    test::child<QComboBox>(sheet, "installmentFrequency")->setCurrentIndex(0);
    emit test::child<QComboBox>(sheet, "installmentFrequency")->activated(0);
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QStringLiteral("\u2248 4 weekly payments to clear $1,000.00."));
    test::child<QCheckBox>(sheet, "planToggle")->setChecked(false);
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QString());
    // Switching the plan off keeps its amount.
    test::child<QCheckBox>(sheet, "planToggle")->setChecked(true);
    // Turning the plan off and on again keeps the 300 instalment, so the weekly caption comes back
    // unchanged.
    EXPECT_EQ(test::child<MoneyField>(sheet, "installmentAmount")->value(), 300);
    EXPECT_EQ(test::shownText(sheet, "planCaption"), QStringLiteral("\u2248 4 weekly payments to clear $1,000.00."));
}

TEST_F(DebtSheetsTest, EditReplacesInPlaceRemovesADueDateAndWritesNothingForAGoneDebt)
{
    Debt first = debt("First", DebtKind::IOwe, 10);
    first.dueDate = utc(2026, 9, 1);
    addDebt(first);
    addDebt(debt("Second", DebtKind::IOwe, 20));
    {
        DebtEditorSheet sheet(*store, store->data().debts.at(0), false);
        EXPECT_EQ(sheet.heading(), QStringLiteral("Edit Debt"));
        EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Save"));
        EXPECT_TRUE(test::child<QCheckBox>(sheet, "dueToggle")->isChecked());
        EXPECT_EQ(test::child<CalendarPickerField>(sheet, "dueField")->date(), utc(2026, 9, 1));
        test::child<QLineEdit>(sheet, "debtTitle")->setText(QStringLiteral("Renamed"));
        test::child<QCheckBox>(sheet, "dueToggle")->setChecked(false);
        sheet.primaryButton()->click();
    }
    // The edited debt keeps its position 0 and the count stays at 2, showing the save replaced the
    // debt rather than appending a copy.
    EXPECT_EQ(store->data().debts.at(0).title, QStringLiteral("Renamed"));
    // Unticking the due toggle removes the due date completely instead of keeping the old one.
    EXPECT_FALSE(store->data().debts.at(0).dueDate.has_value());
    EXPECT_EQ(store->data().debts.size(), 2);

    const Debt copy = store->data().debts.at(1);
    // The sheet is built from a copy, and then the stored debt is removed, as if another device
    // had deleted it while the sheet was open.
    DebtEditorSheet sheet(*store, copy, false);
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts.removeLast(); });
    // The revision is read after the deletion, so any change from here on can only come from the
    // sheet's save.
    const quint64 revision = store->revision();
    test::child<QLineEdit>(sheet, "debtTitle")->setText(QStringLiteral("Back from the dead"));
    sheet.primaryButton()->click();
    // An unchanged revision shows the save wrote nothing at all.
    EXPECT_EQ(store->revision(), revision);
    EXPECT_NE(sheet.result(), QDialog::Accepted) << "a save that wrote nothing keeps the sheet";
    EXPECT_EQ(sheet.error(), QStringLiteral("This debt was deleted on another device; your changes were not saved."));
}

TEST_F(DebtSheetsTest, CancelAndEscapeWriteNothing)
{
    addDebt(debt("Keep", DebtKind::IOwe, 10));
    const quint64 revision = store->revision();
    {
        DebtEditorSheet sheet(*store, store->data().debts.at(0), false);
        test::child<QLineEdit>(sheet, "debtTitle")->setText(QStringLiteral("Changed"));
        // Cancelling the editor and rejecting the payment sheet, as Escape does, must both discard
        // the edits made in the fields.
        sheet.cancelButton()->click();
    }
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        test::child<MoneyField>(sheet, "paymentAmount")->setValue(5);
        sheet.reject();
    }
    // The revision, taken before either sheet was opened, is unchanged, so neither sheet wrote
    // anything.
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data().debts.at(0).title, QStringLiteral("Keep"));
}

// ---- payment

TEST_F(DebtSheetsTest, PaymentSheetStartsEmptyOnTheFirstActiveWallet)
{
    Account archived;
    archived.name = QStringLiteral("Old");
    archived.archived = true;
    Account main;
    main.name = QStringLiteral("Main");
    main.openingBalance = 50;
    // The archived wallet comes first in the list, so choosing "Main" below shows that archived
    // wallets are skipped when the default is picked.
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {archived, main}; });
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {60}));
    PaymentSheet sheet(*store, store->data().debts.at(0));
    // The remaining amount is the 100 principal minus the one 60 payment, which gives 40.00.
    EXPECT_EQ(test::child<QLabel>(sheet, "remainingValue")->text(), QStringLiteral("$40.00"));
    EXPECT_EQ(test::child<MoneyField>(sheet, "paymentAmount")->value(), 0);
    EXPECT_FALSE(sheet.isPrimaryEnabled());
    EXPECT_EQ(test::child<CalendarPickerField>(sheet, "paymentDate")->date(), utc(2026, 6, 10, 15));
    EXPECT_TRUE(test::child<QCheckBox>(sheet, "recordAsTransaction")->isChecked());
    EXPECT_EQ(test::child<QCheckBox>(sheet, "recordAsTransaction")->text(),
              QStringLiteral("Record money leaving a wallet"));
    // Index 0 holds the "Select wallet…" placeholder; each real wallet is listed after it with its
    // balance, and the first active one is selected.
    EXPECT_EQ(test::child<QComboBox>(sheet, "paymentWallet")->itemText(0), QStringLiteral("Select wallet\u2026"));
    EXPECT_EQ(test::child<QComboBox>(sheet, "paymentWallet")->currentText(), QStringLiteral("Main \u00B7 $50.00"));
    EXPECT_EQ(test::child<QLabel>(sheet, "walletFooter")->text(),
              QStringLiteral("Adds an expense from the selected wallet so your balance reflects the repayment."));
    test::child<QCheckBox>(sheet, "recordAsTransaction")->setChecked(false);
    EXPECT_TRUE(test::child<QComboBox>(sheet, "paymentWallet")->isHidden());
    EXPECT_TRUE(test::child<QLabel>(sheet, "walletFooter")->isHidden());
    (void)id;

    // The wallet first offered is the one the payment leaves.
    test::child<QCheckBox>(sheet, "recordAsTransaction")->setChecked(true);
    // After hiding and showing the wallet section again, the first active wallet is still
    // selected, and it is the one the new expense is charged to.
    test::child<MoneyField>(sheet, "paymentAmount")->setValue(10);
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).accountID, main.id);
}

TEST_F(DebtSheetsTest, RecordingSettlesAtTheThresholdAndAddsTheTaggedTransaction)
{
    struct Case
    {
        const char* what;
        double amount;
        bool settled;
    };
    // Each case starts with 60 of 100 paid, leaving 40: paying 39.98 leaves 0.02 and the debt
    // stays open, while paying 40 or 50 settles it, so overpaying also counts.
    const QList<Case> cases = {{"0.02 left", 39.98, false}, {"nothing left", 40, true}, {"more than left", 50, true}};
    for (const Case& c : cases) {
        // A new store for each case, so every case starts from the same single 60 payment instead
        // of adding to the previous case's payments.
        test::TempStore fresh;
        Account wallet;
        wallet.name = QStringLiteral("Main");
        Debt d = debt("Car loan", DebtKind::IOwe, 100, {60});
        fresh->edit(DocumentChange::Accounts | DocumentChange::Debts, [&](AppData& data) {
            data.accounts = {wallet};
            data.debts = {d};
        });
        PaymentSheet sheet(*fresh, d);
        test::child<MoneyField>(sheet, "paymentAmount")->setValue(c.amount);
        // An empty note makes the transaction note fall back to "Debt payment: " followed by the
        // debt's title, as checked below.
        test::child<QLineEdit>(sheet, "paymentNote")->setText(QString());
        ASSERT_TRUE(sheet.isPrimaryEnabled()) << c.what;
        sheet.primaryButton()->click();
        const Debt& stored = fresh->data().debts.at(0);
        ASSERT_EQ(stored.payments.size(), 2) << c.what;
        EXPECT_EQ(stored.payments.last().amount, c.amount) << c.what;
        EXPECT_EQ(stored.settled, c.settled) << c.what;
        ASSERT_EQ(fresh->data().transactions.size(), 1) << c.what;
        const Transaction& t = fresh->data().transactions.at(0);
        // For a debt the user owes, the recorded transaction is an expense in "Bills" to payee
        // "Bank", tagged "debt", for the full amount paid, even when that is more than was left.
        EXPECT_EQ(t.type, TxType::Expense);
        EXPECT_EQ(t.category, QStringLiteral("Bills"));
        EXPECT_EQ(t.payee, QStringLiteral("Bank"));
        EXPECT_EQ(t.note, QStringLiteral("Debt payment: Car loan"));
        EXPECT_EQ(t.tags, QStringList({QStringLiteral("debt")}));
        EXPECT_EQ(t.accountID, wallet.id);
        EXPECT_EQ(t.amount, c.amount);
    }
}

TEST_F(DebtSheetsTest, RecordingWithoutTheToggleOrWalletAndOnAGoneDebt)
{
    Account wallet;
    wallet.name = QStringLiteral("Main");
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {wallet}; });
    addDebt(debt("Lent", DebtKind::OwedToMe, 100));
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        test::child<MoneyField>(sheet, "paymentAmount")->setValue(10);
        // With the toggle off, the payment is stored on the debt but no transaction is added.
        test::child<QCheckBox>(sheet, "recordAsTransaction")->setChecked(false);
        sheet.primaryButton()->click();
    }
    EXPECT_EQ(store->data().debts.at(0).payments.size(), 1);
    EXPECT_TRUE(store->data().transactions.isEmpty());
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        // For money owed to the user, the toggle text says money enters a wallet, and the
        // transaction below is recorded as income.
        EXPECT_EQ(test::child<QCheckBox>(sheet, "recordAsTransaction")->text(),
                  QStringLiteral("Record money entering a wallet"));
        // Choosing the placeholder at index 0 records the transaction with no wallet at all
        // instead of blocking the save.
        test::child<QComboBox>(sheet, "paymentWallet")->setCurrentIndex(0);
        emit test::child<QComboBox>(sheet, "paymentWallet")->activated(0);
        test::child<MoneyField>(sheet, "paymentAmount")->setValue(5);
        test::child<QLineEdit>(sheet, "paymentNote")->setText(QStringLiteral("Cash"));
        sheet.primaryButton()->click();
    }
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).type, TxType::Income);
    EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Other"));
    // A note typed by the user replaces the default text and is stored on both the transaction and
    // the debt payment.
    EXPECT_EQ(store->data().transactions.at(0).note, QStringLiteral("Cash"));
    EXPECT_FALSE(store->data().transactions.at(0).accountID.has_value());
    EXPECT_EQ(store->data().debts.at(0).payments.last().note, QStringLiteral("Cash"));

    // Deleted while the sheet was open: no payment and no transaction.
    PaymentSheet sheet(*store, store->data().debts.at(0));
    // All debts are cleared while the sheet is open, so the save below finds nothing to attach the
    // payment to.
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts.clear(); });
    const quint64 revision = store->revision();
    test::child<MoneyField>(sheet, "paymentAmount")->setValue(5);
    sheet.primaryButton()->click();
    EXPECT_EQ(store->revision(), revision);
    // The count is still the single transaction from before, so no orphan transaction was added
    // for the deleted debt.
    EXPECT_EQ(store->data().transactions.size(), 1);
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.error(), QStringLiteral("This debt was deleted on another device; your changes were not saved."));
}

TEST_F(DebtSheetsTest, WithoutActiveWalletsTheSectionIsAbsentAndTheTransactionHasNoWallet)
{
    addDebt(debt("Car", DebtKind::IOwe, 100));
    PaymentSheet sheet(*store, store->data().debts.at(0));
    // With no accounts at all, the whole wallet section is left out of the sheet, not just hidden.
    EXPECT_FALSE(test::hasChild<QWidget>(sheet, "walletSection"));
    test::child<MoneyField>(sheet, "paymentAmount")->setValue(5);
    sheet.primaryButton()->click();
    // A transaction is still recorded, with no wallet set.
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_FALSE(store->data().transactions.at(0).accountID.has_value());
}

// ---- history

TEST_F(DebtSheetsTest, HistoryListsNewestFirstWithSummaryAndNotes)
{
    Debt d = debt("Car", DebtKind::IOwe, 100);
    // The payments are stored out of date order (1, 10, 5 March) so that the list order below
    // shows sorting by date.
    d.payments = {payment(10, utc(2026, 3, 1)), payment(20, utc(2026, 3, 10), QStringLiteral("Cash")),
                  payment(5, utc(2026, 3, 5))};
    const QUuid id = addDebt(d);
    DebtPaymentsSheet sheet(*store, id);
    // Worked example: 10 + 20 + 5 = 35 paid, leaving 100 - 35 = 65, shown in the warm colour while
    // something is still owed.
    EXPECT_EQ(test::child<QLabel>(sheet, "historyPaid")->text(), QStringLiteral("Paid $35.00 of $100.00"));
    EXPECT_EQ(test::child<QLabel>(sheet, "historyLeft")->text(), QStringLiteral("$65.00 left"));
    EXPECT_EQ(test::child<QLabel>(sheet, "historyLeft")->palette().color(QPalette::WindowText), Theme::warm());
    const QList<QAbstractButton*> rows = test::children<QAbstractButton>(sheet, QStringLiteral("paymentRow"));
    ASSERT_EQ(rows.size(), 3);
    // Dates are formatted with the same helper the sheet uses, so the expected text does not
    // depend on the machine's locale.
    const QString march10 = CalendarPickerField::formatDate(QDate(2026, 3, 10));
    // The newest payment (10 March) comes first, and its note follows the date after " · ".
    EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("$20.00, ") + march10 + QStringLiteral(" \u00B7 Cash"));
    EXPECT_TRUE(rows.at(1)->accessibleName().startsWith(QStringLiteral("$5.00, ")));
    EXPECT_EQ(rows.at(2)->accessibleName(),
              QStringLiteral("$10.00, ") + CalendarPickerField::formatDate(QDate(2026, 3, 1)));
    EXPECT_TRUE(test::child<EmptyHint>(sheet, "historyEmpty")->isHidden());

    // Paid in full: nothing left, in the positive colour.
    store->edit(DocumentChange::Debts,
                [&](AppData& data) { data.debts[0].payments.append(payment(85, utc(2026, 4, 1))); });
    test::settle();
    EXPECT_EQ(test::child<QLabel>(sheet, "historyPaid")->text(), QStringLiteral("Paid $120.00 of $100.00"));
    // Overpaying shows "$0.00 left" rather than a negative amount, and the label switches to the
    // positive colour.
    EXPECT_EQ(test::child<QLabel>(sheet, "historyLeft")->text(), QStringLiteral("$0.00 left"));
    EXPECT_EQ(test::child<QLabel>(sheet, "historyLeft")->palette().color(QPalette::WindowText), Theme::positive());
    EXPECT_EQ(test::children<QAbstractButton>(sheet, QStringLiteral("paymentRow")).size(), 4);
}

TEST_F(DebtSheetsTest, HistoryWithoutPaymentsOrDebt)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100));
    DebtPaymentsSheet sheet(*store, id);
    EXPECT_FALSE(test::child<EmptyHint>(sheet, "historyEmpty")->isHidden());
    EXPECT_EQ(test::child<EmptyHint>(sheet, "historyEmpty")->text(), QStringLiteral("No payments recorded yet."));
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts.clear(); });
    // Once the debt is gone, neither the empty hint nor the summary is shown.
    EXPECT_TRUE(test::child<EmptyHint>(sheet, "historyEmpty")->isHidden());
    // The label counts as not shown if it is hidden itself or if one of its parents in the sheet
    // is hidden.
    EXPECT_TRUE(test::child<QLabel>(sheet, "historyPaid")->isHidden() ||
                !test::child<QLabel>(sheet, "historyPaid")->isVisibleTo(&sheet));
}

TEST_F(DebtSheetsTest, ContextDeleteKeepsSettledWhileTheEditSheetsDeleteReopens)
{
    // A debt paid in full with one payment of 100 and marked settled.
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {100}, true));
    DebtPaymentsSheet sheet(*store, id);
    // The menu for row 0 offers exactly Edit and Delete, in that order.
    QMenu* menu = sheet.rowMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Edit"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Delete"));
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(store->data().debts.at(0).payments.isEmpty());
    // Deleting from the row menu removes the payment but keeps the debt settled, even though
    // 100.00 is now shown as left.
    EXPECT_TRUE(store->data().debts.at(0).settled);
    EXPECT_EQ(test::child<QLabel>(sheet, "historyLeft")->text(), QStringLiteral("$100.00 left"));

    // The payments are replaced with a single 100 payment, so the editor below opens on a payment
    // that is known to be stored.
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts[0].payments = {test::payment(100)}; });
    DebtPaymentEditSheet* editor = sheet.openEditor(store->data().debts.at(0).payments.at(0));
    ASSERT_NE(editor, nullptr);
    test::child<QPushButton>(editor, "deletePayment")->click();
    EXPECT_TRUE(store->data().debts.at(0).payments.isEmpty());
    // Deleting from the edit sheet, unlike the row menu, reopens the debt.
    EXPECT_FALSE(store->data().debts.at(0).settled);
}

TEST_F(DebtSheetsTest, EditSheetSavesAmountAndDateReopensAndRefusesZero)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {100}, true));
    const DebtPayment original = store->data().debts.at(0).payments.at(0);
    {
        DebtPaymentEditSheet sheet(*store, id, original);
        test::child<MoneyField>(sheet, "editPaymentAmount")->setValue(0);
        // A zero amount disables saving in the edit sheet.
        EXPECT_FALSE(sheet.isPrimaryEnabled());
        sheet.cancelButton()->click();
    }
    // Cancelling after typing zero leaves the stored payment exactly as it was.
    EXPECT_EQ(store->data().debts.at(0).payments.at(0), original);
    DebtPaymentEditSheet sheet(*store, id, original);
    test::child<MoneyField>(sheet, "editPaymentAmount")->setValue(50);
    test::child<CalendarPickerField>(sheet, "editPaymentDate")->setDate(utc(2026, 5, 1));
    EXPECT_TRUE(sheet.isPrimaryEnabled());
    sheet.primaryButton()->click();
    const DebtPayment& saved = store->data().debts.at(0).payments.at(0);
    EXPECT_EQ(saved.amount, 50);
    EXPECT_EQ(saved.date, utc(2026, 5, 1));
    // The payment keeps its id, so the edit replaced it in place rather than adding a new payment.
    EXPECT_EQ(saved.id, original.id);
    // Lowering the only payment to 50 leaves 50 unpaid on a principal of 100, so the debt is
    // reopened; editing a payment adds no transaction.
    EXPECT_FALSE(store->data().debts.at(0).settled);
    EXPECT_TRUE(store->data().transactions.isEmpty());
}

// ---- number fields

TEST_F(DebtSheetsTest, EveryNumberFieldRefusesNonFiniteText)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {10}));
    DebtEditorSheet editor(*store, store->data().debts.at(0), false);
    PaymentSheet pay(*store, store->data().debts.at(0));
    DebtPaymentEditSheet edit(*store, id, store->data().debts.at(0).payments.at(0));
    // Covers all four money fields across the three sheets: principal, instalment, new payment and
    // edited payment.
    const QList<MoneyField*> fields = {
        test::child<MoneyField>(editor, "debtPrincipal"), test::child<MoneyField>(editor, "installmentAmount"),
        test::child<MoneyField>(pay, "paymentAmount"), test::child<MoneyField>(edit, "editPaymentAmount")};
    for (MoneyField* field : fields) {
        // The loop variable is a copy on purpose, because QValidator::validate takes the text and
        // the cursor position by non-const reference.
        for (QString text :
             {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e999"), QStringLiteral("-inf")}) {
            // The cursor is placed at the end of the text, as if the whole string had just been
            // typed.
            int pos = int(text.size());
            EXPECT_EQ(field->validate(text, pos), QValidator::Invalid)
                << field->objectName().toStdString() << " " << text.toStdString();
        }
    }
}

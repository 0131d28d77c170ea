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

class DebtSheetsTest : public ::testing::Test
{
protected:
    DebtSheetsTest()
    {
        store->edit([](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); });
    }

    QUuid addDebt(const Debt& d)
    {
        store->edit([&](AppData& data) { data.debts.append(d); });
        return d.id;
    }

    ScopedClock clock{utc(2026, 6, 10, 15)};
    test::TempStore store;
};

// ---- editor

TEST_F(DebtSheetsTest, NewDebtDefaultsAndTheSaveRule)
{
    DebtEditorSheet sheet(*store, debts::newDebt(store->data()), true);
    EXPECT_EQ(sheet.heading(), QStringLiteral("Add Debt"));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(sheet.typeControl()->currentIndex(), 0);
    EXPECT_EQ(sheet.currencyPicker()->code(), QStringLiteral("EUR"));
    EXPECT_FALSE(sheet.dueToggle()->isChecked());
    EXPECT_TRUE(sheet.dueField()->isHidden());
    EXPECT_EQ(sheet.proposedDue(), dates::addMonths(utc(2026, 6, 10, 15), 6));
    EXPECT_FALSE(sheet.planToggle()->isChecked());
    EXPECT_EQ(sheet.frequencyPicker()->currentText(), QStringLiteral("Monthly"));
    EXPECT_FALSE(sheet.isPrimaryEnabled());

    sheet.counterpartyField()->lineEdit()->setText(QStringLiteral(" \t "));
    sheet.principalField()->setValue(100);
    EXPECT_FALSE(sheet.isPrimaryEnabled()) << "spaces and tabs only";
    sheet.counterpartyField()->lineEdit()->setText(QStringLiteral(" Oru "));
    EXPECT_TRUE(sheet.isPrimaryEnabled());
    sheet.principalField()->setValue(0);
    EXPECT_FALSE(sheet.isPrimaryEnabled());
    sheet.principalField()->setValue(100);

    sheet.dueToggle()->setChecked(true);
    EXPECT_FALSE(sheet.dueField()->isHidden());
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().debts.size(), 1);
    const Debt& saved = store->data().debts.last();
    EXPECT_EQ(saved.counterparty, QStringLiteral(" Oru "));
    EXPECT_EQ(saved.dueDate, dates::addMonths(utc(2026, 6, 10, 15), 6));
    EXPECT_EQ(saved.currency, QStringLiteral("EUR"));
}

TEST_F(DebtSheetsTest, TypeSwitchesTheCounterpartyLabelWithoutClearingIt)
{
    DebtEditorSheet sheet(*store, debts::newDebt(store->data()), true);
    sheet.counterpartyField()->lineEdit()->setText(QStringLiteral("Mara"));
    EXPECT_EQ(sheet.counterpartyField()->label(), QStringLiteral("Lender / who I owe"));
    sheet.typeControl()->segment(1)->click();
    EXPECT_EQ(sheet.counterpartyField()->label(), QStringLiteral("Borrower / who owes me"));
    EXPECT_EQ(sheet.counterpartyField()->text(), QStringLiteral("Mara"));
    EXPECT_EQ(sheet.workingCopy().kind, DebtKind::OwedToMe);
}

TEST_F(DebtSheetsTest, HirePurchaseCaptionFollowsThePlan)
{
    Debt d = debt("Car", DebtKind::IOwe, 1000);
    d.currency = QStringLiteral("USD");
    DebtEditorSheet sheet(*store, d, false);
    EXPECT_EQ(sheet.planCaptionText(), QString());
    sheet.planToggle()->setChecked(true);
    EXPECT_FALSE(sheet.installmentField()->isHidden());
    EXPECT_EQ(sheet.planCaptionText(), QString()) << "hidden while the amount is 0";
    sheet.installmentField()->setValue(300);
    EXPECT_EQ(sheet.planCaptionText(), QStringLiteral("\u2248 4 monthly payments to clear $1,000.00."));
    sheet.frequencyPicker()->setCurrentIndex(0);
    emit sheet.frequencyPicker()->activated(0);
    EXPECT_EQ(sheet.planCaptionText(), QStringLiteral("\u2248 4 weekly payments to clear $1,000.00."));
    sheet.planToggle()->setChecked(false);
    EXPECT_EQ(sheet.planCaptionText(), QString());
    EXPECT_EQ(sheet.workingCopy().installmentAmount, 300) << "switching the plan off keeps its amount";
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
        EXPECT_TRUE(sheet.dueToggle()->isChecked());
        EXPECT_EQ(sheet.dueField()->date(), utc(2026, 9, 1));
        sheet.titleField()->setText(QStringLiteral("Renamed"));
        sheet.dueToggle()->setChecked(false);
        sheet.primaryButton()->click();
    }
    EXPECT_EQ(store->data().debts.at(0).title, QStringLiteral("Renamed"));
    EXPECT_FALSE(store->data().debts.at(0).dueDate.has_value());
    EXPECT_EQ(store->data().debts.size(), 2);

    const Debt copy = store->data().debts.at(1);
    DebtEditorSheet sheet(*store, copy, false);
    store->edit([](AppData& d) { d.debts.removeLast(); });
    const quint64 revision = store->revision();
    sheet.titleField()->setText(QStringLiteral("Back from the dead"));
    sheet.primaryButton()->click();
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << "the sheet still closes";
}

TEST_F(DebtSheetsTest, CancelAndEscapeWriteNothing)
{
    addDebt(debt("Keep", DebtKind::IOwe, 10));
    const quint64 revision = store->revision();
    {
        DebtEditorSheet sheet(*store, store->data().debts.at(0), false);
        sheet.titleField()->setText(QStringLiteral("Changed"));
        sheet.cancelButton()->click();
    }
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        sheet.amountField()->setValue(5);
        sheet.reject();
    }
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
    store->edit([&](AppData& d) { d.accounts = {archived, main}; });
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {60}));
    PaymentSheet sheet(*store, store->data().debts.at(0));
    EXPECT_EQ(sheet.remainingValue()->text(), QStringLiteral("$40.00"));
    EXPECT_EQ(sheet.amount(), 0);
    EXPECT_FALSE(sheet.isPrimaryEnabled());
    EXPECT_EQ(sheet.dateField()->date(), utc(2026, 6, 10, 15));
    EXPECT_TRUE(sheet.transactionToggle()->isChecked());
    EXPECT_EQ(sheet.transactionToggle()->text(), QStringLiteral("Record money leaving a wallet"));
    EXPECT_EQ(sheet.accountID(), main.id);
    EXPECT_EQ(sheet.walletPicker()->itemText(0), QStringLiteral("Select wallet\u2026"));
    EXPECT_EQ(sheet.walletPicker()->currentText(), QStringLiteral("Main \u00B7 $50.00"));
    EXPECT_EQ(sheet.walletFooter()->text(),
              QStringLiteral("Adds an expense from the selected wallet so your balance reflects the repayment."));
    sheet.transactionToggle()->setChecked(false);
    EXPECT_TRUE(sheet.walletPicker()->isHidden());
    EXPECT_TRUE(sheet.walletFooter()->isHidden());
    (void)id;
}

TEST_F(DebtSheetsTest, RecordingSettlesAtTheThresholdAndAddsTheTaggedTransaction)
{
    struct Case
    {
        const char* what;
        double amount;
        bool settled;
    };
    const QList<Case> cases = {{"0.02 left", 39.98, false}, {"nothing left", 40, true}, {"more than left", 50, true}};
    for (const Case& c : cases) {
        test::TempStore fresh;
        Account wallet;
        wallet.name = QStringLiteral("Main");
        Debt d = debt("Car loan", DebtKind::IOwe, 100, {60});
        fresh->edit([&](AppData& data) {
            data.accounts = {wallet};
            data.debts = {d};
        });
        PaymentSheet sheet(*fresh, d);
        sheet.amountField()->setValue(c.amount);
        sheet.noteField()->setText(QString());
        ASSERT_TRUE(sheet.isPrimaryEnabled()) << c.what;
        sheet.primaryButton()->click();
        const Debt& stored = fresh->data().debts.at(0);
        ASSERT_EQ(stored.payments.size(), 2) << c.what;
        EXPECT_EQ(stored.payments.last().amount, c.amount) << c.what;
        EXPECT_EQ(stored.settled, c.settled) << c.what;
        ASSERT_EQ(fresh->data().transactions.size(), 1) << c.what;
        const Transaction& t = fresh->data().transactions.at(0);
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
    store->edit([&](AppData& d) { d.accounts = {wallet}; });
    addDebt(debt("Lent", DebtKind::OwedToMe, 100));
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        sheet.amountField()->setValue(10);
        sheet.transactionToggle()->setChecked(false);
        sheet.primaryButton()->click();
    }
    EXPECT_EQ(store->data().debts.at(0).payments.size(), 1);
    EXPECT_TRUE(store->data().transactions.isEmpty());
    {
        PaymentSheet sheet(*store, store->data().debts.at(0));
        EXPECT_EQ(sheet.transactionToggle()->text(), QStringLiteral("Record money entering a wallet"));
        sheet.walletPicker()->setCurrentIndex(0);
        emit sheet.walletPicker()->activated(0);
        sheet.amountField()->setValue(5);
        sheet.noteField()->setText(QStringLiteral("Cash"));
        sheet.primaryButton()->click();
    }
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).type, TxType::Income);
    EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Other"));
    EXPECT_EQ(store->data().transactions.at(0).note, QStringLiteral("Cash"));
    EXPECT_FALSE(store->data().transactions.at(0).accountID.has_value());
    EXPECT_EQ(store->data().debts.at(0).payments.last().note, QStringLiteral("Cash"));

    // Deleted while the sheet was open: no payment and no transaction.
    PaymentSheet sheet(*store, store->data().debts.at(0));
    store->edit([](AppData& d) { d.debts.clear(); });
    const quint64 revision = store->revision();
    sheet.amountField()->setValue(5);
    sheet.primaryButton()->click();
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data().transactions.size(), 1);
}

TEST_F(DebtSheetsTest, WithoutActiveWalletsTheSectionIsAbsentAndTheTransactionHasNoWallet)
{
    addDebt(debt("Car", DebtKind::IOwe, 100));
    PaymentSheet sheet(*store, store->data().debts.at(0));
    EXPECT_EQ(sheet.walletSection(), nullptr);
    sheet.amountField()->setValue(5);
    sheet.primaryButton()->click();
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_FALSE(store->data().transactions.at(0).accountID.has_value());
}

// ---- history

TEST_F(DebtSheetsTest, HistoryListsNewestFirstWithSummaryAndNotes)
{
    Debt d = debt("Car", DebtKind::IOwe, 100);
    d.payments = {payment(10, utc(2026, 3, 1)), payment(20, utc(2026, 3, 10), QStringLiteral("Cash")),
                  payment(5, utc(2026, 3, 5))};
    const QUuid id = addDebt(d);
    DebtPaymentsSheet sheet(*store, id);
    EXPECT_EQ(sheet.paidLabel()->text(), QStringLiteral("Paid $35.00 of $100.00"));
    EXPECT_EQ(sheet.leftLabel()->text(), QStringLiteral("$65.00 left"));
    EXPECT_EQ(sheet.leftLabel()->palette().color(QPalette::WindowText), Theme::warm());
    ASSERT_EQ(sheet.rows().size(), 3);
    const QString march10 = CalendarPickerField::formatDate(QDate(2026, 3, 10));
    EXPECT_EQ(sheet.rows().at(0)->accessibleName(),
              QStringLiteral("$20.00, ") + march10 + QStringLiteral(" \u00B7 Cash"));
    EXPECT_TRUE(sheet.rows().at(1)->accessibleName().startsWith(QStringLiteral("$5.00, ")));
    EXPECT_EQ(sheet.rows().at(2)->accessibleName(),
              QStringLiteral("$10.00, ") + CalendarPickerField::formatDate(QDate(2026, 3, 1)));
    EXPECT_TRUE(sheet.emptyHint()->isHidden());

    // Paid in full: nothing left, in the positive colour.
    store->edit([&](AppData& data) { data.debts[0].payments.append(payment(85, utc(2026, 4, 1))); });
    test::settle();
    EXPECT_EQ(sheet.paidLabel()->text(), QStringLiteral("Paid $120.00 of $100.00"));
    EXPECT_EQ(sheet.leftLabel()->text(), QStringLiteral("$0.00 left"));
    EXPECT_EQ(sheet.leftLabel()->palette().color(QPalette::WindowText), Theme::positive());
    EXPECT_EQ(sheet.rows().size(), 4);
}

TEST_F(DebtSheetsTest, HistoryWithoutPaymentsOrDebt)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100));
    DebtPaymentsSheet sheet(*store, id);
    EXPECT_FALSE(sheet.emptyHint()->isHidden());
    EXPECT_EQ(sheet.emptyHint()->text(), QStringLiteral("No payments recorded yet."));
    store->edit([](AppData& d) { d.debts.clear(); });
    EXPECT_TRUE(sheet.emptyHint()->isHidden());
    EXPECT_TRUE(sheet.paidLabel()->isHidden() || !sheet.paidLabel()->isVisibleTo(&sheet));
}

TEST_F(DebtSheetsTest, ContextDeleteKeepsSettledWhileTheEditSheetsDeleteReopens)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {100}, true));
    DebtPaymentsSheet sheet(*store, id);
    QMenu* menu = sheet.rowMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Edit"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Delete"));
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(store->data().debts.at(0).payments.isEmpty());
    EXPECT_TRUE(store->data().debts.at(0).settled);
    EXPECT_EQ(sheet.leftLabel()->text(), QStringLiteral("$100.00 left"));

    store->edit([](AppData& d) { d.debts[0].payments = {test::payment(100)}; });
    DebtPaymentEditSheet* editor = sheet.openEditor(store->data().debts.at(0).payments.at(0));
    ASSERT_NE(editor, nullptr);
    editor->deleteButton()->click();
    EXPECT_TRUE(store->data().debts.at(0).payments.isEmpty());
    EXPECT_FALSE(store->data().debts.at(0).settled);
}

TEST_F(DebtSheetsTest, EditSheetSavesAmountAndDateReopensAndRefusesZero)
{
    const QUuid id = addDebt(debt("Car", DebtKind::IOwe, 100, {100}, true));
    const DebtPayment original = store->data().debts.at(0).payments.at(0);
    {
        DebtPaymentEditSheet sheet(*store, id, original);
        sheet.amountField()->setValue(0);
        EXPECT_FALSE(sheet.isPrimaryEnabled());
        sheet.cancelButton()->click();
    }
    EXPECT_EQ(store->data().debts.at(0).payments.at(0), original);
    DebtPaymentEditSheet sheet(*store, id, original);
    sheet.amountField()->setValue(50);
    sheet.dateField()->setDate(utc(2026, 5, 1));
    EXPECT_TRUE(sheet.isPrimaryEnabled());
    sheet.primaryButton()->click();
    const DebtPayment& saved = store->data().debts.at(0).payments.at(0);
    EXPECT_EQ(saved.amount, 50);
    EXPECT_EQ(saved.date, utc(2026, 5, 1));
    EXPECT_EQ(saved.id, original.id);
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
    const QList<MoneyField*> fields = {editor.principalField(), editor.installmentField(), pay.amountField(),
                                       edit.amountField()};
    for (MoneyField* field : fields) {
        for (QString text :
             {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e999"), QStringLiteral("-inf")}) {
            int pos = int(text.size());
            EXPECT_EQ(field->validate(text, pos), QValidator::Invalid)
                << field->objectName().toStdString() << " " << text.toStdString();
        }
    }
}

/*
 * Edits or deletes one payment of one debt. The amount and date fields write straight into the
 * sheet's copy of the payment. The Save button is enabled only while that amount passes
 * debts::isRecordable. Save runs debts::savePayment and Delete runs debts::removePayment, each
 * through writeRecord on the Debts change, finding the debt by its id. Both then hand the result
 * to closeWhenWritten together with debts::goneRecordNoun.
 */
#include "gui/debts/DebtPaymentEditSheet.h"

#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/Theme.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

constexpr int kDebtPaymentEditSheetWidth = 380;
constexpr int kDebtPaymentEditSheetHeight = 300;

} // namespace

DebtPaymentEditSheet::DebtPaymentEditSheet(AppStore& store, const QUuid& debtId, DebtPayment payment, QWidget* parent)
    : SheetDialog(QStringLiteral("Edit Payment"), QStringLiteral("Save"), parent)
    , m_store(store)
    , m_debtId(debtId)
    , m_payment(std::move(payment))
{
    setObjectName(QStringLiteral("paymentEditSheet"));
    setFixedWidth(kDebtPaymentEditSheetWidth);
    resize(kDebtPaymentEditSheetWidth, kDebtPaymentEditSheetHeight);
    primaryButton()->setObjectName(QStringLiteral("savePayment"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_amount = new MoneyField(body());
    m_amount->setObjectName(QStringLiteral("editPaymentAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    m_amount->setValue(m_payment.amount);
    QLabel* amountLabel = Labels::body(QStringLiteral("Amount"), body());
    amountLabel->setBuddy(m_amount);
    form->addRow(amountLabel, m_amount);
    m_date = new CalendarPickerField(QStringLiteral("Date"), m_payment.date, body());
    m_date->setObjectName(QStringLiteral("editPaymentDate"));
    form->addRow(m_date);
    bodyLayout()->addLayout(form);
    bodyLayout()->addStretch(1);

    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deletePayment"));
    // Delete is not an auto-default button, so pressing Enter while it has focus does not pick it.
    m_delete->setAutoDefault(false);
    Theme::setTextColor(m_delete, Theme::red());
    addFooterWidget(m_delete, FooterSide::BeforeCancel);

    // Each amount change updates the copy and re-tests it, so the Save button follows the amount
    // as it is typed.
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_payment.amount = value;
        setPrimaryEnabled(debts::isRecordable(m_payment.amount));
    });
    connect(m_date, &CalendarPickerField::dateChanged, this, [this](const QDateTime& date) { m_payment.date = date; });
    connect(primaryButton(), &QPushButton::clicked, this, &DebtPaymentEditSheet::save);
    connect(m_delete, &QPushButton::clicked, this, &DebtPaymentEditSheet::deletePayment);
    // The field's value was set before this connection existed, so the first enabled state is set
    // here by hand.
    setPrimaryEnabled(debts::isRecordable(m_payment.amount));
}

void DebtPaymentEditSheet::save()
{
    // save() is a public slot, so it repeats the test the button's state relies on.
    if (!debts::isRecordable(m_payment.amount))
        return;
    const DebtPayment edited = m_payment;
    const QUuid id = m_debtId;
    // The callback gets the store's data and returns what savePayment returns. writeRecord turns
    // that into a RecordWrite.
    const RecordWrite written =
        writeRecord(m_store, DocumentChange::Debts, [&](AppData& d) { return debts::savePayment(d, id, edited); });
    // The noun is looked up from the store as it stands after the write.
    closeWhenWritten(*this, written, debts::goneRecordNoun(m_store.data(), m_debtId));
}

void DebtPaymentEditSheet::deletePayment()
{
    const QUuid id = m_debtId;
    const QUuid paymentId = m_payment.id;
    // Only the debt's id and the payment's id are needed. An amount that would not pass
    // isRecordable does not stop a delete.
    const RecordWrite written =
        writeRecord(m_store, DocumentChange::Debts, [&](AppData& d) { return debts::removePayment(d, id, paymentId); });
    closeWhenWritten(*this, written, debts::goneRecordNoun(m_store.data(), m_debtId));
}

} // namespace kv

/*
 * Builds and submits the Record Payment form for a copy of one debt. The form has rows for the
 * remaining amount, payment amount, date and note. When at least one wallet is not archived, a
 * switch and wallet picker follow for the matching ledger transaction. connectEdits copies each
 * control's edits into members as they happen. refresh ties the picker's visibility to the switch
 * and enables Record only for a recordable amount. record writes the payment through writeRecord,
 * adds the transaction only when that write succeeded and the switch is on, and leaves closing or
 * the error message to closeWhenWritten.
 */
#include "gui/debts/PaymentSheet.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Balances.h"
#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Only the width is fixed; the height is an initial size through resize, so the sheet can still
// grow taller.
constexpr int kPaymentSheetWidth = 440;
constexpr int kPaymentSheetHeight = 460;

// The buddy ties the label to its field, so activating the label moves focus there. The Remaining
// row passes nullptr because it has no field.
QLabel* paymentFieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    QLabel* label = Labels::body(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// For an account named "Cash" with a balance of 120 this gives "Cash · " followed by
// money::format(120, …) in that account's currency symbol.
QString PaymentSheet::walletEntryText(const Account& account, double balance)
{
    return account.name + QStringLiteral(" \u00B7 ") + money::format(balance, Currencies::symbol(account.currency));
}

// Without a figures cache the picker's balances are worked out from the document.
PaymentSheet::PaymentSheet(AppStore& store, Debt debt, QWidget* parent)
    : PaymentSheet(store, std::move(debt), nullptr, parent)
{
}

PaymentSheet::PaymentSheet(AppStore& store, Debt debt, LedgerFigures* figures, QWidget* parent)
    : SheetDialog(QStringLiteral("Record Payment"), QStringLiteral("Record"), parent)
    , m_store(store)
    , m_figures(figures)
    , m_debt(std::move(debt))
    , m_date(Clock::now())
{
    setObjectName(QStringLiteral("paymentSheet"));
    setFixedWidth(kPaymentSheetWidth);
    resize(kPaymentSheetWidth, kPaymentSheetHeight);
    primaryButton()->setObjectName(QStringLiteral("recordPaymentButton"));

    QWidget* host = body();
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(Theme::spacing(Theme::Spacing::S));
    // The form comes first, the wallet section goes below it, and the stretch pushes both to the
    // top.
    addRemainingRow(form, host);
    addPaymentRows(form, host);
    bodyLayout()->addLayout(form);
    addWalletSection(bodyLayout(), host);
    bodyLayout()->addStretch(1);

    // Must follow the add* calls, since it connects their widgets and checks m_walletSection.
    // refresh then sets the first state: the amount starts at 0, which the Record button's state
    // depends on.
    connectEdits();
    connect(primaryButton(), &QPushButton::clicked, this, &PaymentSheet::record);
    refresh();
}

void PaymentSheet::addRemainingRow(QFormLayout* form, QWidget* host)
{
    // Taken from the sheet's copy when it opens and never updated afterwards.
    m_remaining = Labels::body(debts::money(m_debt, m_debt.remaining()), host);
    m_remaining->setObjectName(QStringLiteral("remainingValue"));
    m_remaining->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* remainingLabel = paymentFieldLabel(QStringLiteral("Remaining"), nullptr, host);
    m_remaining->setAccessibleName(QStringLiteral("Remaining ") + m_remaining->text());
    form->addRow(remainingLabel, m_remaining);
}

void PaymentSheet::addPaymentRows(QFormLayout* form, QWidget* host)
{
    m_amountField = new MoneyField(host);
    m_amountField->setObjectName(QStringLiteral("paymentAmount"));
    m_amountField->setAccessibleName(QStringLiteral("Payment amount"));
    form->addRow(paymentFieldLabel(QStringLiteral("Payment amount"), m_amountField, host), m_amountField);

    // The picker field carries its own "Date" label, so it takes a whole form row.
    m_dateField = new CalendarPickerField(QStringLiteral("Date"), m_date, host);
    m_dateField->setObjectName(QStringLiteral("paymentDate"));
    form->addRow(m_dateField);

    m_note = TextFields::line(QString(), host);
    m_note->setObjectName(QStringLiteral("paymentNote"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    form->addRow(paymentFieldLabel(QStringLiteral("Note"), m_note, host), m_note);
}

void PaymentSheet::addWalletSection(QBoxLayout* column, QWidget* host)
{
    // The first wallet that is not archived, whatever was chosen before.
    const QList<Account> wallets = Balances::activeAccounts(m_store.data());
    // With no active wallet the section is never built. m_walletSection stays null, m_accountID
    // stays empty, and connectEdits and refresh skip the wallet parts.
    if (wallets.isEmpty())
        return;
    const bool owe = m_debt.kind == DebtKind::IOwe;
    // The default choice, set to agree with the picker's preselected entry 1.
    m_accountID = wallets.first().id;
    m_walletSection = new QWidget(host);
    m_walletSection->setObjectName(QStringLiteral("walletSection"));
    auto* section = new QVBoxLayout(m_walletSection);
    section->setContentsMargins(0, Theme::spacing(Theme::Spacing::S), 0, 0);
    m_toggle = new QCheckBox(owe ? QStringLiteral("Record money leaving a wallet")
                                 : QStringLiteral("Record money entering a wallet"),
                             m_walletSection);
    m_toggle->setObjectName(QStringLiteral("recordAsTransaction"));
    // Checked from the start, matching m_recordAsTransaction's default of true.
    m_toggle->setChecked(true);
    section->addWidget(m_toggle);
    section->addLayout(walletPickerRow(owe));

    m_footer = Labels::caption(owe ? QStringLiteral("Adds an expense from the selected wallet so your balance "
                                                    "reflects the repayment.")
                                   : QStringLiteral("Adds income into the selected wallet so your balance reflects "
                                                    "the money received."),
                               m_walletSection);
    m_footer->setObjectName(QStringLiteral("walletFooter"));
    m_footer->setWordWrap(true);
    section->addWidget(m_footer);
    column->addWidget(m_walletSection);
}

QHBoxLayout* PaymentSheet::walletPickerRow(bool owe)
{
    auto* pickerRow = new QHBoxLayout;
    // A long wallet name ends in "…" in the closed picker rather than widening the sheet.
    m_wallet = new ElidingComboBox(m_walletSection);
    m_wallet->setObjectName(QStringLiteral("paymentWallet"));
    m_pickerLabel =
        paymentFieldLabel(owe ? QStringLiteral("Pay from") : QStringLiteral("Receive into"), m_wallet, m_walletSection);
    // Placeholder at entry 0, so picker entry n corresponds to m_walletIds[n - 1].
    m_wallet->addItem(QStringLiteral("Select wallet\u2026"));
    // Every wallet's balance as of the far future: kept by the figures cache, or one pass over the
    // ledger.
    const QList<double> balances = m_figures ? m_figures->currentBalances() : Balances::currentBalances(m_store.data());
    const QList<Account>& stored = m_store.data().accounts;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const Account& a = stored.at(i);
        if (a.archived)
            continue;
        // balances is indexed by position among all stored accounts, archived ones included, so i
        // is the right index even though archived entries are skipped. value gives 0 past the end.
        m_wallet->addItem(walletEntryText(a, balances.value(i)));
        m_walletIds.append(a.id);
    }
    // Preselects the first wallet rather than the placeholder.
    m_wallet->setCurrentIndex(1);
    m_wallet->setAccessibleDescription(m_pickerLabel->text());
    tooltips::set(m_wallet, m_pickerLabel->text());
    pickerRow->addWidget(m_pickerLabel);
    pickerRow->addWidget(m_wallet, 1);
    return pickerRow;
}

void PaymentSheet::connectEdits()
{
    // An amount change can enable or disable Record, so it triggers refresh.
    connect(m_amountField, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_amount = value;
        refresh();
    });
    // The date has no bearing on what the form shows, so no refresh is needed.
    connect(m_dateField, &CalendarPickerField::dateChanged, this, [this](const QDateTime& date) { m_date = date; });
    if (!m_walletSection)
        return;
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) {
        m_recordAsTransaction = on;
        refresh();
    });
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        // activated fires only on the user's choice. Entry 2 gives m_walletIds[1], and the
        // placeholder gives no account.
        m_accountID = index >= 1 ? std::optional<QUuid>(m_walletIds.value(index - 1)) : std::nullopt;
    });
}

void PaymentSheet::refresh()
{
    if (m_walletSection) {
        // Switching the transaction off hides the picker, its label and the footer together.
        m_pickerLabel->setVisible(m_recordAsTransaction);
        m_wallet->setVisible(m_recordAsTransaction);
        m_footer->setVisible(m_recordAsTransaction);
    }
    setPrimaryEnabled(debts::isRecordable(m_amount));
}

void PaymentSheet::record()
{
    // Checked again because record is a public slot and may be called with the button disabled.
    if (!debts::isRecordable(m_amount))
        return;
    // A snapshot of the form: the note is read from the line edit here, everything else from the
    // members.
    const debts::PaymentEntry entry{m_amount, m_date, m_note->text(), m_accountID, m_recordAsTransaction};
    const DebtPayment payment = debts::paymentRecord(entry);
    const QUuid id = m_debt.id;
    // The debt may have been deleted while the sheet was open: then neither the payment nor its
    // ledger transaction is written.
    const RecordWrite written =
        writeRecord(m_store, DocumentChange::Debts, [&](AppData& d) { return debts::recordPayment(d, id, payment); });
    // The transaction is added only after the payment itself was written. It is built from the
    // sheet's copy of the debt and the same entry.
    if (written == RecordWrite::Written && entry.recordAsTransaction)
        m_store.add(debts::paymentTransaction(m_debt, entry));
    // Closes on a successful write; otherwise it handles the result with the noun "debt".
    closeWhenWritten(*this, written, QStringLiteral("debt"));
}

} // namespace kv

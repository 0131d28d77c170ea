/*
 * Edits a copy of one wallet in a form sheet and writes it to the store on Add or Save. Every
 * field writes straight into m_account as it changes, so save only has to hand that copy, along
 * with m_isNew, to saveRecord. setType is the one place that applies a type: it updates the
 * picker, the balance caption, the credit limit row and the logo. The constructor calls it last
 * because it needs every row already in the form. An existing wallet also gets an Archive button,
 * which writes the archive through writeRecord.
 */
#include "gui/wallets/WalletEditorSheet.h"

#include "core/finance/WalletFigures.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {
namespace {

constexpr int kEditorLogoSize = 28;

QString balanceTitle(AccountType type)
{
    // Liability types are titled as an amount owed; every other type as a current or opening
    // balance.
    return isLiability(type) ? QStringLiteral("Current balance owed") : QStringLiteral("Current / opening balance");
}

} // namespace

WalletEditorSheet::WalletEditorSheet(AppStore& store, const Account& account, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Wallet") : QStringLiteral("Edit Wallet"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_account(account)
    , m_isNew(isNew)
    , m_form(new QFormLayout)
    , m_name(TextFields::line(QString(), body()))
    , m_type(new QComboBox(body()))
    , m_currency(new CurrencyPicker(QString(), account.currency, body()))
    , m_balanceLabel(new QLabel(body()))
    , m_balance(new MoneyField(body()))
    , m_limitLabel(new QLabel(QStringLiteral("Credit limit"), body()))
    , m_limit(new MoneyField(body()))
    , m_netWorth(new QCheckBox(QStringLiteral("Include in net worth"), body()))
    , m_note(TextFields::line(QString(), body()))
    , m_logoSlot(new QWidget(body()))
    , m_logoButton(new QPushButton(QStringLiteral("Set logo\u2026"), body()))
{
    setObjectName(QStringLiteral("walletEditor"));
    setFixedSize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("walletSave"));

    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // The three row builders run in this order, which is the order of the rows in the form.
    addNameRows();
    addMoneyRows();
    addLogoRow();
    // m_form was created without a parent; adding it here gives it to the body layout.
    bodyLayout()->addLayout(m_form);
    bodyLayout()->addStretch(1);
    // A wallet not yet stored has nothing to archive, so only the Edit sheet gets the button.
    if (!isNew)
        addArchiveButton();

    // Connected after every field holds the wallet's values, so filling the form neither writes
    // back into m_account nor calls refresh.
    connectEdits();
    connect(primaryButton(), &QPushButton::clicked, this, &WalletEditorSheet::save);
    // Last, because it hides the limit row in m_form and places the logo in m_logoSlot's layout,
    // both built above. It also makes the first refresh, which sets the primary button's state.
    setType(account.type);
}

void WalletEditorSheet::addNameRows()
{
    const QString namePrompt = QStringLiteral("Name (e.g. Chase Checking, MTN MoMo)");
    m_name->setObjectName(QStringLiteral("walletNameField"));
    m_name->setPlaceholderText(namePrompt);
    // The name row has no caption, so the placeholder also serves as the accessible name.
    m_name->setAccessibleName(namePrompt);
    m_name->setText(m_account.name);
    m_form->addRow(m_name);

    m_type->setObjectName(QStringLiteral("walletTypeField"));
    m_type->setAccessibleDescription(QStringLiteral("Type"));
    for (const AccountType type : allAccountTypes())
        m_type->addItem(icons::icon(WalletFigures::typeSymbol(type)), toString(type), int(type));
    m_type->setCurrentIndex(m_type->findData(int(m_account.type)));
    m_form->addRow(QStringLiteral("Type"), m_type);

    m_currency->setObjectName(QStringLiteral("walletCurrencyField"));
    // In the field column, where the type picker and the balance start and end.
    auto* currencyCaption = new QLabel(QStringLiteral("Currency"), body());
    currencyCaption->setTextFormat(Qt::PlainText);
    // The buddy is the picker's inner combo box, so the caption is tied to the control that takes
    // focus.
    currencyCaption->setBuddy(m_currency->comboBox());
    m_form->addRow(currencyCaption, m_currency);
}

void WalletEditorSheet::addMoneyRows()
{
    // Its text comes from setType, since it depends on the wallet type.
    m_balanceLabel->setObjectName(QStringLiteral("walletBalanceTitle"));
    m_balanceLabel->setTextFormat(Qt::PlainText);
    m_balanceLabel->setBuddy(m_balance);
    m_balance->setObjectName(QStringLiteral("walletBalanceField"));
    m_balance->setSigned(true);
    m_balance->setValue(m_account.openingBalance);
    m_form->addRow(m_balanceLabel, m_balance);

    m_limitLabel->setBuddy(m_limit);
    m_limit->setObjectName(QStringLiteral("walletLimitField"));
    m_limit->setAccessibleName(QStringLiteral("Credit limit"));
    m_limit->setSigned(true);
    m_limit->setValue(m_account.creditLimit);
    m_form->addRow(m_limitLabel, m_limit);

    m_netWorth->setObjectName(QStringLiteral("walletNetWorthField"));
    m_netWorth->setChecked(m_account.includeInNetWorth);
    m_form->addRow(m_netWorth);

    m_note->setObjectName(QStringLiteral("walletNoteField"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_note->setText(m_account.note);
    m_form->addRow(m_note);
}

void WalletEditorSheet::addLogoRow()
{
    auto* logoRow = new QWidget(body());
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    auto* logoCaption = new QLabel(QStringLiteral("Logo"), logoRow);
    logoCaption->setTextFormat(Qt::PlainText);
    logoLayout->addWidget(logoCaption);
    logoLayout->addStretch(1);
    m_logoSlot->setFixedSize(kEditorLogoSize, kEditorLogoSize);
    auto* slotLayout = new QHBoxLayout(m_logoSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(m_logoSlot);
    m_logoButton->setObjectName(QStringLiteral("walletSetLogo"));
    m_logoButton->setAutoDefault(false);
    logoLayout->addWidget(m_logoButton);
    m_form->addRow(logoRow);
}

void WalletEditorSheet::addArchiveButton()
{
    m_archive = new QPushButton(QStringLiteral("Archive"), this);
    m_archive->setObjectName(QStringLiteral("walletArchive"));
    m_archive->setAutoDefault(false);
    Theme::setTextColor(m_archive, Theme::red());
    addFooterWidget(m_archive, FooterSide::BeforeCancel);
    connect(m_archive, &QPushButton::clicked, this, &WalletEditorSheet::archive);
}

void WalletEditorSheet::connectEdits()
{
    // Only the name decides whether the primary button is on, so only this handler calls refresh.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_account.name = text;
        refresh();
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so setType setting the
    // index itself does not call back into this handler.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { setType(static_cast<AccountType>(m_type->itemData(index).toInt())); });
    connect(m_currency, &CurrencyPicker::codeChanged, this, [this](const QString& code) { m_account.currency = code; });
    connect(m_balance, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_account.openingBalance = v; });
    connect(m_limit, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_account.creditLimit = v; });
    connect(m_netWorth, &QCheckBox::toggled, this, [this](bool on) { m_account.includeInNetWorth = on; });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_account.note = text; });
    connect(m_logoButton, &QPushButton::clicked, this, &WalletEditorSheet::openLogoSheet);
}

QString WalletEditorSheet::logoSheetTitle() const
{
    // Tested untrimmed: a name of spaces is passed on as it is.
    return m_account.name.isEmpty() ? QStringLiteral("this account") : m_account.name;
}

SheetDialog* WalletEditorSheet::openLogoSheet()
{
    // The sheet is a child of the editor and deletes itself when closed; open shows it without
    // waiting, so this returns at once with the sheet.
    auto* sheet = new LogoAssignSheet(m_store, LogoTarget::account(m_account.id), logoSheetTitle(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void WalletEditorSheet::setType(AccountType type)
{
    m_account.type = type;
    // Setting the index here keeps the picker on the right type when setType is called from the
    // constructor rather than from the picker.
    m_type->setCurrentIndex(m_type->findData(int(type)));
    m_balanceLabel->setText(balanceTitle(type));
    m_balance->setAccessibleName(balanceTitle(type));
    // A limit typed while the type was Credit Card stays in the copy, hidden, and is saved with it.
    m_form->setRowVisible(m_limit, type == AccountType::CreditCard);
    // The logo is replaced on every type change because it is built with the type's symbol; on the
    // first call m_logo is null and the delete does nothing.
    delete m_logo;
    m_logo = new MerchantLogo(m_store, LogoTarget::account(m_account.id), std::nullopt, WalletFigures::typeSymbol(type),
                              kEditorLogoSize, m_logoSlot);
    m_logo->setObjectName(QStringLiteral("walletEditorLogo"));
    // A wallet not stored yet has no name to name its logo after: it is the logo the row offers.
    if (m_logo->accessibleName().isEmpty())
        m_logo->setAccessibleName(QStringLiteral("Logo"));
    m_logoSlot->layout()->addWidget(m_logo);
    refresh();
}

void WalletEditorSheet::refresh()
{
    // save repeats this check, so a name WalletFigures rejects is never written even if the button
    // is triggered.
    setPrimaryEnabled(WalletFigures::nameAccepted(m_account.name));
}

void WalletEditorSheet::save()
{
    if (WalletFigures::nameAccepted(m_account.name))
        saveRecord(*this, m_store, DocumentChange::Accounts, &AppData::accounts, m_account, m_isNew,
                   QStringLiteral("wallet"));
}

void WalletEditorSheet::archive()
{
    // The write callback captures this local copy of the id; WalletRecords::archive picks the
    // wallet out of the document's accounts by it.
    const QUuid id = m_account.id;
    closeWhenWritten(*this,
                     writeRecord(m_store, DocumentChange::Accounts,
                                 [&](AppData& d) { return WalletRecords::archive(d.accounts, id); }),
                     QStringLiteral("wallet"));
}

} // namespace kv

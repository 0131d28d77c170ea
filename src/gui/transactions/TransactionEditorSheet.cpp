#include "gui/transactions/TransactionEditorSheet.h"

#include "core/contacts/ContactLists.h"
#include "core/finance/Balances.h"
#include "core/finance/CategoryLogic.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/GoogleContactsService.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/transactions/ReceiptSection.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

constexpr double kMaxAmount = 1e12;
// Parts may miss the amount by one cent. Sums of two-decimal amounts carry binary rounding noise
// (60 + 40.01 - 100 is a hair above 0.01), so the cent is compared with a little slack both ways.
constexpr double kSplitTolerance = 0.01;
constexpr double kRoundingSlack = 1e-9;

QString logoEmoji(const Transaction& tx)
{
    return tx.type == TxType::Transfer ? QStringLiteral("\U0001F501") : Categories::emoji(tx.category);
}

} // namespace

Transaction TransactionEditorSheet::newTransaction(const AppStore& store)
{
    Transaction tx;
    tx.id = QUuid::createUuid();
    tx.date = Clock::now();
    tx.category = QStringLiteral("Other");
    tx.amount = 0;
    tx.currency = store.data().settings.baseCurrency;
    tx.type = TxType::Expense;
    return tx;
}

TransactionEditorSheet::TransactionEditorSheet(AppStore& store, Transaction tx, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Transaction") : QStringLiteral("Edit Transaction"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_tx(std::move(tx))
    , m_isNew(isNew)
{
    setObjectName(QStringLiteral("transactionEditor"));
    setFixedSize(kWidth, kHeight);
    headingLabel()->setObjectName(QStringLiteral("editorTitle"));
    primaryButton()->setObjectName(QStringLiteral("saveButton"));

    // On appearing: an empty currency becomes the base currency; the split switch follows the parts.
    if (m_tx.currency.isEmpty())
        m_tx.currency = m_store.data().settings.baseCurrency;
    m_useSplits = !m_tx.splits.isEmpty();

    // The form scrolls edge to edge; its own margins keep the fields off the window's sides.
    bodyLayout()->setContentsMargins(0, 0, 0, 0);
    addScrollingBody(buildForm(), QStringLiteral("editorScroll"));
    // The amount is the one field every entry needs; the type above it starts on Expense, and the
    // merchant is one Shift+Tab back.
    setInitialFocus(m_amount);

    m_splitCaption = Labels::caption(QString(), this);
    m_splitCaption->setObjectName(QStringLiteral("splitCaption"));
    // Two nine-digit amounts do not fit beside the buttons: the caption breaks between them rather
    // than cutting a digit off.
    m_splitCaption->setWordWrap(true);
    addFooterWidget(m_splitCaption, FooterSide::Leading);
    connect(primaryButton(), &QPushButton::clicked, this, &TransactionEditorSheet::save);

    // Return in the tag or the person field adds what was typed there; saving then would drop it.
    claimReturn(m_tagField, [this] { addTag(); });
    claimReturn(m_companionField->lineEdit(), [this] { addCompanion(); });

    refresh();
}

TransactionEditorSheet::~TransactionEditorSheet() = default;

QWidget* TransactionEditorSheet::buildForm()
{
    auto* form = new QWidget(body());
    m_form = new QFormLayout(form);
    m_form->setContentsMargins(Theme::spacing(Theme::Spacing::L), Theme::spacing(Theme::Spacing::XS),
                               Theme::spacing(Theme::Spacing::L), Theme::spacing(Theme::Spacing::S));
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    // Type: two segments only; a transfer shows neither selected until one is picked.
    m_typeControl =
        new SegmentedControl(QStringLiteral("Type"), {QStringLiteral("Expense"), QStringLiteral("Income")}, form);
    m_typeControl->setObjectName(QStringLiteral("typeControl"));
    m_typeControl->segment(0)->setObjectName(QStringLiteral("typeExpense"));
    m_typeControl->segment(1)->setObjectName(QStringLiteral("typeIncome"));
    connect(m_typeControl, &SegmentedControl::activated, this,
            [this](int index) { setType(index == 0 ? TxType::Expense : TxType::Income); });
    m_form->addRow(QStringLiteral("Type"), m_typeControl);

    auto* payeeRow = new QWidget(form);
    auto* payeeLayout = new QHBoxLayout(payeeRow);
    payeeLayout->setContentsMargins(0, 0, 0, 0);
    payeeLayout->setSpacing(Theme::spacing(Theme::Spacing::S));
    // The logo is the button that opens the logo sheet for the merchant named by the payee.
    m_logoButton = new QToolButton(payeeRow);
    m_logoButton->setObjectName(QStringLiteral("logoButton"));
    m_logoButton->setAutoRaise(true);
    m_logoButton->setFixedSize(32, 32);
    m_logoButton->setToolTip(QStringLiteral("Assign a logo to this merchant"));
    m_logoButton->setAccessibleName(m_logoButton->toolTip());
    auto* logoLayout = new QHBoxLayout(m_logoButton);
    logoLayout->setContentsMargins(Theme::margins(Theme::Spacing::XXS));
    m_logo =
        new MerchantLogo(m_store, LogoTarget::merchant(m_tx.payee), logoEmoji(m_tx), std::nullopt, 28, m_logoButton);
    m_logo->setObjectName(QStringLiteral("payeeLogo"));
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logoLayout->addWidget(m_logo);
    connect(m_logoButton, &QToolButton::clicked, this, &TransactionEditorSheet::openLogoSheet);
    connect(&m_store, &AppStore::documentChanged, m_logoButton, [this] { m_logo->update(); });
    m_payee = new ContactField(m_store, QStringLiteral("Merchant / Where"), m_tx.payee, payeeRow);
    // The logo sits beside the field, below the field's label, whatever the suggestions add below.
    auto* logoColumn = new QVBoxLayout;
    logoColumn->setContentsMargins(0, 0, 0, 0);
    const int fieldHeight = m_payee->lineEdit()->sizeHint().height();
    logoColumn->addSpacing(qMax(0, m_payee->fieldTop() - (m_logoButton->height() - fieldHeight) / 2));
    logoColumn->addWidget(m_logoButton);
    payeeLayout->addLayout(logoColumn);
    payeeLayout->setAlignment(logoColumn, Qt::AlignTop);
    m_payee->setObjectName(QStringLiteral("payeeField"));
    payeeLayout->addWidget(m_payee, 1);
    connect(m_payee, &ContactField::textChanged, this, [this](const QString& text) {
        if (!m_refreshing)
            setPayee(text);
    });
    m_form->addRow(payeeRow);

    auto* amountRow = new QWidget(form);
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    m_amount = new MoneyField(amountRow);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    m_amount->setValue(m_tx.amount);
    amountLayout->addWidget(m_amount, 1);
    // As wide as its longest entry, so no currency name is cut.
    m_currency = new CurrencyPicker(QString(), m_tx.currency, amountRow);
    m_currency->setObjectName(QStringLiteral("currencyField"));
    m_currency->comboBox()->setAccessibleName(QStringLiteral("Currency"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    amountLayout->addWidget(m_currency);
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_refreshing)
            setAmount(v);
    });
    connect(m_currency, &CurrencyPicker::codeChanged, this, &TransactionEditorSheet::setCurrency);
    m_form->addRow(QStringLiteral("Amount"), amountRow);

    m_baseCaption = Labels::caption(QString(), form);
    m_baseCaption->setObjectName(QStringLiteral("baseCaption"));
    m_form->addRow(m_baseCaption);

    // A long wallet name ends in "…" in the closed picker rather than widening the sheet.
    m_wallet = new ElidingComboBox(form);
    m_wallet->setObjectName(QStringLiteral("walletPicker"));
    m_wallet->addItem(QStringLiteral("None"), QString());
    for (const Account& account : Balances::activeAccounts(m_store.data()))
        m_wallet->addItem(account.name, account.id.toString());
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        const QString id = m_wallet->itemData(index).toString();
        m_tx.accountID = id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id));
    });
    m_form->addRow(QStringLiteral("Wallet"), m_wallet);
    m_form->setRowVisible(m_wallet, m_wallet->count() > 1);

    m_splitToggle = new QCheckBox(QStringLiteral("Split across categories"), form);
    m_splitToggle->setObjectName(QStringLiteral("splitToggle"));
    connect(m_splitToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            setUseSplits(on);
    });
    m_form->addRow(m_splitToggle);

    m_form->addRow(buildSplitSection());

    m_category = new QComboBox(form);
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { setCategory(m_category->itemData(index).toString()); });
    m_form->addRow(QStringLiteral("Category"), m_category);
    m_subcategory = new QComboBox(form);
    m_subcategory->setObjectName(QStringLiteral("subcategoryPicker"));
    connect(m_subcategory, &QComboBox::activated, this,
            [this](int index) { setSubcategory(m_subcategory->itemData(index).toString()); });
    m_form->addRow(QStringLiteral("Subcategory"), m_subcategory);

    m_date = new CalendarPickerField(QStringLiteral("Date"), m_tx.date, form);
    m_date->setObjectName(QStringLiteral("dateField"));
    connect(m_date, &CalendarPickerField::dateChanged, this, [this](const QDateTime& d) { m_tx.date = d; });
    m_form->addRow(m_date);

    m_note = TextFields::line(m_tx.note, form);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    connect(m_note, &QLineEdit::textChanged, this, &TransactionEditorSheet::setNote);
    m_form->addRow(QStringLiteral("Note"), m_note);

    m_cleared = new QCheckBox(QStringLiteral("Cleared (reconciled)"), form);
    m_cleared->setObjectName(QStringLiteral("clearedToggle"));
    m_cleared->setChecked(m_tx.cleared);
    connect(m_cleared, &QCheckBox::toggled, this, [this](bool on) { m_tx.cleared = on; });
    m_form->addRow(m_cleared);

    m_form->addRow(buildPeopleSection());
    m_form->addRow(buildTagSection());

    m_photo = new ImagePickerRow(m_store, QStringLiteral("Photo"), m_tx.image, 56, form);
    m_photo->setObjectName(QStringLiteral("photoRow"));
    connect(m_photo, &ImagePickerRow::filenameChanged, this, [this](const QString& name) { m_tx.image = name; });
    m_form->addRow(m_photo);

    m_receipt = new ReceiptSection(m_store, m_tx.id, m_tx.attachment, form);
    connect(m_receipt, &ReceiptSection::attachmentChanged, this,
            [this](const QString& name) { m_tx.attachment = name; });
    connect(m_receipt, &ReceiptSection::receiptRead, this, &TransactionEditorSheet::fillFromReceipt);
    m_form->addRow(m_receipt);
    // Save waits for a chosen photo or receipt to be copied in; Cancel drops the copy.
    const auto copying = [this] { setBusy(m_photo->isCopying() || m_receipt->isAttaching()); };
    connect(m_photo, &ImagePickerRow::copyingChanged, this, copying);
    connect(m_receipt, &ReceiptSection::attachingChanged, this, copying);

    return form;
}

double TransactionEditorSheet::splitTotal() const
{
    double total = 0;
    for (const Split& split : m_tx.splits)
        total += split.amount;
    return total;
}

bool TransactionEditorSheet::canSave() const
{
    if (!std::isfinite(m_tx.amount) || m_tx.amount <= 0)
        return false;
    if (m_useSplits && !(std::abs(splitTotal() - m_tx.amount) <= kSplitTolerance + kRoundingSlack))
        return false;
    return true;
}

QString TransactionEditorSheet::splitCaption() const
{
    const QString symbol = Currencies::symbol(m_tx.currency);
    return QStringLiteral("Splits: ") + money::format(splitTotal(), symbol) + QStringLiteral(" / ") +
           money::format(m_tx.amount, symbol);
}

bool TransactionEditorSheet::splitCaptionIsWarning() const
{
    return !(std::abs(splitTotal() - m_tx.amount) < kSplitTolerance - kRoundingSlack);
}

QStringList TransactionEditorSheet::categories() const
{
    return m_tx.type == TxType::Expense ? m_store.rules().expenseCategories() : m_store.rules().incomeCategories();
}

QStringList TransactionEditorSheet::subcats() const
{
    return m_store.data().settings.subcategories.value(m_tx.category);
}

QString TransactionEditorSheet::baseCaption() const
{
    const AppData& data = m_store.data();
    if (m_tx.currency == data.settings.baseCurrency)
        return {};
    return QStringLiteral("\u2248 ") +
           money::format(m_tx.amount * money::rate(data, m_tx.currency), money::baseSymbol(data)) +
           QStringLiteral(" in ") + data.settings.baseCurrency;
}

void TransactionEditorSheet::setType(TxType type)
{
    if (type == m_tx.type) {
        refresh();
        return;
    }
    m_tx.type = type;
    const QStringList list = categories();
    if (!list.contains(m_tx.category)) {
        m_tx.category = list.isEmpty() ? QStringLiteral("Other") : list.first();
        onCategoryChanged();
    }
    refresh();
}

void TransactionEditorSheet::setPayee(const QString& payee)
{
    if (payee == m_tx.payee)
        return;
    m_tx.payee = payee;
    autoRule();
    refresh();
}

void TransactionEditorSheet::setAmount(double amount)
{
    // Only finite, non-negative amounts enter the form; anything else counts as 0.
    m_tx.amount = std::isfinite(amount) ? std::clamp(amount, 0.0, kMaxAmount) : 0.0;
    refresh();
}

void TransactionEditorSheet::setCurrency(const QString& code)
{
    m_tx.currency = code;
    refresh();
}

void TransactionEditorSheet::setCategory(const QString& category)
{
    if (category == m_tx.category)
        return;
    m_tx.category = category;
    onCategoryChanged();
    refresh();
}

void TransactionEditorSheet::setSubcategory(const QString& subcategory)
{
    m_tx.subcategory = subcategory;
    refresh();
}

void TransactionEditorSheet::setNote(const QString& note)
{
    m_tx.note = note;
}

void TransactionEditorSheet::onCategoryChanged()
{
    if (!subcats().contains(m_tx.subcategory))
        m_tx.subcategory.clear();
}

void TransactionEditorSheet::autoRule()
{
    if (!m_isNew || m_tx.type != TxType::Expense)
        return;
    const std::optional<RuleMatch> match = m_store.rules().applyRules(m_tx.payee, m_tx.note);
    if (!match)
        return;
    // The rule's subcategory holds only where the rule's category lists it, as every other place
    // that applies the rules keeps it. Without a subcategory of its own, the rule keeps the current
    // one only where the new category lists it, as a category picked by hand does.
    const QString before = m_tx.category;
    m_tx.subcategory = CategoryLogic::subcategoryAfter(m_store.data(), *match, m_tx.subcategory);
    m_tx.category = match->category;
    if (match->subcategory.isEmpty() && m_tx.category != before)
        onCategoryChanged();
}

void TransactionEditorSheet::fillFromReceipt(const AIService::ReceiptRead& read)
{
    if (!read.payee.isEmpty())
        m_tx.payee = read.payee;
    if (std::isfinite(read.amount) && read.amount > 0)
        m_tx.amount = std::min(read.amount, kMaxAmount);
    if (read.date) {
        m_tx.date = *read.date;
        m_date->setDate(*read.date);
    }
    if (!read.note.isEmpty() && m_tx.note.isEmpty())
        m_note->setText(read.note);
    autoRule();
    refresh();
}

bool TransactionEditorSheet::matchesContact(const QString& name) const
{
    const QList<Contact>& contacts = m_store.data().contacts;
    return std::any_of(contacts.cbegin(), contacts.cend(),
                       [&](const Contact& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void TransactionEditorSheet::addManualContact(const QString& name)
{
    Contact contact;
    contact.id = QUuid::createUuid();
    contact.name = name;
    contact.source = contacts::manualSource;
    m_store.google().upsertContact(contact);
}

void TransactionEditorSheet::saveContactIfNeeded()
{
    const QString name = trimSpacesAndTabs(m_tx.payee);
    if (m_tx.type != TxType::Income || name.isEmpty() || matchesContact(name))
        return;
    addManualContact(name);
}

void TransactionEditorSheet::save()
{
    if (!canSave())
        return;
    if (!m_useSplits)
        m_tx.splits.clear();
    if (m_isNew) {
        m_store.add(m_tx);
        saveContactIfNeeded();
        accept();
        return;
    }
    const RecordWrite written = m_store.update(m_tx);
    // The payer becomes a contact only with the transaction that names them.
    if (written == RecordWrite::Written)
        saveContactIfNeeded();
    closeWhenWritten(*this, written, QStringLiteral("transaction"));
}

LogoAssignSheet* TransactionEditorSheet::openLogoSheet()
{
    const QString merchant = trimSpacesAndTabs(m_tx.payee);
    if (merchant.isEmpty())
        return nullptr;
    // The sheet writes the logo itself, whether or not this form is then saved.
    auto* sheet = new LogoAssignSheet(m_store, LogoTarget::merchant(merchant), merchant, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void TransactionEditorSheet::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const bool expense = m_tx.type == TxType::Expense;
    m_typeControl->setCurrentIndex(expense ? 0 : (m_tx.type == TxType::Income ? 1 : -1));

    m_payee->setText(m_tx.payee);
    m_payee->setLabel(expense ? QStringLiteral("Merchant / Where") : QStringLiteral("Payer / From"));
    if (m_logo->emojiText() != logoEmoji(m_tx)) {
        // The fallback is fixed at construction; a new category or type gets a new logo.
        auto* logo = new MerchantLogo(m_store, LogoTarget::merchant(m_tx.payee), logoEmoji(m_tx), std::nullopt, 28,
                                      m_logo->parentWidget());
        logo->setObjectName(m_logo->objectName());
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
        delete m_logo->parentWidget()->layout()->replaceWidget(m_logo, logo);
        delete m_logo;
        m_logo = logo;
    } else {
        m_logo->setTarget(LogoTarget::merchant(m_tx.payee));
    }
    m_logoButton->setEnabled(!trimSpacesAndTabs(m_tx.payee).isEmpty());

    if (m_amount->value() != m_tx.amount)
        m_amount->setValue(m_tx.amount);
    if (m_currency->code() != m_tx.currency)
        m_currency->setCode(m_tx.currency);
    const QString caption = baseCaption();
    m_baseCaption->setText(caption);
    m_form->setRowVisible(m_baseCaption, !caption.isEmpty());

    if (m_form->isRowVisible(m_wallet)) {
        const int index = m_tx.accountID ? m_wallet->findData(m_tx.accountID->toString()) : 0;
        m_wallet->setCurrentIndex(index);
    }

    m_form->setRowVisible(m_splitToggle, expense);
    m_splitToggle->setChecked(m_useSplits);
    const bool showSplits = m_useSplits && expense;
    m_form->setRowVisible(m_splitSection, showSplits);
    refreshCategoryPickers();
    m_form->setRowVisible(m_category, !showSplits);
    // Also shown for a subcategory the category does not list, so it can be seen and cleared.
    m_form->setRowVisible(m_subcategory, !showSplits && m_subcategory->count() > 1);
    refreshSplitRows();
    refreshChips();
    m_refreshing = false;
    refreshButtons();
}

void TransactionEditorSheet::refreshCategoryPickers()
{
    const QStringList list = categories();
    m_category->clear();
    for (const QString& name : list)
        m_category->addItem(Categories::labelled(name), name);
    // A category outside the list (hidden or removed) shows no entry and stays.
    m_category->setCurrentIndex(m_category->findData(m_tx.category));

    m_subcategory->clear();
    m_subcategory->addItem(QStringLiteral("\u2014"), QString());
    const QStringList configured = subcats();
    for (const QString& name : configured)
        m_subcategory->addItem(name, name);
    if (!m_tx.subcategory.isEmpty() && !configured.contains(m_tx.subcategory))
        m_subcategory->addItem(m_tx.subcategory, m_tx.subcategory);
    m_subcategory->setCurrentIndex(m_subcategory->findData(m_tx.subcategory));
}

void TransactionEditorSheet::refreshButtons()
{
    setPrimaryEnabled(canSave());
    m_splitCaption->setVisible(m_useSplits);
    m_splitCaption->setText(splitCaption());
    Theme::setTextColor(m_splitCaption, splitCaptionIsWarning() ? Theme::red() : Theme::secondaryLabel());
    m_addPerson->setEnabled(!trimSpacesAndTabs(companionInput()).isEmpty());
    m_addTag->setEnabled(!trimSpacesAndTabs(newTag()).isEmpty());
}

} // namespace kv

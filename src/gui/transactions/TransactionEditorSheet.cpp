/*
 * Assembles the transaction editor sheet. Each form row is a section widget that shows values and
 * emits requests; the sheet routes each request into a TransactionDraft, which holds the edited
 * copy and its rules. refresh then pushes the draft back into every widget. While refresh runs it
 * sets m_refreshing, so handlers that check it ignore the signals fired by its own setters. It
 * ends with refreshFooter, which enables Save from canSave and updates the split caption. save
 * writes the draft's toSave result to the store once, adding or updating it, and records an income
 * payer as a contact after the write.
 */
#include "gui/transactions/TransactionEditorSheet.h"

#include "core/contacts/ContactLists.h"
#include "core/finance/Balances.h"
#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/GoogleContactsService.h"
#include "gui/transactions/AmountRow.h"
#include "gui/transactions/CategoryPickers.h"
#include "gui/transactions/PayeeRow.h"
#include "gui/transactions/PeopleSection.h"
#include "gui/transactions/ReceiptSection.h"
#include "gui/transactions/SplitSection.h"
#include "gui/transactions/TagSection.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace kv {

namespace {

QString logoEmoji(const Transaction& tx)
{
    // Transfers always get one fixed emoji; every other type uses its category's emoji.
    return tx.type == TxType::Transfer ? QStringLiteral("\U0001F501") : Categories::emoji(tx.category);
}

// A person named for the first time becomes a contact at once; a contact of that name in any
// letter case is that person already.
void recordPerson(AppStore& store, const QString& name)
{
    // The check ignores letter case, so a stored name that differs from the typed one only in case
    // adds nothing.
    const QList<Contact>& contacts = store.data().contacts;
    if (std::any_of(contacts.cbegin(), contacts.cend(),
                    [&](const Contact& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; }))
        return;
    Contact contact;
    // Each new contact gets a fresh id and is marked as entered by hand before it is upserted
    // through the store.
    contact.id = QUuid::createUuid();
    contact.name = name;
    contact.source = contacts::manualSource;
    store.google().upsertContact(contact);
}

} // namespace

TransactionEditorSheet::TransactionEditorSheet(AppStore& store, Transaction tx, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Transaction") : QStringLiteral("Edit Transaction"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_draft(store.data(), std::move(tx), isNew)
{
    setObjectName(QStringLiteral("transactionEditor"));
    setFixedSize(kWidth, kHeight);
    headingLabel()->setObjectName(QStringLiteral("editorTitle"));
    primaryButton()->setObjectName(QStringLiteral("saveButton"));

    // The form scrolls edge to edge; its own margins keep the fields off the window's sides.
    bodyLayout()->setContentsMargins(0, 0, 0, 0);
    // Must run before setInitialFocus, because m_amount is created inside buildForm.
    addScrollingBody(buildForm(), QStringLiteral("editorScroll"));
    // The amount is the one field every entry needs; the type above it starts on Expense, and the
    // merchant is one Shift+Tab back.
    setInitialFocus(m_amount->amountField());

    m_splitCaption = Labels::caption(QString(), this);
    m_splitCaption->setObjectName(QStringLiteral("splitCaption"));
    // Two nine-digit amounts do not fit beside the buttons: the caption breaks between them rather
    // than cutting a digit off.
    m_splitCaption->setWordWrap(true);
    addFooterWidget(m_splitCaption, FooterSide::Leading);
    connect(primaryButton(), &QPushButton::clicked, this, &TransactionEditorSheet::save);

    // Return in the tag or the person field adds what was typed there; saving then would drop it.
    claimReturn(m_tags->field(), [this] { addTag(); });
    claimReturn(m_people->field()->lineEdit(), [this] { addCompanion(); });

    // The first refresh pushes the opening draft into every widget and sets Save's enabled state.
    refresh();
}

TransactionEditorSheet::~TransactionEditorSheet() = default;

Transaction TransactionEditorSheet::newTransaction(const AppStore& store)
{
    // The same blank transaction the draft defines: now, "Other", amount 0, base currency,
    // expense.
    return TransactionDraft::blank(store.data());
}

QWidget* TransactionEditorSheet::buildForm()
{
    auto* form = new QWidget(body());
    m_form = new QFormLayout(form);
    m_form->setContentsMargins(Theme::spacing(Theme::Spacing::L), Theme::spacing(Theme::Spacing::XS),
                               Theme::spacing(Theme::Spacing::L), Theme::spacing(Theme::Spacing::S));
    // Fields stretch to the form's width, and labels stay beside their fields instead of wrapping
    // above them.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    // The calls run in the order the rows appear. CategoryPickers adds its own rows to m_form, so
    // the category rows land after the split rows and before the details.
    addTypeRow(form);
    m_payee = new PayeeRow(m_store, transaction().payee, logoEmoji(transaction()), form);
    connect(m_payee, &PayeeRow::payeeEdited, this, &TransactionEditorSheet::setPayee);
    connect(m_payee, &PayeeRow::logoRequested, this, &TransactionEditorSheet::openLogoSheet);
    m_form->addRow(m_payee);
    addAmountRows(form);
    addWalletRow(form);
    addSplitRows(form);
    m_categories = new CategoryPickers(m_form, form);
    connect(m_categories, &CategoryPickers::categoryPicked, this,
            [this](const QString& category) { edit([&](TransactionDraft& d) { d.setCategory(category); }); });
    connect(m_categories, &CategoryPickers::subcategoryPicked, this,
            [this](const QString& name) { edit([&](TransactionDraft& d) { d.setSubcategory(name); }); });
    addDetailRows(form);
    addPeopleAndTags(form);
    addFileRows(form);
    return form;
}

void TransactionEditorSheet::addTypeRow(QWidget* form)
{
    // Two segments only; a transfer shows neither selected until one is picked.
    m_typeControl =
        new SegmentedControl(QStringLiteral("Type"), {QStringLiteral("Expense"), QStringLiteral("Income")}, form);
    m_typeControl->setObjectName(QStringLiteral("typeControl"));
    m_typeControl->segment(0)->setObjectName(QStringLiteral("typeExpense"));
    m_typeControl->segment(1)->setObjectName(QStringLiteral("typeIncome"));
    connect(m_typeControl, &SegmentedControl::activated, this,
            [this](int index) { setType(index == 0 ? TxType::Expense : TxType::Income); });
    m_form->addRow(QStringLiteral("Type"), m_typeControl);
}

void TransactionEditorSheet::addAmountRows(QWidget* form)
{
    m_amount = new AmountRow(transaction().amount, transaction().currency, form);
    connect(m_amount, &AmountRow::amountEdited, this, &TransactionEditorSheet::setAmount);
    connect(m_amount, &AmountRow::currencyPicked, this, &TransactionEditorSheet::setCurrency);
    m_form->addRow(QStringLiteral("Amount"), m_amount);

    m_baseCaption = Labels::caption(QString(), form);
    m_baseCaption->setObjectName(QStringLiteral("baseCaption"));
    m_form->addRow(m_baseCaption);
}

void TransactionEditorSheet::addWalletRow(QWidget* form)
{
    // A long wallet name ends in "…" in the closed picker rather than widening the sheet.
    m_wallet = new ElidingComboBox(form);
    m_wallet->setObjectName(QStringLiteral("walletPicker"));
    // The first entry has empty data and stands for no account.
    m_wallet->addItem(QStringLiteral("None"), QString());
    for (const Account& account : Balances::activeAccounts(m_store.data()))
        m_wallet->addItem(account.name, account.id.toString());
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        const QString id = m_wallet->itemData(index).toString();
        // The "None" entry's empty id becomes nullopt; any other entry's id string is parsed back
        // into a QUuid.
        m_draft.setAccount(id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id)));
    });
    m_form->addRow(QStringLiteral("Wallet"), m_wallet);
    // The row is shown only when at least one active account was added beside "None". refresh
    // skips syncing the picker while the row is hidden.
    m_form->setRowVisible(m_wallet, m_wallet->count() > 1);
}

void TransactionEditorSheet::addSplitRows(QWidget* form)
{
    m_splitToggle = new QCheckBox(QStringLiteral("Split across categories"), form);
    m_splitToggle->setObjectName(QStringLiteral("splitToggle"));
    // refresh calls setChecked, which emits toggled. The guard keeps that from calling
    // setUseSplits in return.
    connect(m_splitToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            setUseSplits(on);
    });
    m_form->addRow(m_splitToggle);

    m_splits = new SplitSection(form);
    connect(m_splits, &SplitSection::addRequested, this, &TransactionEditorSheet::addSplit);
    connect(m_splits, &SplitSection::removeRequested, this, &TransactionEditorSheet::removeSplit);
    connect(m_splits, &SplitSection::amountEdited, this, &TransactionEditorSheet::setSplitAmount);
    connect(m_splits, &SplitSection::categoryPicked, this, [this](const QUuid& id, const QString& category) {
        edit([&](TransactionDraft& d) { d.setSplitCategory(id, category); });
    });
    m_form->addRow(m_splits);
}

void TransactionEditorSheet::addDetailRows(QWidget* form)
{
    m_date = new CalendarPickerField(QStringLiteral("Date"), transaction().date, form);
    m_date->setObjectName(QStringLiteral("dateField"));
    // The date, cleared flag, image and attachment go straight into the draft without a refresh,
    // since no other row depends on them.
    connect(m_date, &CalendarPickerField::dateChanged, this, [this](const QDateTime& d) { m_draft.setDate(d); });
    m_form->addRow(m_date);

    m_note = TextFields::line(transaction().note, form);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    connect(m_note, &QLineEdit::textChanged, this, &TransactionEditorSheet::setNote);
    m_form->addRow(QStringLiteral("Note"), m_note);

    auto* cleared = new QCheckBox(QStringLiteral("Cleared (reconciled)"), form);
    cleared->setObjectName(QStringLiteral("clearedToggle"));
    cleared->setChecked(transaction().cleared);
    connect(cleared, &QCheckBox::toggled, this, [this](bool on) { m_draft.setCleared(on); });
    m_form->addRow(cleared);
}

void TransactionEditorSheet::addPeopleAndTags(QWidget* form)
{
    m_people = new PeopleSection(m_store, form);
    connect(m_people, &PeopleSection::addRequested, this, &TransactionEditorSheet::addCompanion);
    connect(m_people, &PeopleSection::removeRequested, this, &TransactionEditorSheet::removeCompanion);
    m_form->addRow(m_people);
    m_tags = new TagSection(form);
    connect(m_tags, &TagSection::addRequested, this, &TransactionEditorSheet::addTag);
    connect(m_tags, &TagSection::removeRequested, this, &TransactionEditorSheet::removeTag);
    m_form->addRow(m_tags);
}

void TransactionEditorSheet::addFileRows(QWidget* form)
{
    m_photo = new ImagePickerRow(m_store, QStringLiteral("Photo"), transaction().image, 56, form);
    m_photo->setObjectName(QStringLiteral("photoRow"));
    connect(m_photo, &ImagePickerRow::filenameChanged, this, [this](const QString& name) { m_draft.setImage(name); });
    m_form->addRow(m_photo);

    m_receipt = new ReceiptSection(m_store, transaction().id, transaction().attachment, form);
    connect(m_receipt, &ReceiptSection::attachmentChanged, this,
            [this](const QString& name) { m_draft.setAttachment(name); });
    connect(m_receipt, &ReceiptSection::receiptRead, this, &TransactionEditorSheet::fillFromReceipt);
    m_form->addRow(m_receipt);
    // Save waits for a chosen photo or receipt to be copied in; Cancel drops the copy.
    const auto copying = [this] { setBusy(m_photo->isCopying() || m_receipt->isAttaching()); };
    connect(m_photo, &ImagePickerRow::copyingChanged, this, copying);
    connect(m_receipt, &ReceiptSection::attachingChanged, this, copying);
}

QString TransactionEditorSheet::companionInput() const
{
    return m_people->input();
}

QString TransactionEditorSheet::newTag() const
{
    return m_tags->input();
}

void TransactionEditorSheet::addCompanion()
{
    // addCompanion returns true only when it appended, so constLast is the trimmed name just
    // added.
    if (m_draft.addCompanion(m_people->input()))
        recordPerson(m_store, transaction().companions.constLast());
    // Cleared whether or not a person was added.
    m_people->clearInput();
    refresh();
}

void TransactionEditorSheet::addTag()
{
    m_draft.addTag(m_tags->input());
    m_tags->clearInput();
    refresh();
}

void TransactionEditorSheet::fillFromReceipt(const AIService::ReceiptRead& read)
{
    m_draft.fillFromReceipt(read);
    // The date field is set only when the receipt supplied a date. The note field is set only when
    // the draft's note differs from its text, because setText fires textChanged, which writes the
    // note back.
    if (read.date)
        m_date->setDate(transaction().date);
    if (m_note->text() != transaction().note)
        m_note->setText(transaction().note);
    refresh();
}

void TransactionEditorSheet::saveContactIfNeeded()
{
    const QString name = trimSpacesAndTabs(transaction().payee);
    if (transaction().type == TxType::Income && !name.isEmpty())
        recordPerson(m_store, name);
}

void TransactionEditorSheet::save()
{
    // Returns without writing while the draft cannot be saved, for example when the amount is 0 or
    // the parts miss it.
    if (!canSave())
        return;
    const Transaction tx = m_draft.toSave();
    // A new transaction is added, its income payer recorded, and the sheet accepted, with no write
    // result to check.
    if (m_draft.isNew()) {
        m_store.add(tx);
        saveContactIfNeeded();
        accept();
        return;
    }
    const RecordWrite written = m_store.update(tx);
    // The payer becomes a contact only with the transaction that names them.
    if (written == RecordWrite::Written)
        saveContactIfNeeded();
    // The write result and the record's name are passed on to closeWhenWritten.
    closeWhenWritten(*this, written, QStringLiteral("transaction"));
}

LogoAssignSheet* TransactionEditorSheet::openLogoSheet()
{
    const QString merchant = trimSpacesAndTabs(transaction().payee);
    // Without a merchant name there is nothing to assign a logo to, so no sheet opens and nullptr
    // is returned.
    if (merchant.isEmpty())
        return nullptr;
    // The sheet writes the logo itself, whether or not this form is then saved.
    auto* sheet = new LogoAssignSheet(m_store, LogoTarget::merchant(merchant), merchant, this);
    // The sheet deletes itself when closed; until then it is a child of this editor.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void TransactionEditorSheet::refresh()
{
    // Prevents re-entry when a setter below triggers a handler that calls refresh again.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const Transaction& tx = transaction();
    const bool expense = tx.type == TxType::Expense;
    // A transfer gets index -1, so neither segment shows as selected.
    m_typeControl->setCurrentIndex(expense ? 0 : (tx.type == TxType::Income ? 1 : -1));
    // The payee field's prompt follows the type: merchant for an expense, payer for anything else.
    m_payee->showPayee(tx.payee, expense ? QStringLiteral("Merchant / Where") : QStringLiteral("Payer / From"),
                       logoEmoji(tx));

    m_amount->showAmount(tx.amount, tx.currency);
    const QString caption = m_draft.baseCaption();
    m_baseCaption->setText(caption);
    // The base-currency caption's row is hidden while the caption is empty, which happens whenever
    // the currency is the base currency.
    m_form->setRowVisible(m_baseCaption, !caption.isEmpty());

    if (m_form->isRowVisible(m_wallet))
        m_wallet->setCurrentIndex(tx.accountID ? m_wallet->findData(tx.accountID->toString()) : 0);

    // Splits apply only to expenses. The toggle is hidden for other types, and the category
    // pickers give way to the split rows only when splits are on for an expense.
    m_form->setRowVisible(m_splitToggle, expense);
    m_splitToggle->setChecked(m_draft.usesSplits());
    const bool showSplits = m_draft.usesSplits() && expense;
    m_form->setRowVisible(m_splits, showSplits);
    m_categories->showCategories(m_draft.categories(), tx.category, m_draft.subcats(), tx.subcategory);
    m_categories->setShown(!showSplits);
    // Parts always offer the expense categories, whatever the transaction's type.
    m_splits->showSplits(tx.splits, m_store.rules().expenseCategories());
    m_people->showPeople(tx.companions);
    m_tags->showTags(tx.tags);
    // Cleared before refreshFooter, which sets none of the guarded widgets.
    m_refreshing = false;
    refreshFooter();
}

void TransactionEditorSheet::refreshFooter()
{
    setPrimaryEnabled(canSave());
    // The caption shows whenever splits are switched on, and its text is refreshed every time.
    m_splitCaption->setVisible(m_draft.usesSplits());
    m_splitCaption->setText(m_draft.splitCaption());
    // The caption turns red while the parts miss the amount by about a cent or more. For an amount
    // of 100, parts of 60 and 40 leave it in the secondary colour, and a single part of 60 turns
    // it red.
    Theme::setTextColor(m_splitCaption, m_draft.splitCaptionIsWarning() ? Theme::red() : Theme::secondaryLabel());
}

} // namespace kv

/*
 * Builds the sheet that adds or edits a debt and keeps it in step with a DebtDraft. The
 * constructor lays out the type, principal and due rows in one form, then the hire-purchase
 * section below it. It connects each control to the draft, then calls refresh() once. Most edits
 * go through edit(), which changes the draft and then runs refresh(). refresh() sets the
 * counterparty label, which rows show, the plan caption and whether the primary button is enabled.
 * save() writes the draft's toSave() through saveRecord.
 */
#include "gui/debts/DebtEditorSheet.h"

#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SegmentedControl.h"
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

constexpr int kWidth = 460;
constexpr int kHeight = 580;
constexpr int kPickerWidth = 120;

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    QLabel* label = Labels::body(text, parent);
    label->setBuddy(buddy);
    label->setWordWrap(true);
    return label;
}

} // namespace

DebtEditorSheet::DebtEditorSheet(AppStore& store, Debt debt, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Debt") : QStringLiteral("Edit Debt"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_draft(std::move(debt), isNew, dates::addMonths(Clock::now(), 6))
{
    setObjectName(QStringLiteral("debtEditor"));
    setFixedWidth(kWidth);
    // The width is fixed. The height is only a starting size.
    resize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("saveDebt"));

    QWidget* host = body();
    auto* form = new QFormLayout;
    // With WrapLongRows, a field whose row is too wide for the sheet drops below its label. This
    // matters for the long, word-wrapped title label.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(Theme::spacing(Theme::Spacing::S));
    addTypeRows(form, host);
    addPrincipalRow(form, host);
    addDueRows(form, host);
    bodyLayout()->addLayout(form);
    // The plan section goes straight into the body layout rather than the form, so its heading and
    // checkbox take the full width.
    addPlanSection(bodyLayout(), host);
    bodyLayout()->addStretch(1);

    // Every control already holds the draft's values before the connections are made. Setting them
    // up therefore does not echo back into the draft.
    connectEdits();
    connect(primaryButton(), &QPushButton::clicked, this, &DebtEditorSheet::save);
    // Run once so a debt without a due date or a plan opens with those rows hidden, and the save
    // button matches canSave().
    refresh();
}

void DebtEditorSheet::addTypeRows(QFormLayout* form, QWidget* host)
{
    const Debt& debt = m_draft.debt();
    QStringList kinds;
    for (DebtKind kind : allDebtKinds())
        kinds << toString(kind);
    m_type = new SegmentedControl(QStringLiteral("Type"), kinds, host);
    m_type->setObjectName(QStringLiteral("debtType"));
    // The segment is chosen by the kind's place in allDebtKinds(), the same list the labels were
    // built from. connectEdits maps an index back through that list.
    m_type->setCurrentIndex(int(allDebtKinds().indexOf(debt.kind)));
    form->addRow(fieldLabel(QStringLiteral("Type"), m_type, host), m_type);

    const QString titleText = QStringLiteral("Title (e.g. Car loan, Borrowed from Oru)");
    m_title = TextFields::line(debt.title, host);
    m_title->setObjectName(QStringLiteral("debtTitle"));
    m_title->setAccessibleName(titleText);
    form->addRow(fieldLabel(titleText, m_title, host), m_title);

    // The contact field starts with no label. refresh() gives it one that depends on the debt's
    // direction.
    m_counterparty = new ContactField(m_store, QString(), debt.counterparty, host);
    m_counterparty->setObjectName(QStringLiteral("debtCounterparty"));
    form->addRow(m_counterparty);
}

void DebtEditorSheet::addPrincipalRow(QFormLayout* form, QWidget* host)
{
    auto* principalRow = new QWidget(host);
    auto* principalLayout = new QHBoxLayout(principalRow);
    principalLayout->setContentsMargins(0, 0, 0, 0);
    m_principal = new MoneyField(principalRow);
    m_principal->setObjectName(QStringLiteral("debtPrincipal"));
    m_principal->setAccessibleName(QStringLiteral("Principal amount"));
    m_principal->setValue(m_draft.debt().principal);
    principalLayout->addWidget(m_principal, 1);
    // The picker has no label of its own, because the row's label names the amount. The combo
    // therefore gets its own accessible name, description and tooltip.
    m_currency = new CurrencyPicker(QString(), m_draft.debt().currency, principalRow);
    m_currency->setObjectName(QStringLiteral("debtCurrency"));
    m_currency->comboBox()->setAccessibleName(QStringLiteral("Currency"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    m_currency->comboBox()->setToolTip(QStringLiteral("Currency"));
    // The currency and frequency pickers share one width, so they line up in their rows.
    m_currency->setFixedWidth(kPickerWidth);
    principalLayout->addWidget(m_currency);
    form->addRow(fieldLabel(QStringLiteral("Principal amount"), m_principal, host), principalRow);
}

void DebtEditorSheet::addDueRows(QFormLayout* form, QWidget* host)
{
    m_dueToggle = new QCheckBox(QStringLiteral("Due date"), host);
    m_dueToggle->setObjectName(QStringLiteral("dueToggle"));
    m_dueToggle->setChecked(m_draft.hasDue());
    form->addRow(m_dueToggle);
    // The field shows the draft's date, which is the default when the debt has none. refresh()
    // hides it while the switch is off.
    m_dueField = new CalendarPickerField(QStringLiteral("Due"), m_draft.due(), host);
    m_dueField->setObjectName(QStringLiteral("dueField"));
    form->addRow(m_dueField);

    m_note = TextFields::line(m_draft.debt().interestNote, host);
    m_note->setObjectName(QStringLiteral("interestNote"));
    m_note->setAccessibleName(QStringLiteral("Interest / terms note"));
    form->addRow(fieldLabel(QStringLiteral("Interest / terms note"), m_note, host), m_note);
}

void DebtEditorSheet::addPlanSection(QBoxLayout* column, QWidget* host)
{
    const Debt& debt = m_draft.debt();
    column->addSpacing(Theme::spacing(Theme::Spacing::S));
    QLabel* section = Labels::heading(QStringLiteral("Hire purchase"), host);
    section->setObjectName(QStringLiteral("hirePurchaseHeading"));
    column->addWidget(section);
    m_planToggle = new QCheckBox(QStringLiteral("Installment / hire-purchase plan"), host);
    m_planToggle->setObjectName(QStringLiteral("planToggle"));
    m_planToggle->setChecked(debt.isInstallment);
    column->addWidget(m_planToggle);

    m_planRow = new QWidget(host);
    auto* planLayout = new QHBoxLayout(m_planRow);
    planLayout->setContentsMargins(0, 0, 0, 0);
    // The buddy cannot be set yet because the installment field does not exist. It is set once the
    // field is built. The label stays on one line inside the horizontal row.
    QLabel* amountLabel = fieldLabel(QStringLiteral("Amount per installment"), nullptr, m_planRow);
    amountLabel->setWordWrap(false);
    planLayout->addWidget(amountLabel);
    m_installment = new MoneyField(m_planRow);
    m_installment->setObjectName(QStringLiteral("installmentAmount"));
    m_installment->setAccessibleName(QStringLiteral("Amount per installment"));
    m_installment->setValue(debt.installmentAmount);
    amountLabel->setBuddy(m_installment);
    planLayout->addWidget(m_installment, 1);
    m_frequency = new QComboBox(m_planRow);
    m_frequency->setObjectName(QStringLiteral("installmentFrequency"));
    for (RecurFrequency f : allRecurFrequencies())
        m_frequency->addItem(toString(f));
    // The frequency is chosen by its place in allRecurFrequencies(), the list the items came from.
    m_frequency->setCurrentIndex(int(allRecurFrequencies().indexOf(debt.installmentFrequency)));
    m_frequency->setAccessibleName(QStringLiteral("Frequency"));
    m_frequency->setAccessibleDescription(QStringLiteral("Frequency"));
    m_frequency->setToolTip(QStringLiteral("Frequency"));
    m_frequency->setFixedWidth(kPickerWidth);
    planLayout->addWidget(m_frequency);
    column->addWidget(m_planRow);

    m_caption = Labels::caption(QString(), host);
    m_caption->setObjectName(QStringLiteral("planCaption"));
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
}

void DebtEditorSheet::connectEdits()
{
    // An index outside allDebtKinds() falls back to IOwe.
    connect(m_type, &SegmentedControl::activated, this,
            [this](int index) { edit([&](DebtDraft& d) { d.setKind(allDebtKinds().value(index, DebtKind::IOwe)); }); });
    // Title, note and due-date edits go into the draft without a refresh. The sheet is redrawn on
    // the next edit that goes through edit().
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.setTitle(text); });
    connect(m_counterparty, &ContactField::textChanged, this,
            [this](const QString& text) { edit([&](DebtDraft& d) { d.setCounterparty(text); }); });
    connect(m_principal, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&](DebtDraft& d) { d.setPrincipal(value); }); });
    connect(m_currency, &CurrencyPicker::codeChanged, this,
            [this](const QString& code) { edit([&](DebtDraft& d) { d.setCurrency(code); }); });
    connect(m_dueToggle, &QCheckBox::toggled, this, [this](bool on) { edit([&](DebtDraft& d) { d.setHasDue(on); }); });
    connect(m_dueField, &CalendarPickerField::dateChanged, this,
            [this](const QDateTime& date) { m_draft.setDue(date); });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.setInterestNote(text); });
    connect(m_planToggle, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](DebtDraft& d) { d.setInstallment(on); }); });
    connect(m_installment, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&](DebtDraft& d) { d.setInstallmentAmount(value); }); });
    // QComboBox::activated fires only on the user's choice, not on setCurrentIndex. An index
    // outside the list falls back to Monthly.
    connect(m_frequency, &QComboBox::activated, this, [this](int index) {
        edit([&](DebtDraft& d) {
            d.setInstallmentFrequency(allRecurFrequencies().value(index, RecurFrequency::Monthly));
        });
    });
}

QString DebtEditorSheet::counterpartyLabel() const
{
    return m_draft.counterpartyLabel();
}

void DebtEditorSheet::refresh()
{
    m_counterparty->setLabel(counterpartyLabel());
    m_counterparty->lineEdit()->setAccessibleName(counterpartyLabel());
    m_dueField->setVisible(m_draft.hasDue());
    m_planRow->setVisible(m_draft.debt().isInstallment);
    // With no caption, the label is emptied and hidden rather than left showing an old line.
    const auto caption = m_draft.planCaption();
    m_caption->setText(caption.value_or(QString()));
    m_caption->setVisible(caption.has_value());
    // The primary button is enabled only while the draft passes canSave().
    setPrimaryEnabled(m_draft.canSave());
}

void DebtEditorSheet::save()
{
    // save() is a public slot, so it runs the save test itself rather than relying on the button
    // being disabled. The draft's isNew decides whether the record is added or replaced.
    if (m_draft.canSave())
        saveRecord(*this, m_store, DocumentChange::Debts, &AppData::debts, m_draft.toSave(), m_draft.isNew(),
                   QStringLiteral("debt"));
}

} // namespace kv

#include "gui/debts/DebtEditorSheet.h"

#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"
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
    , m_debt(std::move(debt))
    , m_isNew(isNew)
    , m_due(dates::addMonths(Clock::now(), 6))
{
    setObjectName(QStringLiteral("debtEditor"));
    setFixedWidth(kWidth);
    resize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("saveDebt"));
    if (m_debt.dueDate) {
        m_hasDue = true;
        m_due = *m_debt.dueDate;
    }

    QWidget* host = body();
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(Theme::spacing(Theme::Spacing::S));

    QStringList kinds;
    for (DebtKind kind : allDebtKinds())
        kinds << toString(kind);
    m_type = new SegmentedControl(QStringLiteral("Type"), kinds, host);
    m_type->setObjectName(QStringLiteral("debtType"));
    m_type->setCurrentIndex(int(allDebtKinds().indexOf(m_debt.kind)));
    form->addRow(fieldLabel(QStringLiteral("Type"), m_type, host), m_type);

    const QString titleText = QStringLiteral("Title (e.g. Car loan, Borrowed from Oru)");
    m_title = TextFields::line(m_debt.title, host);
    m_title->setObjectName(QStringLiteral("debtTitle"));
    m_title->setAccessibleName(titleText);
    form->addRow(fieldLabel(titleText, m_title, host), m_title);

    m_counterparty = new ContactField(store, QString(), m_debt.counterparty, host);
    m_counterparty->setObjectName(QStringLiteral("debtCounterparty"));
    form->addRow(m_counterparty);

    auto* principalRow = new QWidget(host);
    auto* principalLayout = new QHBoxLayout(principalRow);
    principalLayout->setContentsMargins(0, 0, 0, 0);
    m_principal = new MoneyField(principalRow);
    m_principal->setObjectName(QStringLiteral("debtPrincipal"));
    m_principal->setAccessibleName(QStringLiteral("Principal amount"));
    m_principal->setValue(m_debt.principal);
    principalLayout->addWidget(m_principal, 1);
    m_currency = new CurrencyPicker(QString(), m_debt.currency, principalRow);
    m_currency->setObjectName(QStringLiteral("debtCurrency"));
    m_currency->comboBox()->setAccessibleName(QStringLiteral("Currency"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    m_currency->comboBox()->setToolTip(QStringLiteral("Currency"));
    m_currency->setFixedWidth(kPickerWidth);
    principalLayout->addWidget(m_currency);
    form->addRow(fieldLabel(QStringLiteral("Principal amount"), m_principal, host), principalRow);

    m_dueToggle = new QCheckBox(QStringLiteral("Due date"), host);
    m_dueToggle->setObjectName(QStringLiteral("dueToggle"));
    m_dueToggle->setChecked(m_hasDue);
    form->addRow(m_dueToggle);
    m_dueField = new CalendarPickerField(QStringLiteral("Due"), m_due, host);
    m_dueField->setObjectName(QStringLiteral("dueField"));
    form->addRow(m_dueField);

    m_note = TextFields::line(m_debt.interestNote, host);
    m_note->setObjectName(QStringLiteral("interestNote"));
    m_note->setAccessibleName(QStringLiteral("Interest / terms note"));
    form->addRow(fieldLabel(QStringLiteral("Interest / terms note"), m_note, host), m_note);
    bodyLayout()->addLayout(form);

    bodyLayout()->addSpacing(Theme::spacing(Theme::Spacing::S));
    QLabel* section = Labels::heading(QStringLiteral("Hire purchase"), host);
    section->setObjectName(QStringLiteral("hirePurchaseHeading"));
    bodyLayout()->addWidget(section);
    m_planToggle = new QCheckBox(QStringLiteral("Installment / hire-purchase plan"), host);
    m_planToggle->setObjectName(QStringLiteral("planToggle"));
    m_planToggle->setChecked(m_debt.isInstallment);
    bodyLayout()->addWidget(m_planToggle);

    m_planRow = new QWidget(host);
    auto* planLayout = new QHBoxLayout(m_planRow);
    planLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* amountLabel = fieldLabel(QStringLiteral("Amount per installment"), nullptr, m_planRow);
    amountLabel->setWordWrap(false);
    planLayout->addWidget(amountLabel);
    m_installment = new MoneyField(m_planRow);
    m_installment->setObjectName(QStringLiteral("installmentAmount"));
    m_installment->setAccessibleName(QStringLiteral("Amount per installment"));
    m_installment->setValue(m_debt.installmentAmount);
    amountLabel->setBuddy(m_installment);
    planLayout->addWidget(m_installment, 1);
    m_frequency = new QComboBox(m_planRow);
    m_frequency->setObjectName(QStringLiteral("installmentFrequency"));
    for (RecurFrequency f : allRecurFrequencies())
        m_frequency->addItem(toString(f));
    m_frequency->setCurrentIndex(int(allRecurFrequencies().indexOf(m_debt.installmentFrequency)));
    m_frequency->setAccessibleName(QStringLiteral("Frequency"));
    m_frequency->setAccessibleDescription(QStringLiteral("Frequency"));
    m_frequency->setToolTip(QStringLiteral("Frequency"));
    m_frequency->setFixedWidth(kPickerWidth);
    planLayout->addWidget(m_frequency);
    bodyLayout()->addWidget(m_planRow);

    m_caption = Labels::caption(QString(), host);
    m_caption->setObjectName(QStringLiteral("planCaption"));
    m_caption->setWordWrap(true);
    bodyLayout()->addWidget(m_caption);
    bodyLayout()->addStretch(1);

    connect(m_type, &SegmentedControl::activated, this, [this](int index) {
        m_debt.kind = allDebtKinds().value(index, DebtKind::IOwe);
        refresh();
    });
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) { m_debt.title = text; });
    connect(m_counterparty, &ContactField::textChanged, this, [this](const QString& text) {
        m_debt.counterparty = text;
        refresh();
    });
    connect(m_principal, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_debt.principal = value;
        refresh();
    });
    connect(m_currency, &CurrencyPicker::codeChanged, this, [this](const QString& code) {
        m_debt.currency = code;
        refresh();
    });
    connect(m_dueToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_hasDue = on;
        refresh();
    });
    connect(m_dueField, &CalendarPickerField::dateChanged, this, [this](const QDateTime& date) { m_due = date; });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_debt.interestNote = text; });
    connect(m_planToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_debt.isInstallment = on;
        refresh();
    });
    connect(m_installment, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_debt.installmentAmount = value;
        refresh();
    });
    connect(m_frequency, &QComboBox::activated, this, [this](int index) {
        m_debt.installmentFrequency = allRecurFrequencies().value(index, RecurFrequency::Monthly);
        refresh();
    });
    connect(primaryButton(), &QPushButton::clicked, this, &DebtEditorSheet::save);
    refresh();
}

QString DebtEditorSheet::counterpartyLabel() const
{
    return m_debt.kind == DebtKind::OwedToMe ? QStringLiteral("Borrower / who owes me")
                                             : QStringLiteral("Lender / who I owe");
}

void DebtEditorSheet::refresh()
{
    m_counterparty->setLabel(counterpartyLabel());
    m_counterparty->lineEdit()->setAccessibleName(counterpartyLabel());
    m_dueField->setVisible(m_hasDue);
    m_planRow->setVisible(m_debt.isInstallment);
    const auto caption = debts::planCaption(m_debt);
    m_caption->setText(caption.value_or(QString()));
    m_caption->setVisible(caption.has_value());
    setPrimaryEnabled(debts::canSave(m_debt));
}

void DebtEditorSheet::save()
{
    if (!debts::canSave(m_debt))
        return;
    m_debt.dueDate = m_hasDue ? std::optional<QDateTime>(m_due) : std::nullopt;
    const Debt copy = m_debt;
    const bool isNew = m_isNew;
    closeWhenWritten(
        *this, writeRecord(m_store, DocumentChange::Debts, [&](AppData& d) { return debts::save(d, copy, isNew); }),
        QStringLiteral("debt"));
}

} // namespace kv

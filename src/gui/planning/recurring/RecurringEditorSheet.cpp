/*
 * Builds the recurring item form and routes its edits into a RecurringDraft; save() writes the
 * draft's rule to the store's recurring list. The category picker is filled from the draft's list
 * for the current type and refilled whenever the type really changes. Only the name and amount
 * affect whether the item can be saved, so only their edits go through edit(); refresh() does
 * nothing but enable or disable the primary button.
 */
#include "gui/planning/recurring/RecurringEditorSheet.h"

#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace kv {

RecurringEditorSheet::RecurringEditorSheet(AppStore& store, RecurringRule rule, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Recurring") : QStringLiteral("Edit Recurring"),
                     QStringLiteral("recurring item"), isNew, QSize(420, 460), parent)
    , m_store(store)
    , m_draft(store.data(), std::move(rule))
{
    setObjectName(QStringLiteral("recurringEditor"));
    addAmountRows();
    addScheduleRows();
    // Runs after addScheduleRows, because the category picker is created there.
    fillCategories();

    connectEdits();
    refresh();
}

void RecurringEditorSheet::addAmountRows()
{
    const RecurringRule& rule = m_draft.rule();
    m_name = addTextRow(QStringLiteral("Name"), rule.name, QStringLiteral("nameField"));

    QStringList types;
    for (TxType t : allTxTypes())
        types << toString(t);
    m_type = new SegmentedControl(QStringLiteral("Type"), types, body());
    m_type->setObjectName(QStringLiteral("typeControl"));
    // The segment order follows allTxTypes(), the same list that turns a segment index back into a
    // type.
    m_type->setCurrentIndex(int(allTxTypes().indexOf(rule.type)));
    form()->addRow(QStringLiteral("Type"), m_type);

    m_amount = addMoneyRow(QStringLiteral("Amount"), rule.amount, QStringLiteral("amountField"));
}

void RecurringEditorSheet::addScheduleRows()
{
    // A long category name ends in "…" in the closed picker rather than widening the sheet.
    m_category = new ElidingComboBox(body());
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    m_category->setAccessibleDescription(QStringLiteral("Category"));
    form()->addRow(QStringLiteral("Category"), m_category);

    m_frequency = new QComboBox(body());
    m_frequency->setObjectName(QStringLiteral("frequencyPicker"));
    m_frequency->setAccessibleDescription(QStringLiteral("Frequency"));
    for (RecurFrequency f : allRecurFrequencies())
        m_frequency->addItem(toString(f), int(f));
    // Frequencies are stored as int item data, so the rule's frequency is found by its value, not
    // by its position in the list.
    m_frequency->setCurrentIndex(m_frequency->findData(int(m_draft.rule().frequency)));
    form()->addRow(QStringLiteral("Frequency"), m_frequency);

    m_next = new CalendarPickerField(QStringLiteral("Next occurrence"), m_draft.rule().nextDate, body());
    m_next->setObjectName(QStringLiteral("nextField"));
    form()->addRow(m_next);
}

void RecurringEditorSheet::connectEdits()
{
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { edit([&] { m_draft.setName(text); }); });
    connect(m_type, &SegmentedControl::activated, this,
            [this](int index) { setType(allTxTypes().value(index, TxType::Expense)); });
    connect(m_amount, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&] { m_draft.setAmount(value); }); });
    // activated fires only when the user picks an item, so the clear-and-refill in fillCategories
    // never overwrites the draft's category.
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_draft.setCategory(m_category->itemData(index).toString()); });
    connect(m_frequency, &QComboBox::activated, this, [this](int index) {
        m_draft.setFrequency(static_cast<RecurFrequency>(m_frequency->itemData(index).toInt()));
    });
    connect(m_next, &CalendarPickerField::dateChanged, this,
            [this](const QDateTime& date) { m_draft.setNextDate(date); });
}

// An empty name and an amount of 0 keep Add off until both are given.
RecurringRule RecurringEditorSheet::newRule()
{
    RecurringRule r;
    r.id = QUuid::createUuid();
    r.name.clear();
    r.amount = 0;
    r.type = TxType::Expense;
    r.category = QStringLiteral("Bills");
    r.frequency = RecurFrequency::Monthly;
    r.nextDate = Clock::now();
    r.enabled = true;
    return r;
}

void RecurringEditorSheet::setType(TxType type)
{
    // The same type leaves the draft and the picker as they are, so the list is not rebuilt for
    // nothing.
    if (!m_draft.setType(type))
        return;
    // Brings the segment into line when setType is called from outside the control.
    m_type->setCurrentIndex(int(allTxTypes().indexOf(type)));
    fillCategories();
}

void RecurringEditorSheet::fillCategories()
{
    m_category->clear();
    for (const QString& name : m_draft.categories())
        m_category->addItem(Categories::labelled(name), name);
    // A category outside the list (hidden since) matches no entry and is kept as it is.
    m_category->setCurrentIndex(m_category->findData(m_draft.rule().category));
}

// Reads only the name and amount, through canSave.
void RecurringEditorSheet::refresh()
{
    setPrimaryEnabled(m_draft.canSave());
}

void RecurringEditorSheet::save()
{
    saveInto(m_store, DocumentChange::Recurring, &AppData::recurring, m_draft.rule());
}

} // namespace kv

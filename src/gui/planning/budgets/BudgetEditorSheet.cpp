/*
 * Builds the budget editor's form on the PlanningEditor frame and sends each control's edit into a
 * BudgetDraft, which holds the budget being edited and the rules its fields keep. The constructor
 * adds the category pickers and the limit, rollover and note rows, fills the subcategory picker
 * for the draft's category, and only then connects the controls and sets the primary button. Only
 * the limit's change passes through the frame's edit() wrapper, the one field that canSave reads;
 * save() writes the draft's budget into the store's budgets.
 */
#include "gui/planning/budgets/BudgetEditorSheet.h"

#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "gui/widgets/BoundedTextArea.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/MoneyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>

namespace kv {

BudgetEditorSheet::BudgetEditorSheet(AppStore& store, Budget budget, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Budget") : QStringLiteral("Edit Budget"), QStringLiteral("budget"),
                     isNew, QSize(420, 360), parent)
    , m_store(store)
    , m_draft(store.data(), std::move(budget), isNew)
{
    setObjectName(QStringLiteral("budgetEditor"));
    addCategoryRows();
    addLimitRows();
    // Runs after the draft has settled the category, which it may have chosen itself for a new
    // budget, so the subcategories listed match the category shown.
    fillSubcategories();

    connectEdits();
    // Sets the primary button from the limit the budget arrives with, so a new budget, at limit 0,
    // opens with it off.
    refresh();
}

void BudgetEditorSheet::addCategoryRows()
{
    // Long category names end in "…" in the closed pickers rather than widening the sheet.
    m_category = new ElidingComboBox(body());
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    for (const QString& name : m_draft.categories())
        m_category->addItem(Categories::labelled(name), name);
    // Each item shows the labelled name but keeps the raw category as its data; a category not
    // among those offered gives findData -1 and leaves the picker blank.
    m_category->setCurrentIndex(m_category->findData(m_draft.budget().category));
    m_category->setAccessibleDescription(QStringLiteral("Category"));
    form()->addRow(QStringLiteral("Category"), m_category);

    m_subcategory = new ElidingComboBox(body());
    m_subcategory->setObjectName(QStringLiteral("subcategoryPicker"));
    m_subcategory->setAccessibleDescription(QStringLiteral("Subcategory"));
    form()->addRow(QStringLiteral("Subcategory"), m_subcategory);
}

void BudgetEditorSheet::addLimitRows()
{
    const Budget& budget = m_draft.budget();
    m_limit = addMoneyRow(QStringLiteral("Monthly limit"), budget.monthlyLimit, QStringLiteral("limitField"));

    m_rollover = new QCheckBox(QStringLiteral("Roll over unspent to next month"), body());
    m_rollover->setObjectName(QStringLiteral("rolloverToggle"));
    m_rollover->setChecked(budget.rollover);
    form()->addRow(m_rollover);

    const QString noteTitle = QStringLiteral("Note \u2014 what is this for? (optional)");
    m_note = new BoundedTextArea(QString(), body());
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(noteTitle);
    m_note->setAccessibleName(noteTitle);
    m_note->setPlainText(budget.note);
    m_note->setTabChangesFocus(true);
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMaximumHeight(line * 3 + 12);
    m_note->setMinimumHeight(line + 12);
    form()->addRow(m_note);
    claimReturn(m_note);
}

void BudgetEditorSheet::connectEdits()
{
    // activated fires only on a user's choice, not on the setCurrentIndex and clear calls made
    // while filling, so refilling the subcategory picker writes nothing back into the draft.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        m_draft.setCategory(m_category->itemData(index).toString());
        // The draft may just have cleared the subcategory; refilling then selects the
        // whole-category item, and a kept name stays selected.
        fillSubcategories();
    });
    connect(m_subcategory, &QComboBox::activated, this,
            [this](int index) { m_draft.setSubcategory(m_subcategory->itemData(index).toString()); });
    connect(m_limit, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&] { m_draft.setMonthlyLimit(value); }); });
    connect(m_rollover, &QCheckBox::toggled, this, [this](bool on) { m_draft.setRollover(on); });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_draft.setNote(m_note->toPlainText()); });
}

Budget BudgetEditorSheet::newBudget()
{
    Budget b;
    b.id = QUuid::createUuid();
    // The draft replaces a new budget's category only when it is empty, so this one stays.
    b.category = QStringLiteral("Other");
    b.subcategory.clear();
    b.monthlyLimit = 0;
    b.note.clear();
    b.rollover = false;
    return b;
}

void BudgetEditorSheet::fillSubcategories()
{
    const QStringList subcats = m_draft.subcategories();
    m_subcategory->clear();
    // Empty data stands for the whole category, so an empty draft subcategory selects this first
    // item.
    m_subcategory->addItem(QStringLiteral("Whole category"), QString());
    for (const QString& name : subcats)
        m_subcategory->addItem(name, name);
    m_subcategory->setCurrentIndex(m_subcategory->findData(m_draft.budget().subcategory));
    // With no subcategories the row is hidden and the budget stays on the whole category.
    form()->setRowVisible(m_subcategory, !subcats.isEmpty());
}

void BudgetEditorSheet::refresh()
{
    setPrimaryEnabled(m_draft.canSave());
}

void BudgetEditorSheet::save()
{
    saveInto(m_store, DocumentChange::Budgets, &AppData::budgets, m_draft.budget());
}

} // namespace kv

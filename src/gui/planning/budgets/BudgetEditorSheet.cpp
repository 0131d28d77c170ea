#include "gui/planning/budgets/BudgetEditorSheet.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/PlanningFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/RecordLists.h"
#include "core/store/AppStore.h"
#include "gui/widgets/BoundedTextArea.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/MoneyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

BudgetEditorSheet::BudgetEditorSheet(AppStore& store, Budget budget, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Budget") : QStringLiteral("Edit Budget"), QStringLiteral("budget"),
                     isNew, QSize(420, 360), parent)
    , m_store(store)
    , m_budget(std::move(budget))
    // Long category names end in "…" in the closed pickers rather than widening the sheet.
    , m_category(new ElidingComboBox(body()))
    , m_subcategory(new ElidingComboBox(body()))
    , m_rollover(new QCheckBox(QStringLiteral("Roll over unspent to next month"), body()))
    , m_note(new BoundedTextArea(QString(), body()))
{
    setObjectName(QStringLiteral("budgetEditor"));
    const QStringList categories = CategoryLogic::expenseCategories(store.data());
    // A caller that passes no category gets the first one offered.
    if (isNew && m_budget.category.isEmpty() && !categories.isEmpty())
        m_budget.category = categories.first();

    m_category->setObjectName(QStringLiteral("categoryPicker"));
    for (const QString& name : categories)
        m_category->addItem(Categories::labelled(name), name);
    m_category->setCurrentIndex(m_category->findData(m_budget.category));
    m_category->setAccessibleDescription(QStringLiteral("Category"));
    form()->addRow(QStringLiteral("Category"), m_category);

    m_subcategory->setObjectName(QStringLiteral("subcategoryPicker"));
    m_subcategory->setAccessibleDescription(QStringLiteral("Subcategory"));
    form()->addRow(QStringLiteral("Subcategory"), m_subcategory);

    m_limit = addMoneyRow(QStringLiteral("Monthly limit"), m_budget.monthlyLimit, QStringLiteral("limitField"));

    m_rollover->setObjectName(QStringLiteral("rolloverToggle"));
    m_rollover->setChecked(m_budget.rollover);
    form()->addRow(m_rollover);

    const QString noteTitle = QStringLiteral("Note \u2014 what is this for? (optional)");
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(noteTitle);
    m_note->setAccessibleName(noteTitle);
    m_note->setPlainText(m_budget.note);
    m_note->setTabChangesFocus(true);
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMaximumHeight(line * 3 + 12);
    m_note->setMinimumHeight(line + 12);
    form()->addRow(m_note);
    claimReturn(m_note);

    fillSubcategories();

    connect(m_category, &QComboBox::activated, this,
            [this](int index) { setCategory(m_category->itemData(index).toString()); });
    connect(m_subcategory, &QComboBox::activated, this,
            [this](int index) { m_budget.subcategory = m_subcategory->itemData(index).toString(); });
    connect(m_limit, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_budget.monthlyLimit = value;
        refresh();
    });
    connect(m_rollover, &QCheckBox::toggled, this, [this](bool on) { m_budget.rollover = on; });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_budget.note = m_note->toPlainText(); });
    refresh();
}

Budget BudgetEditorSheet::newBudget()
{
    Budget b;
    b.id = QUuid::createUuid();
    b.category = QStringLiteral("Other");
    b.subcategory.clear();
    b.monthlyLimit = 0;
    b.note.clear();
    b.rollover = false;
    return b;
}

void BudgetEditorSheet::setCategory(const QString& category)
{
    m_budget.category = category;
    // A subcategory of the same name under the new category stays chosen.
    if (!planning::subcategoriesOf(m_store.data(), category).contains(m_budget.subcategory))
        m_budget.subcategory.clear();
    fillSubcategories();
}

void BudgetEditorSheet::fillSubcategories()
{
    const QStringList subcats = planning::subcategoriesOf(m_store.data(), m_budget.category);
    m_subcategory->clear();
    m_subcategory->addItem(QStringLiteral("Whole category"), QString());
    for (const QString& name : subcats)
        m_subcategory->addItem(name, name);
    m_subcategory->setCurrentIndex(m_subcategory->findData(m_budget.subcategory));
    form()->setRowVisible(m_subcategory, !subcats.isEmpty());
}

void BudgetEditorSheet::refresh()
{
    setPrimaryEnabled(m_budget.monthlyLimit > 0);
}

RecordWrite BudgetEditorSheet::confirm()
{
    const Budget budget = m_budget;
    const bool isNew = this->isNew();
    return writeRecord(m_store, DocumentChange::Budgets,
                       [&](AppData& data) { return storeRecord(data.budgets, budget, isNew); });
}

} // namespace kv

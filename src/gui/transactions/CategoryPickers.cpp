/*
 * Adds category and subcategory combos as two rows of a caller's form and reports the user's picks
 * by each item's stored data. The signals hang on activated, which fires only on user interaction,
 * so the refills in showCategories emit nothing.
 */
#include "gui/transactions/CategoryPickers.h"

#include "core/model/Catalogues.h"

#include <QComboBox>
#include <QFormLayout>

namespace kv {

CategoryPickers::CategoryPickers(QFormLayout* form, QWidget* parent)
    : QObject(parent)
    , m_form(form)
    , m_category(new QComboBox(parent))
    , m_subcategory(new QComboBox(parent))
{
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { emit categoryPicked(m_category->itemData(index).toString()); });
    m_form->addRow(QStringLiteral("Category"), m_category);
    m_subcategory->setObjectName(QStringLiteral("subcategoryPicker"));
    connect(m_subcategory, &QComboBox::activated, this,
            [this](int index) { emit subcategoryPicked(m_subcategory->itemData(index).toString()); });
    m_form->addRow(QStringLiteral("Subcategory"), m_subcategory);
}

void CategoryPickers::showCategories(const QStringList& categories, const QString& category, const QStringList& subcats,
                                     const QString& subcategory)
{
    m_category->clear();
    for (const QString& name : categories)
        m_category->addItem(Categories::labelled(name), name);
    // findData gives −1 for a category outside the list, leaving no entry selected.
    m_category->setCurrentIndex(m_category->findData(category));

    m_subcategory->clear();
    m_subcategory->addItem(QStringLiteral("\u2014"), QString());
    for (const QString& name : subcats)
        m_subcategory->addItem(name, name);
    // A stored subcategory the category does not list is appended, so it shows and can be set back
    // to the none entry.
    if (!subcategory.isEmpty() && !subcats.contains(subcategory))
        m_subcategory->addItem(subcategory, subcategory);
    // An empty subcategory matches the none entry's empty data.
    m_subcategory->setCurrentIndex(m_subcategory->findData(subcategory));
}

void CategoryPickers::setShown(bool shown)
{
    m_form->setRowVisible(m_category, shown);
    // More than one item means something besides the none entry. With no subcategories and none
    // stored the count is 1, so the row hides.
    m_form->setRowVisible(m_subcategory, shown && m_subcategory->count() > 1);
}

} // namespace kv

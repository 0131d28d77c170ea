#pragma once

#include <QObject>
#include <QStringList>

class QComboBox;
class QFormLayout;

namespace kv {

// The editor's "Category" and "Subcategory" rows of its form. The category picker offers the
// categories of the type (a category outside them shows no entry and stays); the subcategory
// picker "—" (none) and the category's subcategories, shown only where there is one to pick or a
// stored one the category does not list, so it can be seen and cleared.
class CategoryPickers : public QObject
{
    Q_OBJECT

public:
    // Adds the two rows to `form`, whose widget is `parent`.
    CategoryPickers(QFormLayout* form, QWidget* parent);

    void showCategories(const QStringList& categories, const QString& category, const QStringList& subcats,
                        const QString& subcategory);
    // Hidden while the parts carry the categories.
    void setShown(bool shown);

signals:
    void categoryPicked(const QString& category);
    void subcategoryPicked(const QString& subcategory);

private:
    QFormLayout* m_form;
    QComboBox* m_category;
    QComboBox* m_subcategory;
};

} // namespace kv

#pragma once

#include "gui/widgets/SheetDialog.h"

#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AppStore;
class CategoryColumn;
class Chip;

// The category manager: the expense and income columns side by side, then the subcategories of
// one chosen category as removable chips. Every change is written at once; "Done" only closes.
// Return in an add field adds; it never closes the sheet.
class CategoryManagerSheet : public SheetDialog
{
    Q_OBJECT

public:
    CategoryManagerSheet(AppStore& store, QWidget* parent = nullptr);

    void setSubcategoryCategory(const QString& name);

private:
    void addSub();
    void refresh();
    void rebuildChips();

    AppStore& m_store;
    CategoryColumn* m_expense;
    CategoryColumn* m_income;
    QString m_subCategory = QStringLiteral("Groceries");
    QComboBox* m_picker;
    QLineEdit* m_newSub;
    QPushButton* m_addSub;
    QWidget* m_strip;
    QHBoxLayout* m_stripLayout;
    QLabel* m_none;
    QList<Chip*> m_chips;
    QStringList m_shownPicker;
    QStringList m_shownSubs;
    bool m_chipsBuilt = false;
};

} // namespace kv

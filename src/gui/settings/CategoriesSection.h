#pragma once

#include "gui/settings/SettingsSection.h"

class QPushButton;

namespace kv {

// "Categories & rules": the ways to the category manager, the rules and the merchant logos.
class CategoriesSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit CategoriesSection(AppStore& store, QWidget* parent = nullptr);

signals:
    void categoriesRequested();
    void rulesRequested();
    void logosRequested();

protected:
    void refresh() override {}

private:
    QPushButton* m_categories;
    QPushButton* m_rules;
    QPushButton* m_logos;
};

} // namespace kv

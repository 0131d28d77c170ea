#pragma once

#include "gui/settings/SettingsSection.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kv {

class DecimalField;

// "Automation": the round-up of new expenses into a savings goal. Turning it off hides the step and
// the goal but keeps both stored.
class AutomationSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit AutomationSection(AppStore& store, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    void refreshGoals();

    QCheckBox* m_toggle;
    QWidget* m_details;
    DecimalField* m_step;
    QLabel* m_symbol;
    QComboBox* m_goal;
};

} // namespace kv

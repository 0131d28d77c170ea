#pragma once

#include "gui/settings/SettingsSection.h"

class QLineEdit;

namespace kv {

// "Profile": the name used in greetings and AI chats, stored as typed.
class ProfileSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit ProfileSection(AppStore& store, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    QLineEdit* m_name;
};

} // namespace kv

#pragma once

#include "gui/settings/SettingsSection.h"

class QPushButton;

namespace kv {

struct Confirmation;

// "Danger zone": deletes every record and the rate table, keeping the settings, after a
// confirmation whose default answer is Cancel. The deletion is one change of the document, saved
// like any other, so the backups keep the file it replaces.
class DangerZoneSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit DangerZoneSection(AppStore& store, QWidget* parent = nullptr);

    static Confirmation question();

protected:
    void refresh() override {}

private:
    void deleteAll();

    QPushButton* m_deleteAll;
};

} // namespace kv

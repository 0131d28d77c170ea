#pragma once

#include "gui/settings/SettingsSection.h"

class QLabel;
class QPushButton;

namespace kv {

class WorkingButton;

// "Sync & backup": the sync folder (choose, reload, leave) through the store's sync-folder service,
// its status line, and the daily backups folder. Failures go to the store's lastError.
class SyncSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit SyncSection(AppStore& store, QWidget* parent = nullptr);

    static QString chooserTitle();

protected:
    void refresh() override;

private:
    void chooseFolder();

    QWidget* m_synced;
    QLabel* m_path;
    WorkingButton* m_reload;
    WorkingButton* m_disconnect;
    QWidget* m_unsynced;
    WorkingButton* m_choose;
    QLabel* m_status;
    QPushButton* m_revealBackups;
};

} // namespace kv

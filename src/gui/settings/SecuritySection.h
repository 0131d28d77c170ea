#pragma once

#include "gui/settings/SettingsSection.h"

class QCheckBox;

namespace kv {

// "Security & alerts": the lock (read at the next launch) and the daily notifications. Turning
// notifications on asks the notification service, then runs the day's checks (at most once a day).
class SecuritySection : public SettingsSection
{
    Q_OBJECT

public:
    explicit SecuritySection(AppStore& store, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    void notificationsTurnedOn();

    QCheckBox* m_lock;
    QCheckBox* m_notifications;
};

} // namespace kv

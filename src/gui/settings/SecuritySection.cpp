/*
 * Shows two settings as check boxes, the lock and notifications, each toggle writing straight into
 * the stored settings. refresh sets the boxes from the store with their signals blocked, so
 * showing a stored value never writes it back. Turning notifications on also asks for notification
 * permission and then runs the checks.
 */
#include "gui/settings/SecuritySection.h"

#include "core/store/AppStore.h"
#include "platform/notify/Notifier.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace kv {

SecuritySection::SecuritySection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Security & alerts"), parent)
    , m_lock(new QCheckBox(QStringLiteral("Require password to open"), this))
    , m_notifications(new QCheckBox(QStringLiteral("Enable notifications (bills, budgets, anomalies)"), this))
{
    setObjectName(QStringLiteral("securitySection"));
    m_lock->setObjectName(QStringLiteral("lockToggle"));
    m_notifications->setObjectName(QStringLiteral("notificationsToggle"));
    addRow(m_lock);
    addRow(m_notifications);
    addCaption(QStringLiteral("The lock takes effect next launch. Notifications fire once per day for upcoming bills, "
                              "budget breaches, and unusual spending."));

    connect(m_lock, &QCheckBox::toggled, this,
            [this](bool on) { editSettings([on](AppSettings& s) { s.requireBiometricUnlock = on; }); });
    connect(m_notifications, &QCheckBox::toggled, this, [this](bool on) {
        editSettings([on](AppSettings& s) { s.notificationsEnabled = on; });
        // Only turning on starts the request; turning off just writes the setting.
        if (on)
            notificationsTurnedOn();
    });
    startRefreshing();
}

void SecuritySection::refresh()
{
    const AppSettings& s = m_store.data().settings;
    // Blocked so setChecked does not emit toggled and start another edit or a permission request.
    const QSignalBlocker lock(m_lock);
    m_lock->setChecked(s.requireBiometricUnlock);
    const QSignalBlocker notifications(m_notifications);
    m_notifications->setChecked(s.notificationsEnabled);
}

void SecuritySection::notificationsTurnedOn()
{
    // The answer changes nothing: the setting stays on and the day's check runs either way. The
    // store outlives the page, so the check still runs when the page has gone meanwhile.
    AppStore* store = &m_store;
    // The callback captures the store, not this section, so it does not touch the page's members.
    Notifier::requestAuthorization(store, [store](bool) { Notifier::runChecks(*store, store); });
}

} // namespace kv

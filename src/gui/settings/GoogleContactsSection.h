#pragma once

#include "gui/settings/SettingsSection.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class BusyIndicator;
class WorkingButton;

// "Google Contacts": the OAuth client and Connect while no refresh token is stored, then Sync now
// and Disconnect. The client secret is kept in the secret store by the store, never in the data
// file. Progress and results are the Google contacts service's busy flag and status line.
class GoogleContactsSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit GoogleContactsSection(AppStore& store, QWidget* parent = nullptr);

    static QString clientIdLabel();
    static QString clientSecretLabel();
    static QString helpText();

protected:
    void refresh() override;

private:
    QLineEdit* addField(QWidget* owner, const QString& label, const QString& name);

    QWidget* m_connected = nullptr;
    WorkingButton* m_sync = nullptr;
    QPushButton* m_disconnect = nullptr;
    QWidget* m_signIn = nullptr;
    QLineEdit* m_clientId = nullptr;
    QLineEdit* m_clientSecret = nullptr;
    WorkingButton* m_connect = nullptr;
    BusyIndicator* m_busy = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace kv

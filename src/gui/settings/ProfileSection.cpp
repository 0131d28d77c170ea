#include "gui/settings/ProfileSection.h"

#include "core/store/AppStore.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/TextFields.h"

#include <QLineEdit>

namespace kv {

ProfileSection::ProfileSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Profile"), parent)
    , m_name(TextFields::line(QString(), this))
{
    setObjectName(QStringLiteral("profileSection"));
    const QString label = QStringLiteral("Your name (used in greetings & AI chats)");
    m_name->setObjectName(QStringLiteral("userNameField"));
    m_name->setAccessibleName(label);
    m_name->setFixedWidth(280);
    auto* holder = new QWidget(this);
    // A buddy label reads "&" as a mnemonic marker: doubled, it shows as itself.
    captionedRow(holder, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), m_name)->addWidget(m_name);
    addRow(holder);

    // textChanged, not textEdited: a screen reader sets the text as a whole.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { editSettings([&text](AppSettings& s) { s.userName = text; }); });
    startRefreshing();
}

void ProfileSection::refresh()
{
    showStored(m_name, m_store.data().settings.userName);
}

} // namespace kv

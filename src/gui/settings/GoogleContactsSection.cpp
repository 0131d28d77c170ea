/*
 * Shows either the connected rows (sync and disconnect) or the sign-in rows (client ID, secret,
 * connect), never both. Which set shows depends on whether the stored refresh token is empty. Each
 * edit of the two fields is written straight to settings. The buttons only ask the store's Google
 * service to act. The service's busyChanged and statusChanged signals run refresh() again, which
 * redraws the buttons, the indicator and the status line. Label and help wording are static
 * functions, so they can be read without a section.
 */
#include "gui/settings/GoogleContactsSection.h"

#include "core/store/AppStore.h"
#include "core/store/GoogleContactsService.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LinkLabel.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/WorkingButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// The help sentence is split around the address, so the link label and helpText() build the same
// words from the same pieces.
const QString kConsoleUrl = QStringLiteral("https://console.cloud.google.com/apis/credentials");
const QString kHelpBefore = QStringLiteral("Create a Desktop OAuth client at ");
const QString kHelpAfter = QStringLiteral(" (enable the People API), then paste the Client ID here. Contacts sync "
                                          "read-only and never leave your computer.");

} // namespace

QString GoogleContactsSection::clientIdLabel()
{
    return QStringLiteral("Google OAuth Client ID");
}

QString GoogleContactsSection::clientSecretLabel()
{
    return QStringLiteral("Client Secret (Desktop app)");
}

QString GoogleContactsSection::helpText()
{
    return kHelpBefore + kConsoleUrl + kHelpAfter;
}

GoogleContactsSection::GoogleContactsSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Google Contacts"), parent)
    , m_connected(new QWidget(this))
    , m_signIn(new QWidget(this))
{
    setObjectName(QStringLiteral("googleContactsSection"));
    m_connected->setObjectName(QStringLiteral("googleConnectedRows"));
    m_signIn->setObjectName(QStringLiteral("googleSignInRows"));

    // column() gives the widget a vertical layout. addField relies on it, since it appends to
    // owner->layout().
    QVBoxLayout* connected = column(m_connected);
    auto* mark = new QHBoxLayout;
    auto* icon = new IconLabel(QStringLiteral("checkmark.circle.fill"), 16, Theme::green(), m_connected);
    mark->addWidget(icon);
    QLabel* connectedText =
        Labels::make(QStringLiteral("Connected"), Theme::TextStyle::Body, Theme::green(), m_connected);
    connectedText->setObjectName(QStringLiteral("googleConnectedLabel"));
    mark->addWidget(connectedText);
    mark->addStretch(1);
    connected->addLayout(mark);
    auto* actions = new QHBoxLayout;
    m_sync = new WorkingButton(icons::icon(QStringLiteral("arrow.clockwise")), QStringLiteral("Sync now"), m_connected);
    m_sync->setObjectName(QStringLiteral("googleSyncNowButton"));
    m_disconnect = new QPushButton(QStringLiteral("Disconnect"), m_connected);
    m_disconnect->setObjectName(QStringLiteral("googleDisconnectButton"));
    Theme::setTextColor(m_disconnect, Theme::red());
    actions->addWidget(m_sync);
    actions->addStretch(1);
    actions->addWidget(m_disconnect);
    connected->addLayout(actions);
    addRow(m_connected);

    QVBoxLayout* signIn = column(m_signIn);
    m_clientId = addField(m_signIn, clientIdLabel(), QStringLiteral("googleClientIdField"));
    m_clientSecret = addField(m_signIn, clientSecretLabel(), QStringLiteral("googleClientSecretField"));
    // The secret is never shown as typed; its accessible description at refresh says only whether
    // one is set.
    m_clientSecret->setEchoMode(QLineEdit::Password);
    m_connect = new WorkingButton(icons::icon(QStringLiteral("person.crop.circle.badge.plus")),
                                  QStringLiteral("Connect Google Contacts"), m_signIn);
    m_connect->setObjectName(QStringLiteral("connectGoogleContactsButton"));
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(m_connect);
    connectRow->addStretch(1);
    signIn->addLayout(connectRow);
    addRow(m_signIn);

    // One indicator serves both row sets and sits below them, so it shows under whichever set is
    // visible.
    m_busy = new BusyIndicator(this);
    m_busy->setObjectName(QStringLiteral("googleBusyIndicator"));
    m_busy->setAccessibleName(QStringLiteral("Working"));
    auto* busyRow = new QHBoxLayout;
    busyRow->addWidget(m_busy);
    busyRow->addStretch(1);
    addRow(busyRow);

    m_status = addCaption(QString());
    m_status->setObjectName(QStringLiteral("googleStatusLine"));

    auto* help = new LinkLabel(kHelpBefore, kConsoleUrl, kConsoleUrl, kHelpAfter, this);
    help->setObjectName(QStringLiteral("googleHelpCaption"));
    help->setFont(Theme::font(Theme::TextStyle::Caption));
    Theme::setTextColor(help, Theme::tertiaryLabel());
    // The accessible name is the plain sentence, so a screen reader reads the help as a whole
    // rather than as separate link pieces.
    help->setAccessibleName(helpText());
    help->setWordWrap(true);
    connect(help, &QLabel::linkActivated, this, [](const QString& url) { links::open(QUrl(url)); });
    addRow(help);

    // textChanged, not textEdited: a screen reader sets the text as a whole. Stored as typed.
    connect(m_clientId, &QLineEdit::textChanged, this,
            [this](const QString& text) { editSettings([&text](AppSettings& s) { s.googleClientID = text; }); });
    // Every change of text is written at once, empty text included, with no check of its form.
    connect(m_clientSecret, &QLineEdit::textChanged, this,
            [this](const QString& text) { editSettings([&text](AppSettings& s) { s.googleClientSecret = text; }); });
    // These three calls only start the work; the outcome comes back through the two signals
    // connected below.
    connect(m_connect, &QPushButton::clicked, this, [this] { m_store.google().connectGoogle(); });
    connect(m_sync, &QPushButton::clicked, this, [this] { m_store.google().syncGoogleContacts(); });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_store.google().disconnectGoogle(); });
    connect(&store.google(), &GoogleContactsService::busyChanged, this, &GoogleContactsSection::refresh);
    connect(&store.google(), &GoogleContactsService::statusChanged, this, &GoogleContactsSection::refresh);
    startRefreshing();
}

// Builds a 280-pixel field named after its caption, puts it in a captioned row and appends that
// row to the owner's layout, which must already exist.
QLineEdit* GoogleContactsSection::addField(QWidget* owner, const QString& label, const QString& name)
{
    auto* edit = TextFields::line(QString(), owner);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setFixedWidth(280);
    auto* holder = new QWidget(owner);
    captionedRow(holder, label, edit)->addWidget(edit);
    owner->layout()->addWidget(holder);
    return edit;
}

void GoogleContactsSection::refresh()
{
    const AppSettings& s = m_store.data().settings;
    // Any non-empty token counts as connected; its content is not checked here.
    const bool connected = !s.googleRefreshToken.isEmpty();
    const bool busy = m_store.google().busy();
    // Off while a step runs (signing in, syncing); the button pressed keeps the keyboard meanwhile.
    // Exactly empty: a Client ID of spaces is the user's to try.
    m_connect->setWorking(busy);
    // Connect needs only a client ID, not a secret. For example, an ID "x" while idle enables it,
    // and the same ID while busy turns it off.
    m_connect->setEnabled(!s.googleClientID.isEmpty() && !busy);
    // Sync shares the same busy state, so signing in also turns Sync off, even though it is hidden
    // then.
    m_sync->setWorking(busy);
    m_sync->setEnabled(!busy);
    if (connected)
        showInstead(m_connected, m_signIn, m_sync);
    else
        showInstead(m_signIn, m_connected, m_clientId);

    showStored(m_clientId, s.googleClientID);
    showStored(m_clientSecret, s.googleClientSecret);
    m_clientSecret->setAccessibleDescription(s.googleClientSecret.isEmpty() ? QStringLiteral("Not set")
                                                                            : QStringLiteral("Secret set"));

    // Runs and shows only while the service is busy; stopped and hidden otherwise.
    m_busy->setRunning(busy);
    m_busy->setVisible(busy);
    // With no status from the service, the line is set to empty text.
    const std::optional<QString> status = m_store.google().status();
    a11y::showStatus(m_status, status.value_or(QString()));
}

} // namespace kv

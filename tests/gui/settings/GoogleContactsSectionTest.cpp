// The Google Contacts section: its two sets of rows by connection, the enabled rules of its
// buttons, the client secret kept out of the data file, and a sign-in, sync and disconnect driven
// from its buttons against fake auth, token and People servers on 127.0.0.1.
#include "ChildByName.h"
#include "ScopedEnv.h"
#include "SettingsFixture.h"

#include "FakeHttpServer.h"
#include "core/contacts/GoogleSignIn.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/SecretStore.h"
#include "gui/settings/GoogleContactsSection.h"
#include "gui/settings/SettingsPage.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/SectionHeader.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <optional>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray peoplePage(const QStringList& names)
{
    QJsonArray list;
    for (const QString& name : names) {
        list.append(QJsonObject{{"resourceName", "people/" + name.toLower()},
                                {"names", QJsonArray{QJsonObject{{"displayName", name}}}}});
    }
    return QJsonDocument(QJsonObject{{"connections", list}}).toJson(QJsonDocument::Compact);
}

// The browser: follows the authorization address back to the loopback redirect with a code and
// the sign-in's own state.
void answerInBrowser(const QUrl& authorization)
{
    const QUrlQuery items(authorization);
    const QUrl redirect(items.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    const QByteArray query =
        "code=c0de&state=" + QUrl::toPercentEncoding(items.queryItemValue("state", QUrl::FullyDecoded));
    auto* socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, query] { socket->write("GET /?" + query + " HTTP/1.1\r\n\r\n"); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

QStringList contactNames(const AppStore& store)
{
    QStringList out;
    for (const Contact& c : store.data().contacts)
        out << c.name;
    return out;
}

class GoogleSectionTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        authUrl.emplace("QUORB_URL_GOOGLE_AUTH", "http://127.0.0.1:9");
        tokenUrl.emplace("QUORB_URL_GOOGLE_TOKEN", tokens.baseUrl().toUtf8());
        peopleUrl.emplace("QUORB_URL_PEOPLE", people.baseUrl().toUtf8());
        contacts::GoogleSignInOptions options;
        options.openBrowser = [this](const QUrl& url) {
            ++browserOpened;
            answerInBrowser(url);
        };
        store->google().setSignInOptions(options);
        view = std::make_unique<SettingsPage>(*store);
        section = test::child<GoogleContactsSection>(view, "googleContactsSection");
        view->resize(1000, 640);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        peopleUrl.reset();
        tokenUrl.reset();
        authUrl.reset();
        SettingsTest::TearDown();
    }

    bool showsConnectedRows() const
    {
        return test::child<QWidget>(section, "googleConnectedRows")->isVisible() &&
               !test::child<QWidget>(section, "googleSignInRows")->isVisible();
    }
    bool showsSignInRows() const
    {
        return !test::child<QWidget>(section, "googleConnectedRows")->isVisible() &&
               test::child<QWidget>(section, "googleSignInRows")->isVisible();
    }

    FakeHttpServer tokens;
    FakeHttpServer people;
    std::optional<ScopedEnv> authUrl;
    std::optional<ScopedEnv> tokenUrl;
    std::optional<ScopedEnv> peopleUrl;
    int browserOpened = 0;
    std::unique_ptr<SettingsPage> view;
    GoogleContactsSection* section = nullptr;
};

} // namespace

TEST_F(GoogleSectionTest, SitsInItsSlotWithItsTextsAndTheSignInRowsWhileNotConnected)
{
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(test::child<QVBoxLayout>(view, "googleContactsSlot")->indexOf(section), 0);
    EXPECT_EQ(section->header()->title(), QStringLiteral("Google Contacts"));
    EXPECT_TRUE(showsSignInRows());
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientIdField")->accessibleName(),
              QStringLiteral("Google OAuth Client ID"));
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientSecretField")->accessibleName(),
              QStringLiteral("Client Secret (Desktop app)"));
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientSecretField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(test::child<QPushButton>(section, "connectGoogleContactsButton")->text(),
              QStringLiteral("Connect Google Contacts"));
    EXPECT_EQ(test::child<QPushButton>(section, "googleSyncNowButton")->text(), QStringLiteral("Sync now"));
    EXPECT_EQ(test::child<QPushButton>(section, "googleDisconnectButton")->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(test::child<BusyIndicator>(section, "googleBusyIndicator")->isHidden());
    EXPECT_TRUE(test::child<QLabel>(section, "googleStatusLine")->isHidden());
    auto* help = test::child<QLabel>(section, "googleHelpCaption");
    EXPECT_EQ(help->accessibleName(),
              QStringLiteral("Create a Desktop OAuth client at https://console.cloud.google.com/apis/credentials "
                             "(enable the People API), then paste the Client ID here. Contacts sync read-only and "
                             "never leave your computer."));
    EXPECT_FALSE(help->accessibleName().contains(QStringLiteral("Mac")));
}

TEST_F(GoogleSectionTest, ConnectIsEnabledByAnyClientIdWhileNotBusyAndTheSecretMayBeEmpty)
{
    struct Case
    {
        QString clientId;
        bool busy;
        bool enabled;
    };
    const QList<Case> cases{{"", false, false},   {"   ", false, true}, {"cid", false, true},
                            {"cid", true, false}, {"", true, false},    {"\t", false, true}};
    for (const Case& c : cases) {
        test::child<QLineEdit>(section, "googleClientIdField")->setText(c.clientId);
        store->google().setBusy(c.busy);
        EXPECT_EQ(store->data().settings.googleClientID, c.clientId);
        EXPECT_EQ(test::child<QPushButton>(section, "connectGoogleContactsButton")->isEnabled(), c.enabled)
            << c.clientId.toStdString() << c.busy;
        EXPECT_EQ(test::child<BusyIndicator>(section, "googleBusyIndicator")->isVisible(), c.busy);
    }
    store->google().setBusy(false);
}

TEST_F(GoogleSectionTest, TheFieldsStoreAsTypedAndTheSecretGoesToTheSecretStoreOnly)
{
    typeInto(test::child<QLineEdit>(section, "googleClientIdField"), QStringLiteral(" cid.apps "));
    typeInto(test::child<QLineEdit>(section, "googleClientSecretField"), QStringLiteral("GOCSPX-shh"));
    EXPECT_EQ(store->data().settings.googleClientID, QStringLiteral(" cid.apps "));
    EXPECT_EQ(store->data().settings.googleClientSecret, QStringLiteral("GOCSPX-shh"));
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientSecretField")->accessibleDescription(),
              QStringLiteral("Secret set"));

    const QJsonObject settings = savedDocument().value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("googleClientID")).toString(), QStringLiteral(" cid.apps "));
    EXPECT_EQ(settings.value(QStringLiteral("googleClientSecret")).toString(), QString());
    QFile file(store->saves().dataFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("GOCSPX-shh"));
    FileSecretStore secrets(QDir(store->locations().dataDirectory).filePath(QStringLiteral("secrets.json")));
    const Result<SecretMap> stored = secrets.readAll(secretSettingKeys());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.value().value(QStringLiteral("googleClientSecret")), QStringLiteral("GOCSPX-shh"));

    // A change from elsewhere shows in the fields without being written back.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.googleClientID = QStringLiteral("other"); });
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientIdField")->text(), QStringLiteral("other"));
}

TEST_F(GoogleSectionTest, ConnectSignsInSyncsAndSwitchesToTheConnectedRows)
{
    tokens.reply(200, R"({"access_token":"acc","expires_in":3600,"refresh_token":"ref"})");
    people.reply(200, peoplePage({"Zoe", "Al"}));
    typeInto(test::child<QLineEdit>(section, "googleClientIdField"), QStringLiteral("cid"));
    test::child<QPushButton>(section, "connectGoogleContactsButton")->click();
    EXPECT_TRUE(test::child<BusyIndicator>(section, "googleBusyIndicator")->isVisible());
    EXPECT_FALSE(test::child<QPushButton>(section, "connectGoogleContactsButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }, 10000));

    EXPECT_EQ(browserOpened, 1);
    EXPECT_TRUE(showsConnectedRows());
    EXPECT_TRUE(test::child<QPushButton>(section, "googleSyncNowButton")->isEnabled());
    EXPECT_TRUE(test::child<BusyIndicator>(section, "googleBusyIndicator")->isHidden());
    EXPECT_TRUE(test::child<QLabel>(section, "googleStatusLine")->isVisible());
    EXPECT_EQ(test::child<QLabel>(section, "googleStatusLine")->text(), QStringLiteral("Synced 2 Google contacts."));
    EXPECT_EQ(contactNames(*store), (QStringList{"Al", "Zoe"}));
    EXPECT_EQ(store->data().settings.googleRefreshToken, QStringLiteral("ref"));
}

TEST_F(GoogleSectionTest, SyncNowIsDisabledWhileBusyAndDisconnectKeepsTheLastStatusLine)
{
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.googleClientID = QStringLiteral("cid");
        d.settings.googleRefreshToken = QStringLiteral("ref");
        d.settings.googleAccessToken = QStringLiteral("acc");
        d.settings.googleTokenExpiry = utc(2026, 3, 5, 23);
    });
    EXPECT_TRUE(showsConnectedRows());

    people.reply(200, peoplePage({"Bo"}));
    test::child<QPushButton>(section, "googleSyncNowButton")->click();
    EXPECT_FALSE(test::child<QPushButton>(section, "googleSyncNowButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }, 10000));
    EXPECT_TRUE(test::child<QPushButton>(section, "googleSyncNowButton")->isEnabled());
    EXPECT_EQ(test::child<QLabel>(section, "googleStatusLine")->text(), QStringLiteral("Synced 1 Google contacts."));
    EXPECT_EQ(people.lastRequest().header("authorization"), "Bearer acc");
    EXPECT_EQ(contactNames(*store), QStringList{"Bo"});

    test::child<QPushButton>(section, "googleDisconnectButton")->click(); // at once, no confirmation
    EXPECT_TRUE(confirmations.asked.isEmpty());
    EXPECT_TRUE(showsSignInRows());
    EXPECT_TRUE(store->data().settings.googleRefreshToken.isEmpty());
    EXPECT_EQ(test::child<QLineEdit>(section, "googleClientIdField")->text(), QStringLiteral("cid"));
    EXPECT_TRUE(test::child<QLabel>(section, "googleStatusLine")->isVisible());
    EXPECT_EQ(test::child<QLabel>(section, "googleStatusLine")->text(), QStringLiteral("Disconnected."));
}

// Connect and Sync now keep the keyboard through the step they start; once Connect has signed in,
// the keyboard is on Sync now, which takes its place, rather than further down the page.
TEST_F(GoogleSectionTest, TheButtonPressedKeepsTheKeyboardThroughItsStep)
{
    tokens.reply(200, R"({"access_token":"acc","expires_in":3600,"refresh_token":"ref"})");
    people.reply(200, peoplePage({"Zoe"}));
    typeInto(test::child<QLineEdit>(section, "googleClientIdField"), QStringLiteral("cid"));
    view->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return view->isActiveWindow(); }));
    auto* sync = test::child<QPushButton>(section, "googleSyncNowButton");
    const struct
    {
        const char* pressed;
        QPushButton* then;
    } steps[] = {
        {"connectGoogleContactsButton", sync},
        {"googleSyncNowButton", sync},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pressed);
        auto* button = test::child<QPushButton>(section, step.pressed);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        pressKey(button, Qt::Key_Space);
        ASSERT_TRUE(store->google().busy());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), button);
        ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }, 10000));
        EXPECT_TRUE(showsConnectedRows());
        EXPECT_TRUE(step.then->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), step.then);
    }
}

// The contacts screen as a person uses it: search by name or e-mail over the count of all contacts,
// the empty hints, the row texts a screen reader reads, the header by connection and busy state,
// the editor and the contacts-file import through the file panel.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "MenuDriving.h"
#include "ScopedEnv.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/store/DocumentSize.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/SaveQueue.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/contacts/ContactsModel.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/contacts/GoogleStateBar.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

// Builds a contact with all four shown fields set. The source decides the badge and the imported
// flag checked later.
Contact person(const QString& name, const QString& email, const QString& phone, const QString& source)
{
    Contact c;
    c.name = name;
    c.email = email;
    c.phone = phone;
    c.source = source;
    return c;
}

// File dialogs for the tests: only openFile answers, with the path the test sets. Every other
// dialog cancels or declines.
class ScriptedFiles : public FileDialogs
{
public:
    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    // An unset path returns nullopt, which reads as a cancelled pick.
    std::optional<QString> openFile(const QString&) override { return path; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
    std::optional<QString> path;
};

class ContactsPageTest : public ::testing::Test
{
protected:
    // The page is built only after the store holds four contacts, one from each source used below
    // (google, mac, manual, other). The page therefore starts with them.
    void SetUp() override
    {
        store->edit(DocumentChange::Contacts, [](AppData& d) {
            d.contacts = {person("Ann Lee", "ann@work.example", "555 0100", "google"),
                          person("Bob", "", "555 0200", "mac"), person("Cy", "", "", "manual"),
                          person("Dee", "dee@home.example", "", "other")};
        });
        page = std::make_unique<ContactsPage>(*store);
    }

    // The page's parts, found by the names a screen reader and the layout checks see too.
    template <typename T>
    T* part(const char* name) const
    {
        return test::child<T>(page.get(), name);
    }

    // Whether the list shows rather than the empty hint, which takes its place in one stack.
    bool showsList() const
    {
        // The hint and the list share one QStackedWidget, so the list counts as shown whenever the
        // hint is not the current page.
        auto* hint = part<EmptyHint>("contactsEmpty");
        return qobject_cast<QStackedWidget*>(hint->parentWidget())->currentWidget() != hint;
    }

    // Reads the rows the list's model exposes after filtering, top to bottom, unlike the store's
    // full list.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel* model = part<QListView>("contactsList")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }

    test::TempStore store;
    std::unique_ptr<ContactsPage> page;
};

} // namespace

TEST_F(ContactsPageTest, SearchFiltersByNameOrEmailWhileTheCountShowsAll)
{
    struct Case
    {
        const char* search;
        QStringList names;
    };
    // "ANN" shows the search ignores case. "home.ex" matches only Dee's e-mail. A single space
    // matches only "Ann Lee", the one name with a space. "555" matches nobody, so phone numbers
    // are not searched. "example" matches both e-mails.
    const QList<Case> cases{{"", {"Ann Lee", "Bob", "Cy", "Dee"}},
                            {"ANN", {"Ann Lee"}},
                            {"home.ex", {"Dee"}},
                            {" ", {"Ann Lee"}},
                            {"555", {}},
                            {"example", {"Ann Lee", "Dee"}}};
    for (const Case& c : cases) {
        part<QLineEdit>("contactsSearch")->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(shownNames(), c.names) << c.search;
        // The count names every stored contact, so it stays "4 contacts" for every search.
        EXPECT_EQ(part<QLabel>("contactsCount")->text(), "4 contacts") << c.search;
        EXPECT_EQ(showsList(), !c.names.isEmpty()) << c.search;
        if (c.names.isEmpty()) {
            // The no-match wording applies only when contacts exist. The next test covers an empty
            // store.
            EXPECT_EQ(part<EmptyHint>("contactsEmpty")->text(), "No contacts match your search.");
        }
    }
}

// With the store empty, the "No contacts yet" hint wins over the no-match hint even when the
// search is "x".
TEST_F(ContactsPageTest, WithNoContactsTheHintSaysSoWhateverTheSearch)
{
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts.clear(); });
    for (const char* search : {"", "x"}) {
        part<QLineEdit>("contactsSearch")->setText(search);
        EXPECT_FALSE(showsList());
        EXPECT_EQ(part<EmptyHint>("contactsEmpty")->text(),
                  "No contacts yet.\nConnect Google Contacts in Settings, or add people manually.");
        EXPECT_EQ(part<QLabel>("contactsCount")->text(), "0 contacts");
    }
    // A contact added through the Google service also reaches the count label, which keeps the
    // plural wording for one.
    store->google().upsertContact(person("Solo", "", "", "manual"));
    EXPECT_EQ(part<QLabel>("contactsCount")->text(), "1 contacts");
}

TEST_F(ContactsPageTest, RowsTellTheirTextsBadgeAndIconRule)
{
    struct Row
    {
        QString accessible;
        QString badge;
        bool imported;
    };
    // fromUtf8 is needed for the middle dot. E-mail and phone are joined by " · ", then the badge
    // follows. Cy, with no e-mail, phone or badge, reads as just the name.
    const QList<Row> rows{{QString::fromUtf8("Ann Lee, ann@work.example · 555 0100, Google"), "Google", true},
                          {"Bob, 555 0200, File", "File", true},
                          {"Cy", "", false},
                          {"Dee, dee@home.example", "", true}};
    const QAbstractItemModel* model = part<QListView>("contactsList")->model();
    ASSERT_EQ(model->rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QModelIndex index = model->index(r, 0);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), rows[r].accessible);
        EXPECT_EQ(index.data(ContactsModel::BadgeRole).toString(), rows[r].badge);
        // Ann (google) and Bob (mac) carry badges, while Dee (other) has none but is still
        // imported. Only the manual contact, Cy, is not imported.
        EXPECT_EQ(index.data(ContactsModel::ImportedRole).toBool(), rows[r].imported);
    }
}

TEST_F(ContactsPageTest, TheHeaderFollowsTheConnectionTheStatusAndTheBusyFlag)
{
    auto* bar = part<GoogleStateBar>("googleStateBar");
    page->show();
    EXPECT_EQ(test::child<QLabel>(bar, "googleStateTitle")->text(), "Google Contacts not connected");
    EXPECT_EQ(test::child<QLabel>(bar, "contactsStatus")->text(), "Connect in Settings to sync names automatically.");
    EXPECT_TRUE(test::child<QPushButton>(bar, "syncGoogleButton")->isHidden());
    EXPECT_FALSE(test::child<QPushButton>(bar, "importContactsButton")->isHidden());
    // Connecting is Settings' business: the header only points there.
    for (const QPushButton* button : bar->findChildren<QPushButton*>())
        EXPECT_FALSE(button->text().contains("Connect")) << button->text().toStdString();

    // Storing a refresh token alone turns the header to "connected". The hint hides and the sync
    // button appears.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.googleRefreshToken = "r"; });
    EXPECT_EQ(test::child<QLabel>(bar, "googleStateTitle")->text(), "Google Contacts connected");
    EXPECT_TRUE(test::child<QLabel>(bar, "contactsStatus")->isHidden());
    EXPECT_FALSE(test::child<QPushButton>(bar, "syncGoogleButton")->isHidden());

    store->google().setStatus(QStringLiteral("Synced 3 Google contacts."));
    EXPECT_EQ(test::child<QLabel>(bar, "contactsStatus")->text(), "Synced 3 Google contacts.");
    // While the service is busy, both buttons are disabled and the busy indicator shows. Clearing
    // the flag reverses this.
    store->google().setBusy(true);
    EXPECT_FALSE(test::child<QPushButton>(bar, "importContactsButton")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(bar, "syncGoogleButton")->isEnabled());
    EXPECT_FALSE(test::child<BusyIndicator>(bar, "contactsBusy")->isHidden());
    store->google().setBusy(false);
    EXPECT_TRUE(test::child<QPushButton>(bar, "importContactsButton")->isEnabled());
    EXPECT_TRUE(test::child<BusyIndicator>(bar, "contactsBusy")->isHidden());
}

TEST_F(ContactsPageTest, TheEditorStoresExactlyWhatWasTypedAndRefusesABlankName)
{
    // Passing true opens the sheet as an "Add" sheet for a blank manual contact. The edit sheet
    // further down passes false.
    ContactEditorSheet sheet(*store, person("", "", "", "manual"), true, nullptr);
    EXPECT_EQ(sheet.heading(), "Add Contact");
    EXPECT_EQ(sheet.primaryButton()->text(), "Add");
    // Names that are empty or only whitespace keep the primary button disabled.
    for (const char* blank : {"", "   ", "\t "}) {
        test::child<QLineEdit>(sheet, "contactName")->setText(blank);
        EXPECT_FALSE(sheet.primaryButton()->isEnabled()) << blank;
    }
    // The typed name and e-mail keep their surrounding spaces. Blankness is judged on trimmed
    // text, but the untrimmed text is what gets stored.
    test::child<QLineEdit>(sheet, "contactName")->setText("  Aaron");
    test::child<QLineEdit>(sheet, "contactEmail")->setText(" a@b.c ");
    ASSERT_TRUE(sheet.primaryButton()->isEnabled());
    sheet.primaryButton()->click();
    // A newly added contact is stored first, ahead of the four from SetUp.
    const Contact& first = store->data().contacts.first();
    EXPECT_EQ(first.name, "  Aaron");
    EXPECT_EQ(first.email, " a@b.c ");
    EXPECT_EQ(first.source, "manual");
    EXPECT_EQ(part<QLabel>("contactsCount")->text(), "5 contacts");

    // Ann Lee, now at index 1, is copied by value because the save below reorders the store's
    // list.
    const Contact google = store->data().contacts.at(1);
    ContactEditorSheet edit(*store, google, false, nullptr);
    EXPECT_EQ(edit.heading(), "Edit Contact");
    EXPECT_EQ(edit.primaryButton()->text(), "Save");
    test::child<QLineEdit>(edit, "contactName")->setText("Zed");
    edit.primaryButton()->click();
    // The saved contact moves to the end of the list. It keeps its id and its "google" source, and
    // the count stays at 5.
    const Contact& moved = store->data().contacts.last();
    EXPECT_EQ(moved.id, google.id);
    EXPECT_EQ(moved.name, "Zed");
    EXPECT_EQ(moved.source, "google");
    EXPECT_EQ(store->data().contacts.size(), 5);
}

TEST_F(ContactsPageTest, DeleteTakesEffectAtOnce)
{
    // No event loop runs between the call and the checks, so the deletion must reach the list and
    // the count synchronously.
    page->deleteRow(1);
    EXPECT_EQ(shownNames(), (QStringList{"Ann Lee", "Cy", "Dee"}));
    EXPECT_EQ(part<QLabel>("contactsCount")->text(), "3 contacts");
}

TEST_F(ContactsPageTest, ImportTakesTheFilePickedInThePanel)
{
    ScriptedFiles files;
    files.path = QStringLiteral(KV_FIXTURES_DIR "/contacts/outlook-2.1.vcf");
    // The test dialogs are set only around the click, which is when the file is picked. Resetting
    // them right after keeps them from reaching later code.
    FilePanels::setDialogsForTesting(&files);
    part<QPushButton>("importContactsButton")->click();
    FilePanels::setDialogsForTesting(nullptr);
    // The import runs while the Google service reports busy, so finishing means waiting for that
    // flag to clear.
    ASSERT_TRUE(test::waitUntil([&] { return !store->google().busy(); }));
    EXPECT_EQ(part<QLabel>("contactsStatus")->text(), "Imported 3 contacts from a contacts file.");
    // The file adds three contacts and replaces the one earlier file contact: 4 − 1 + 3 = 6.
    EXPECT_EQ(part<QLabel>("contactsCount")->text(), "6 contacts"); // Bob, the earlier file contact, is replaced
    part<QLineEdit>("contactsSearch")->setText(QString::fromUtf8("jür"));
    // A search with non-ASCII letters finds a contact from the file.
    EXPECT_EQ(shownNames(), QStringList{QString::fromUtf8("Jürgen Müller")});
}

// With the data file already at the size Quorb keeps and no contacts of a file to replace, no card
// could go in: the file picked for the import is refused before it is read, naming the document's
// own size (the file's 10,000 cards would have named about 4 MB against 2 MB here).
TEST_F(ContactsPageTest, AFullDocumentRefusesAContactsFileBeforeReadingIt)
{
    // Lowers DataFile's bounds to 16 << 20 and 1 << 20 bytes for this test only. The destructor
    // resets them with (0, 0) even when an assertion ends the test early.
    struct LoweredBounds
    {
        LoweredBounds() { DataFile::setBoundsForTesting(qint64(16) << 20, qint64(1) << 20); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered;
    // Removing Bob, the only "mac" contact, leaves no file contacts to replace. The 4000
    // transactions grow the saved document.
    store->edit(DocumentChange::Contacts | DocumentChange::Transactions, [](AppData& d) {
        d.contacts.removeIf([](const Contact& c) { return c.source == QStringLiteral("mac"); });
        for (int i = 0; i < 4000; ++i) {
            Transaction t;
            t.payee = QStringLiteral("Payee %1").arg(i);
            // Dates step back one hour at a time from 09:00 UTC on 1 January 2026, so every
            // transaction gets a different date.
            t.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(-3600 * qint64(i));
            t.amount = 1 + i % 90;
            d.transactions.append(t);
        }
    });
    // Saves and waits until nothing is pending, so size() reports the file as written.
    store->saves().saveNow();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saves().isSaving() && !store->saves().hasUnsavedChanges(); }));
    const qint64 size = store->saves().size().bytes();
    ASSERT_GT(size, DataFile::keepFileBytes());

    // Ten thousand minimal cards, each with its own UID and name, give an import file far larger
    // than the document.
    QByteArray cards;
    for (int i = 0; i < 10000; ++i)
        cards += "BEGIN:VCARD\r\nUID:c" + QByteArray::number(i) + "\r\nFN:Card " + QByteArray::number(i) +
                 "\r\nEND:VCARD\r\n";
    ScriptedFiles files;
    files.path = store.writeFile(QStringLiteral("cards.vcf"), cards);
    FilePanels::setDialogsForTesting(&files);
    part<QPushButton>("importContactsButton")->click();
    FilePanels::setDialogsForTesting(nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !store->google().busy(); }));
    // The refusal quotes pastKeepBound for the document's own size plus one, not for the size of
    // the picked file.
    EXPECT_EQ(part<QLabel>("contactsStatus")->text(), DataFile::pastKeepBound(size + 1).description());
    // Nothing was imported: the three remaining contacts stay.
    EXPECT_EQ(part<QLabel>("contactsCount")->text(), "3 contacts");
}

// A button pressed for a step that takes a while keeps the keyboard through it: off meanwhile, and
// on again with the focus still on it when the step ends, rather than handing the focus on.
TEST_F(ContactsPageTest, AButtonPressedForAStepKeepsTheKeyboardUntilTheStepEnds)
{
    // The people service replies with one connection. The environment variable points the app's
    // people URL at this server for the test's duration.
    test::FakeHttpServer people;
    people.reply(200, R"({"connections":[{"resourceName":"people/zoe","names":[{"displayName":"Zoe"}]}]})");
    const test::ScopedEnv peopleUrl("QUORB_URL_PEOPLE", people.baseUrl().toUtf8());
    ScriptedFiles files;
    files.path = QStringLiteral(KV_FIXTURES_DIR "/contacts/outlook-2.1.vcf");
    FilePanels::setDialogsForTesting(&files);
    // Stores tokens with an expiry one day after the clock's now.
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.googleRefreshToken = QStringLiteral("ref");
        d.settings.googleAccessToken = QStringLiteral("acc");
        d.settings.googleTokenExpiry = Clock::now().addDays(1);
    });
    page->resize(1000, 640);
    ASSERT_TRUE(test::showActive(page.get()));

    // Each button is focused by Tab and pressed with Space. It must be disabled at once while the
    // service is busy, and it must hold the focus both during the step and after it ends.
    for (const char* name : {"importContactsButton", "syncGoogleButton"}) {
        SCOPED_TRACE(name);
        auto* button = part<QPushButton>(name);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(store->google().busy());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), button);
        ASSERT_TRUE(test::waitUntil([&] { return !store->google().busy(); }));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    // Only the sync reaches the people server, so exactly one request arrives.
    EXPECT_EQ(people.requests().size(), 1);
    FilePanels::setDialogsForTesting(nullptr);
}

TEST_F(ContactsPageTest, EveryInteractiveWidgetHasAnObjectName)
{
    // Only buttons and line edits that accept focus are checked. Labels and containers may go
    // unnamed.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus && (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w))) {
            EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
        }
    }
}

namespace {

// The symbol's colour as drawn (the colour farthest from the row's background in the row's leading
// part, where only the person symbol is painted), and the background under it: read from what the
// list shows.
struct Symbol
{
    QColor shown;
    QColor background;
};

// Grabs the row's leading 36 pixels and takes the top-left pixel as the background. It returns the
// pixel with the largest summed RGB difference from it. On white (255,255,255), a pixel
// (0,122,255) scores 255 + 133 + 0 = 388.
Symbol symbolColour(QListView* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const QImage shot = list->viewport()->grab(QRect(rect.left(), rect.top(), 36, rect.height())).toImage();
    const QColor background = shot.pixelColor(0, 0);
    QColor strongest = background;
    int farthest = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                strongest = c;
            }
        }
    }
    return {strongest, background};
}

// Whether `symbol` shows `colour` laid over the row's background (a colour role may be translucent).
bool shows(const Symbol& symbol, const QColor& colour)
{
    // Blends the expected colour over the measured background by its alpha. For example, black at
    // alpha 0.5 over 255 gives lround(127.5) = 128. A drawn channel may then differ by up to 3.
    const double a = colour.alphaF();
    auto over = [&](int fg, int bg) { return int(std::lround(a * fg + (1 - a) * bg)); };
    const QColor expected(over(colour.red(), symbol.background.red()), over(colour.green(), symbol.background.green()),
                          over(colour.blue(), symbol.background.blue()));
    return std::abs(symbol.shown.red() - expected.red()) <= 3 &&
           std::abs(symbol.shown.green() - expected.green()) <= 3 &&
           std::abs(symbol.shown.blue() - expected.blue()) <= 3;
}

} // namespace

// A contact from Google, a contacts file or any other source shows the checkmark symbol in blue; one
// added here the plain symbol in the secondary colour. Read off the drawn list.
TEST_F(ContactsPageTest, ImportedContactsShowTheirSymbolInBlue)
{
    // Showing the page and running events lays out and paints the list before it is grabbed.
    page->resize(1000, 640);
    page->show();
    QApplication::processEvents();
    auto* list = part<QListView>("contactsList");
    // Ann (google), Bob (mac) and Dee (other) expect blue. Only Cy, the manual contact, expects
    // the secondary label colour.
    const QList<std::pair<QString, QColor>> rows = {{QStringLiteral("Ann Lee"), Theme::blue()},
                                                    {QStringLiteral("Bob"), Theme::blue()},
                                                    {QStringLiteral("Cy"), Theme::secondaryLabel()},
                                                    {QStringLiteral("Dee"), Theme::blue()}};
    ASSERT_EQ(list->model()->rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const Symbol symbol = symbolColour(list, r);
        EXPECT_TRUE(shows(symbol, rows[r].second))
            << qPrintable(rows[r].first) << " shows " << qPrintable(symbol.shown.name()) << ", not "
            << qPrintable(rows[r].second.name(QColor::HexArgb));
    }
}

// A name, an e-mail address or a phone number as long as a user types one ends in "…" inside the
// row: the list never scrolls sideways, in the place the page has in a window of either size.
TEST_F(ContactsPageTest, LongTextsNeverMakeTheListScrollSideways)
{
    const QString longName = QStringLiteral("Bartholomew Kiprono Oduya-Wambugu Ochieng Mwangi-Kariuki Njoroge Otie");
    const QString longEmail = QStringLiteral("bartholomew.kiprono.oduya-wambugu.0@kenya-commercial-bank-group.co.ke");
    const QString longPhone = QStringLiteral("+254 712 345 678 ext. 4455 (office, weekdays after five in the evening)");
    struct Case
    {
        const char* what;
        Contact contact;
    };
    const QList<Case> cases = {{"name", person(longName, "", "", "google")},
                               {"e-mail", person("Ann", longEmail, "", "mac")},
                               {"phone", person("Ann", "", longPhone, "manual")},
                               {"all three", person(longName, longEmail, longPhone, "google")}};
    // The page's place in the window: the window less the sidebar.
    for (const QSize size : {QSize(786, 590), QSize(1226, 850)}) {
        for (const Case& c : cases) {
            // Each case refills the store with 30 copies of one contact. It then resizes and shows
            // the page at the current size before reading the scrollbar.
            store->edit(DocumentChange::Contacts, [&](AppData& d) {
                d.contacts.clear();
                for (int i = 0; i < 30; ++i)
                    d.contacts.append(c.contact);
            });
            page->resize(size);
            page->show();
            QApplication::processEvents();
            auto* list = part<QListView>("contactsList");
            // Three checks: the bar is hidden, it has no range to scroll, and the first row's
            // rectangle ends within the viewport's width.
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << c.what << " at " << size.width();
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << c.what << " at " << size.width();
            EXPECT_LE(list->visualRect(list->model()->index(0, 0)).right(), list->viewport()->width())
                << c.what << " at " << size.width();
        }
    }
}

/*
 * Tests FilePanels by installing a scripted FileDialogs through setDialogsForTesting, so its save,
 * open and directory calls get queued answers instead of real panels. The fixture installs the
 * script in SetUp and clears it in TearDown, because the script is a fixture member that is
 * destroyed after each test. The rule tests call withSaveExtension and isAcceptedForOpen directly.
 * The scripted tests check the returned path and the asked log, which records each question and
 * its order. The later tests drive openLater and saveLater through processEvents, and the last two
 * clear the script and inspect the real QFileDialog from timers.
 */
#include "EventLoop.h"

#include "gui/widgets/FilePanels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace kv;

namespace {

// Plays back the user's answers and records what was asked.
class ScriptedDialogs : public FileDialogs
{
public:
    // Each save question takes one entry from the front. An empty queue also answers as a cancel,
    // so a test that scripts too few answers sees nullopt rather than a crash.
    std::deque<QString> saveAnswers; // an empty entry cancels
    // Unlike saveAnswers, this is not consumed: every open question gets the same answer, and
    // leaving it unset answers as a cancel.
    std::optional<QString> openAnswer;
    std::optional<QString> directoryAnswer;
    // Taken from the front, one per replace question; an empty queue declines the replacement.
    std::deque<bool> replaceAnswers;
    // One entry per question, with its arguments, such as "save:Export:transactions.csv". Tests
    // compare the whole list, so both an extra question and a wrong order show up.
    QStringList asked;

    std::optional<QString> saveFile(const QString& title, const QString& suggestedName) override
    {
        asked << QStringLiteral("save:%1:%2").arg(title, suggestedName);
        if (saveAnswers.empty())
            return std::nullopt;
        const QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }
    std::optional<QString> openFile(const QString& title) override
    {
        asked << QStringLiteral("open:") + title;
        return openAnswer;
    }
    std::optional<QString> openDirectory(const QString& title, const QString& prompt) override
    {
        asked << QStringLiteral("dir:%1:%2").arg(title, prompt);
        return directoryAnswer;
    }
    bool confirmReplace(const QString& path) override
    {
        asked << QStringLiteral("replace:") + path;
        if (replaceAnswers.empty())
            return false;
        const bool answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }
};

class FilePanelsTest : public ::testing::Test
{
protected:
    void SetUp() override { FilePanels::setDialogsForTesting(&dialogs); }
    void TearDown() override { FilePanels::setDialogsForTesting(nullptr); }

    ScriptedDialogs dialogs;
    // A fresh directory per test, removed with the fixture, so the existence checks that trigger
    // the replace question start from an empty folder.
    QTemporaryDir dir;
};

} // namespace

// Traced from the rows: "report.txt" with {csv} has its extension replaced. "report.CSV" is kept,
// since the comparison ignores case. "book.xls" with {xlsx, xls} becomes .xlsx even though xls is
// listed. An empty list leaves the name as typed. The dot in the folder "v1.2" is not read as an
// extension, and ".hidden" gets ".csv" appended.
TEST(FilePanelRules, SaveExtensionTakesTheFirstEntryOnly)
{
    struct Case
    {
        const char* typed;
        QStringList allowed;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/report", {"csv"}, "/tmp/report.csv"},     {"/tmp/report.txt", {"csv"}, "/tmp/report.csv"},
        {"/tmp/report.CSV", {"csv"}, "/tmp/report.CSV"}, {"/tmp/book.xls", {"xlsx", "xls"}, "/tmp/book.xlsx"},
        {"/tmp/any.thing", {}, "/tmp/any.thing"},        {"/tmp/v1.2/report", {"csv"}, "/tmp/v1.2/report.csv"},
        {"/tmp/.hidden", {"csv"}, "/tmp/.hidden.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePanels::withSaveExtension(QString::fromUtf8(c.typed), c.allowed), QString::fromUtf8(c.expected))
            << c.typed;
}

// The file's extension is lowercased before the list lookup, but the list is not, so "Photo.JPG"
// passes with "jpg" while "a.png" fails with "PNG". A name without an extension, or an empty list,
// is refused.
TEST(FilePanelRules, OpenAcceptsListedLowerCaseExtensionsOnly)
{
    const QStringList images{QStringLiteral("png"), QStringLiteral("jpg")};
    EXPECT_TRUE(FilePanels::isAcceptedForOpen(QStringLiteral("/x/Photo.JPG"), images));
    EXPECT_FALSE(FilePanels::isAcceptedForOpen(QStringLiteral("/x/photo.gif"), images));
    EXPECT_FALSE(FilePanels::isAcceptedForOpen(QStringLiteral("/x/photo"), images));
    EXPECT_FALSE(FilePanels::isAcceptedForOpen(QStringLiteral("/x/a.png"), {QStringLiteral("PNG")}));
    EXPECT_FALSE(FilePanels::isAcceptedForOpen(QStringLiteral("/x/a.png"), {}));
}

TEST_F(FilePanelsTest, SaveAsksAboutReplacingTheFinalNameNotTheTypedOne)
{
    // "report.txt" does not exist but "report.csv" does: the question is about report.csv.
    const QString existing = dir.filePath(QStringLiteral("report.csv"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("report.txt"))};
    dialogs.replaceAnswers = {true};
    // The replace check runs on the path after the extension rule, so report.txt is asked about as
    // report.csv, and that final path is returned.
    EXPECT_EQ(FilePanels::save(QStringLiteral("transactions.csv"), {QStringLiteral("csv")}), existing);
    EXPECT_EQ(dialogs.asked,
              QStringList({QStringLiteral("save:Export:transactions.csv"), QStringLiteral("replace:") + existing}));
}

TEST_F(FilePanelsTest, DecliningTheReplaceShowsTheDialogAgain)
{
    const QString existing = dir.filePath(QStringLiteral("report.csv"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Trace: "report" becomes report.csv, which exists. The replacement is declined, so the dialog
    // comes back suggesting the existing path. "other" then becomes other.csv, which is new, so
    // the log holds save, replace, save.
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("report")), dir.filePath(QStringLiteral("other"))};
    dialogs.replaceAnswers = {false};
    EXPECT_EQ(FilePanels::save(QStringLiteral("report.csv"), {QStringLiteral("csv")}),
              dir.filePath(QStringLiteral("other.csv")));
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked.at(2), QStringLiteral("save:Export:") + existing);
}

TEST_F(FilePanelsTest, NewFileIsReturnedWithoutQuestionAndCancelGivesNothing)
{
    // new.CSV already ends in an allowed extension, ignoring case, and does not exist, so it is
    // returned unchanged after the one save question.
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("new.CSV"))};
    EXPECT_EQ(FilePanels::save(QStringLiteral("x.csv"), {QStringLiteral("csv")}),
              dir.filePath(QStringLiteral("new.CSV")));
    EXPECT_EQ(dialogs.asked.size(), 1);

    // An empty entry is the cancel. open and openDirectory cancel as well, because openAnswer and
    // directoryAnswer were never set.
    dialogs.saveAnswers = {QString()};
    EXPECT_FALSE(FilePanels::save(QStringLiteral("x.csv"), {QStringLiteral("csv")}));
    EXPECT_FALSE(FilePanels::open({QStringLiteral("png")}));
    EXPECT_FALSE(FilePanels::openDirectory(QStringLiteral("Choose")));
}

TEST_F(FilePanelsTest, OpenFiltersAfterTheDialogAndDirectoryUsesTheFolderPrompt)
{
    // The dialog's answer is checked after it is given, so the same scan.PDF is accepted for {pdf}
    // and refused for {png}.
    dialogs.openAnswer = QStringLiteral("/x/scan.PDF");
    EXPECT_EQ(FilePanels::open({QStringLiteral("pdf")}), QStringLiteral("/x/scan.PDF"));
    EXPECT_FALSE(FilePanels::open({QStringLiteral("png")}));
    EXPECT_EQ(dialogs.asked.first(), QStringLiteral("open:Import"));

    dialogs.directoryAnswer = QStringLiteral("/x/sync");
    EXPECT_EQ(FilePanels::openDirectory(QStringLiteral("Choose sync folder")), QStringLiteral("/x/sync"));
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("dir:Choose sync folder:Use this folder"));
}

namespace {

// What the real open panel shows as it comes up: its folder and the text of its name field.
struct PanelStart
{
    QString folder;
    QString name;
};

// The zero-delay timer is queued before open blocks, so its lambda runs inside the panel's own
// event loop once the panel is up. It records the panel's state and rejects it, which makes open
// return nullopt. If no QFileDialog is the active modal widget, both fields stay empty.
PanelStart openPanelStart()
{
    PanelStart seen;
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        seen.folder = panel->directory().absolutePath();
        if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.name = name->text();
        panel->reject();
    });
    EXPECT_FALSE(FilePanels::open({QStringLiteral("csv")}).has_value());
    return seen;
}

} // namespace

TEST(FilePanelsStart, AHomeWithoutDocumentsOpensInTheHomeFolderWithAnEmptyName)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The home and config folders point into an empty temporary folder, so the start folder
    // depends only on what the test creates there.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // Clearing the script makes FilePanels show the real panel; this test has no fixture to do it.
    FilePanels::setDialogsForTesting(nullptr);

    PanelStart start = openPanelStart();
    EXPECT_EQ(start.folder, QDir(home.path()).canonicalPath());
    EXPECT_EQ(start.name, QString());

    // Once there is a documents folder, the panel starts there.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    start = openPanelStart();
    EXPECT_EQ(start.folder, QDir(home.filePath(QStringLiteral("Documents"))).canonicalPath());
    EXPECT_EQ(start.name, QString());

    qputenv("HOME", oldHome);
    // isNull tells an unset variable from an empty one, so an unset XDG_CONFIG_HOME is unset again
    // rather than set to empty.
    oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Asked later, a panel comes up only once the caller has returned, answers on the GUI thread, and
// says nothing to a caller that is gone. Until it has answered, every other request is refused.
TEST_F(FilePanelsTest, LaterAsksOnceTheCallerHasReturnedAndRefusesOthersMeanwhile)
{
    dialogs.openAnswer = dir.filePath(QStringLiteral("bank.csv"));
    dialogs.saveAnswers = {dir.filePath(QStringLiteral("out.csv"))};
    auto context = std::make_unique<QObject>();
    QStringList answers;
    // openLater returns before any question is asked, yet isAsking is already true, so the pending
    // request blocks the calls that follow.
    FilePanels::openLater(context.get(), {QStringLiteral("csv")}, [&](const QString& path) { answers << path; });
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "asked before the caller returned";
    EXPECT_TRUE(FilePanels::isAsking());

    // A second activation before the panel is up asks nothing, whichever way it asks.
    FilePanels::openLater(context.get(), {QStringLiteral("csv")}, [&](const QString& path) { answers << path; });
    FilePanels::saveLater(context.get(), QStringLiteral("x.csv"), {QStringLiteral("csv")},
                          [&](const QString& path) { answers << path; });
    EXPECT_FALSE(FilePanels::open({QStringLiteral("csv")}).has_value());
    EXPECT_FALSE(FilePanels::save(QStringLiteral("x.csv"), {QStringLiteral("csv")}).has_value());
    EXPECT_TRUE(dialogs.asked.isEmpty());

    // One turn of the event loop brings the pending open up; it answers through the callback and
    // clears isAsking.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("open:Import")});
    EXPECT_EQ(answers, QStringList{*dialogs.openAnswer});
    EXPECT_FALSE(FilePanels::isAsking());

    // Once answered, the next request is asked.
    FilePanels::saveLater(context.get(), QStringLiteral("out"), {QStringLiteral("csv")},
                          [&](const QString& path) { answers << path; });
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.last(), dir.filePath(QStringLiteral("out.csv")));

    // A caller gone before the panel would come up gets no panel and no answer.
    dialogs.asked.clear();
    FilePanels::openLater(context.get(), {QStringLiteral("csv")}, [&](const QString& path) { answers << path; });
    // The context is destroyed before the queued request runs, so it shows no panel and calls no
    // callback, and isAsking is still cleared.
    context.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(answers.size(), 2);
    EXPECT_FALSE(FilePanels::isAsking());
}

// With the real panel up, a request that comes through anyway (a screen reader's action goes past
// an application-modal window) opens no second panel.
TEST(FilePanelsStacking, ASecondRequestWhileThePanelIsUpOpensNoSecondPanel)
{
    FilePanels::setDialogsForTesting(nullptr);
    // Starts at -1 so that waitUntil can tell that the poll has run and counted the panels.
    int panelsUp = -1;
    bool secondAnswered = false;
    // Seeded with a value so that nullopt afterwards proves the synchronous open actually returned
    // a refusal.
    std::optional<QString> syncAnswer = QStringLiteral("unset");
    QTimer poll;
    poll.setInterval(5);
    // Every 5 ms the timer looks for the real panel. Once it is up, the timer stops and, still
    // inside the panel's event loop, sends a queued and a synchronous request. It then counts the
    // visible QFileDialog windows and rejects the panel.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        poll.stop();
        FilePanels::openLater(&poll, {QStringLiteral("csv")}, [&](const QString&) { secondAnswered = true; });
        syncAnswer = FilePanels::open({QStringLiteral("csv")});
        QCoreApplication::processEvents();
        panelsUp = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            panelsUp += qobject_cast<QFileDialog*>(window) && window->isVisible() ? 1 : 0;
        panel->reject();
    });
    poll.start();
    bool firstAnswered = false;
    FilePanels::openLater(&poll, {QStringLiteral("csv")}, [&](const QString&) { firstAnswered = true; });
    // A null modal widget here shows that openLater returned before its panel came up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the panel came up inside the call";
    ASSERT_TRUE(kv::test::waitUntil([&] { return panelsUp >= 0 && !FilePanels::isAsking(); }));
    EXPECT_EQ(panelsUp, 1);
    EXPECT_FALSE(syncAnswer.has_value());
    // The rejected first panel answers nothing, and the refused second request never gets a
    // callback.
    EXPECT_FALSE(firstAnswered);
    EXPECT_FALSE(secondAnswered);
}

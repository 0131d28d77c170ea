// Every road out of the program: File ▸ Quit, closing the window, the tray's Quit, SIGTERM, SIGINT
// and SIGHUP. Each takes the window down and writes the last save on the save thread, the program
// ending once it is written; where the changes could be kept only elsewhere the alert says where,
// and where they could be kept nowhere, Quit Anyway ends the program as its question says.
#include "ChildByName.h"
#include "CountedPauses.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "ScopedEnv.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/DataFileLock.h"
#include "core/store/DocumentFile.h"
#include "core/store/FileOps.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/QuitRequest.h"
#include "gui/shell/StartUp.h"
#include "gui/shell/TrayQuickAdd.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using namespace kv;
using namespace kv::test;

namespace {

enum class Road
{
    FileQuit,
    ClosingTheWindow,
    TrayQuit,
    SigTerm,
    SigInt,
    SigHup,
};

struct RoadCase
{
    const char* name;
    Road road;
};

const RoadCase kRoads[] = {
    {"File Quit", Road::FileQuit},
    {"closing the window", Road::ClosingTheWindow},
    {"the tray's Quit", Road::TrayQuit},
    {"SIGTERM", Road::SigTerm},
    {"SIGINT", Road::SigInt},
    {"SIGHUP", Road::SigHup},
};

std::string roadName(const ::testing::TestParamInfo<RoadCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

// A store of its own folder whose change waits for its save until the program quits.
struct QuitFolder
{
    QTemporaryDir tmp;
    QString dataDir = tmp.filePath(QStringLiteral("Kestrelvault"));
    QString dataFile = dataDir + QStringLiteral("/data.json");

    // By default a change waits for its save until the program quits.
    AppStore::Options options(int saveDelayMs = 60000) const
    {
        AppStore::Options o;
        o.locations.dataDirectory = dataDir;
        o.locations.userDefaultsFile = tmp.filePath(QStringLiteral("defaults.ini"));
        o.singleInstance = false;
        o.saveDelayMs = saveDelayMs;
        return o;
    }
};

// The program's window over `store`, on screen with its first page, as the start leaves it.
struct ShownWindow
{
    explicit ShownWindow(AppStore& store)
        : figures(store)
        , window(store, figures, MainWindow::Options())
    {
        StartUp::showPageNow(window);
    }
    LedgerFigures figures;
    MainWindow window;
};

// Takes `road` from inside the event loop, as the user (or the system) does.
void take(Road road, MainWindow& window, TrayQuickAdd* tray)
{
    switch (road) {
    case Road::FileQuit:
        withOpenMenu(
            [&] {
                keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F,
                         Qt::AltModifier);
            },
            [&](QMenu* menu) { choose(menu, child<QAction>(window, "quitAction"), Pick::Keys); });
        return;
    case Road::ClosingTheWindow:
        window.windowHandle()->close();
        return;
    case Road::TrayQuit: {
        QMenu* menu = tray->findChild<QSystemTrayIcon*>()->contextMenu();
        withOpenMenu([&] { menu->popup(QPoint(40, 40)); },
                     [&](QMenu* open) { choose(open, menuAction(open, QStringLiteral("Quit Quorb")), Pick::Mouse); });
        return;
    }
    case Road::SigTerm:
        ::raise(SIGTERM);
        return;
    case Road::SigInt:
        ::raise(SIGINT);
        return;
    case Road::SigHup:
        ::raise(SIGHUP);
        return;
    }
}

// Runs the application's event loop until the program ends; 3 for a program that never does (only
// there to end a broken build).
int runUntilTheProgramEnds()
{
    QTimer brokenBuild;
    brokenBuild.setSingleShot(true);
    QObject::connect(&brokenBuild, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    brokenBuild.start(120000);
    return QApplication::exec();
}

class QuitRoads : public ::testing::TestWithParam<RoadCase>
{
protected:
    void SetUp() override
    {
        m_quitOnClose = QApplication::quitOnLastWindowClosed();
        PageRegistry::clearForTesting();
    }
    void TearDown() override
    {
        QApplication::setQuitOnLastWindowClosed(m_quitOnClose);
        PageRegistry::clearForTesting();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    bool m_quitOnClose = false;
};

} // namespace

// Quit with a save pending, while another writer holds data.json.lock so the save waits on the save
// thread: the window is off the screen and its event loop answers while the file is written, and the
// program ends once the change is in the file. Before, Quit wrote the file on the GUI thread and the
// window stayed on screen unanswering until it was done (half a second at 100k transactions).
TEST_P(QuitRoads, ThePendingSaveIsWrittenWithTheWindowGoneAndAnswering)
{
    const Road road = GetParam().road;
    QuitFolder folder;
    AppStore store(folder.options());
    installQuitRoads(store);
    store.saves().saveNow();
    ASSERT_TRUE(waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
    store.saves().file()->setLockWait(std::chrono::minutes(2));
    // With a tray item the program goes on when its window closes; without one, closing ends it.
    QApplication::setQuitOnLastWindowClosed(road != Road::TrayQuit);
    {
        ShownWindow shown(store);
        MainWindow& window = shown.window;
        ASSERT_TRUE(showActive(&window));
        std::unique_ptr<TrayQuickAdd> tray;
        if (road == Road::TrayQuit)
            tray = std::make_unique<TrayQuickAdd>(store, shown.figures, [] {});
        store.edit(DocumentChange::Settings,
                   [](AppData& d) { d.settings.userName = QStringLiteral("pending at quit"); });

        QLockFile otherWriter(DocumentFile::lockFileIn(folder.dataDir));
        ASSERT_TRUE(otherWriter.tryLock(0));
        // At the save's first look at the lock, the window is asked something through its event
        // loop; the other writer lets go once it has answered (or after many looks, so a window
        // that never answers ends the case instead of hanging it).
        constexpr int kLooksBeforeGivingUp = 1500;
        std::atomic<bool> answered{false};
        std::atomic<bool> answeredWhileHeld{false};
        std::atomic<bool> hiddenWhileHeld{false};
        CountedPauses<DataFileLock> looks([&](int look) {
            if (look == 1) {
                QMetaObject::invokeMethod(
                    &window,
                    [&] {
                        hiddenWhileHeld = !window.isVisible();
                        answered = true;
                    },
                    Qt::QueuedConnection);
            }
            if (answered || look >= kLooksBeforeGivingUp) {
                answeredWhileHeld = answered.load();
                otherWriter.unlock();
            }
        });
        QTimer::singleShot(0, &window, [&] { take(road, window, tray.get()); });
        EXPECT_EQ(runUntilTheProgramEnds(), 0) << "the program did not end";
        EXPECT_GT(looks.looks(), 0) << "the save did not wait for the lock";
        EXPECT_TRUE(answeredWhileHeld) << "the window did not answer while the file was written";
        EXPECT_TRUE(hiddenWhileHeld) << "the window stayed on screen while the file was written";
        otherWriter.unlock();
    }
    auto saved = DataFile::decode(fileops::readAll(folder.dataFile).value());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().data.settings.userName, QStringLiteral("pending at quit"));
}

INSTANTIATE_TEST_SUITE_P(Roads, QuitRoads, ::testing::ValuesIn(kRoads), roadName);

namespace {

// Records every alert and answers it on the next turn of the event loop, as a user reading it would.
class ToldAlerts : public AlertPresenter
{
public:
    struct Shown
    {
        QString name;
        QString title;
        QString message;
        QString answer;
    };
    QList<Shown> shown;

    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        shown.append({alert.name, alert.title, alert.message, alert.answer});
        QTimer::singleShot(0, qApp, std::move(dismissed));
    }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override {}
};

// Answers the first question with its confirming answer, every later one with Cancel.
class FirstAnswerYes : public Confirmations
{
public:
    QList<Confirmation> asked;

    void ask(QWidget*, const Confirmation& question, std::function<void(bool)> answered) override
    {
        const bool yes = asked.isEmpty();
        asked.append(question);
        QTimer::singleShot(0, qApp, [answered = std::move(answered), yes] { answered(yes); });
    }
};

// A data file past the size bound where `dataFile` is: not read at start, so every save of it fails.
void refusedDataFile(const QString& dataFile)
{
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    QFile big(dataFile);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(DataFile::kMaxFileBytes + 1)); // sparse
}

// A change that no save can write: made, and its save failed.
void changeNoSaveCanWrite(AppStore& store)
{
    Transaction tx;
    tx.payee = QStringLiteral("Entered after the refusal");
    tx.date = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
    tx.amount = 5;
    store.add(tx);
    ASSERT_TRUE(waitUntil([&] { return store.saves().lastFailure().has_value() && !store.saves().isSaving(); }));
}

struct Installed
{
    Installed(AlertPresenter* alerts, Confirmations* confirmations)
    {
        AlertPresenter::setForTesting(alerts);
        Confirmations::setForTesting(confirmations);
    }
    ~Installed()
    {
        AlertPresenter::setForTesting(nullptr);
        Confirmations::setForTesting(nullptr);
        fileops::setWriteFaultForTesting({});
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

const RoadCase kWindowRoads[] = {{"File Quit", Road::FileQuit}, {"closing the window", Road::ClosingTheWindow}};

class QuitAnyway : public QuitRoads
{
};

class KeptElsewhere : public QuitRoads
{
};

} // namespace

// The changes can be kept nowhere (the data file refused, and every folder refusing the kept file,
// as read-only folders do): the user is asked once, and Quit Anyway ends the program, as its
// question says. Before, the window's close handler saw that nothing could be saved when Quit Anyway
// asked the program to end, asked again and stayed.
TEST_P(QuitAnyway, EndsTheProgramWhenTheChangesCanBeKeptNowhere)
{
    const Road road = GetParam().road;
    QuitFolder folder;
    refusedDataFile(folder.dataFile);
    QApplication::setQuitOnLastWindowClosed(true);
    ToldAlerts alerts;
    FirstAnswerYes confirmations;
    const Installed installed(&alerts, &confirmations);
    AppStore store(folder.options(10));
    installQuitRoads(store);
    {
        ShownWindow shown(store);
        ASSERT_TRUE(showActive(&shown.window));
        changeNoSaveCanWrite(store);
        fileops::setWriteFaultForTesting([](const QString& target) -> std::optional<QString> {
            if (QFileInfo(target).fileName().contains(QStringLiteral(".unsaved-")))
                return QStringLiteral("The folder is read-only.");
            return std::nullopt;
        });
        QTimer::singleShot(0, &shown.window, [&] { take(road, shown.window, nullptr); });
        EXPECT_EQ(runUntilTheProgramEnds(), 0) << "Quit Anyway did not end the program";
    }
    ASSERT_EQ(confirmations.asked.size(), 1);
    const Confirmation& question = confirmations.asked.first();
    EXPECT_EQ(question.title, QStringLiteral("Your latest changes could not be saved"));
    EXPECT_EQ(question.confirmText, QStringLiteral("Quit Anyway"));
    EXPECT_TRUE(question.message.endsWith(QStringLiteral("If Quorb quits now, they are lost.")))
        << question.message.toStdString();
    EXPECT_EQ(QFileInfo(folder.dataFile).size(), DataFile::kMaxFileBytes + 1);
}

INSTANTIATE_TEST_SUITE_P(WindowRoads, QuitAnyway, ::testing::ValuesIn(kWindowRoads), roadName);

// Where the data file's folder (a sync folder) refuses the kept file, it goes to the local data
// folder, and failing that to the home folder: the alert's title says which, and its message where.
// Before, it said "Beside the Data File" wherever they went.
TEST_P(KeptElsewhere, TheAlertSaysWhereTheChangesWent)
{
    const Road road = GetParam().road;
    const struct
    {
        const char* title;
        int foldersRefusing; // of the data file's folder, the local data folder and home, in that order
    } cases[] = {
        {"Changes Kept Beside the Data File", 0},
        {"Changes Kept in the Local Data Folder", 1},
        {"Changes Kept in the Home Folder", 2},
    };
    QApplication::setQuitOnLastWindowClosed(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QuitFolder folder;
        const QString synced = folder.tmp.filePath(QStringLiteral("Cloud"));
        const QString home = folder.tmp.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        const ScopedEnv homeVar("HOME", home.toUtf8());
        refusedDataFile(synced + QStringLiteral("/data.json"));
        UserDefaults(folder.options().locations.userDefaultsFile).setSyncDir(synced);
        const QStringList folders = {synced, folder.dataDir, home};
        ToldAlerts alerts;
        FirstAnswerYes confirmations;
        const Installed installed(&alerts, &confirmations);
        AppStore store(folder.options(10));
        installQuitRoads(store);
        {
            ShownWindow shown(store);
            ASSERT_TRUE(showActive(&shown.window));
            changeNoSaveCanWrite(store);
            const QStringList refusing = folders.mid(0, c.foldersRefusing);
            fileops::setWriteFaultForTesting([refusing](const QString& target) -> std::optional<QString> {
                if (refusing.contains(QFileInfo(target).absolutePath()))
                    return QStringLiteral("The folder is read-only.");
                return std::nullopt;
            });
            QTimer::singleShot(0, &shown.window, [&] { take(road, shown.window, nullptr); });
            EXPECT_EQ(runUntilTheProgramEnds(), 0);
        }
        const QString keptIn = folders.at(c.foldersRefusing);
        const QStringList kept = QDir(keptIn).entryList({QStringLiteral("data.json.unsaved-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        const auto told = std::find_if(alerts.shown.cbegin(), alerts.shown.cend(),
                                       [](const ToldAlerts::Shown& s) { return s.name == u"unsavedChangesKept"; });
        ASSERT_NE(told, alerts.shown.cend()) << "the user was not told where the changes went";
        EXPECT_EQ(told->title, QString::fromUtf8(c.title));
        EXPECT_TRUE(told->message.contains(QDir::toNativeSeparators(QDir(keptIn).filePath(kept.first()))))
            << told->message.toStdString();
        EXPECT_EQ(told->answer, QStringLiteral("Quit"));
        EXPECT_TRUE(confirmations.asked.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowRoads, KeptElsewhere, ::testing::ValuesIn(kWindowRoads), roadName);

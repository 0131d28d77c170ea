// File ▸ Quit with a change that no save could write (the data file past the size bound was not
// read at start, so every save of it is refused): the change is written beside the data file, the
// user is told where, and the program ends only once they have read it.
#include "ChildByName.h"
#include "EventLoop.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

// Records every alert and answers it on the next turn of the event loop, as a user reading it would.
class AnsweringAlerts : public AlertPresenter
{
public:
    struct Shown
    {
        QString name;
        QString message;
        QString answer;
    };
    QList<Shown> shown;

    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        shown.append({alert.name, alert.message, alert.answer});
        QTimer::singleShot(0, qApp, std::move(dismissed));
    }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override {}
};

QMenu* fileMenu(QMenuBar* bar)
{
    for (QAction* action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("File"))
            return action->menu();
    }
    return nullptr;
}

void quitWithAChangeNoSaveCouldWrite(bool byMenu)
{
    QTemporaryDir tmp;
    const QString dataDir = tmp.filePath(QStringLiteral("Kestrelvault"));
    const QString dataFile = dataDir + QStringLiteral("/data.json");
    QDir().mkpath(dataDir);
    {
        QFile big(dataFile);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(DataFile::kMaxFileBytes + 1)); // sparse
    }
    AppStore::Options options;
    options.locations.dataDirectory = dataDir;
    options.locations.userDefaultsFile = tmp.filePath(QStringLiteral("defaults.ini"));
    options.singleInstance = false;
    options.saveDelayMs = 10;
    AppStore store(options);
    LedgerFigures figures{store};
    PageRegistry::clearForTesting();
    AnsweringAlerts alerts;
    AlertPresenter::setForTesting(&alerts);
    {
        MainWindow window(store, figures, MainWindow::Options());
        StartUp::showPageNow(window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        Transaction tx;
        tx.payee = QStringLiteral("Entered after the refusal");
        tx.date = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
        tx.amount = 5;
        store.add(tx);
        // The window tells of the failed save (its alert, read and answered, clears the line).
        ASSERT_TRUE(test::waitUntil([&] {
            return std::any_of(alerts.shown.cbegin(), alerts.shown.cend(), [](const AnsweringAlerts::Shown& s) {
                return s.message.startsWith(QStringLiteral("Save failed: "));
            });
        }));
        ASSERT_TRUE(test::waitUntil([&] { return !store.saves().isSaving(); }));

        // File ▸ Quit, as the keys reach it: Alt+F, then the item; or the window closed.
        QMenu* menu = fileMenu(window.menuBar());
        ASSERT_NE(menu, nullptr);
        QTimer::singleShot(0, &window, [&] {
            if (!byMenu) {
                window.windowHandle()->close();
                return;
            }
            QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
                return;
            QAction* quit = test::child<QAction>(menu, "quitAction");
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
        });
        // Only there to end a broken build: a program that never quits.
        QTimer brokenBuild;
        brokenBuild.setSingleShot(true);
        QObject::connect(&brokenBuild, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
        brokenBuild.start(60000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not quit";
    }
    AlertPresenter::setForTesting(nullptr);
    PageRegistry::clearForTesting();

    EXPECT_EQ(QFileInfo(dataFile).size(), DataFile::kMaxFileBytes + 1);
    const QStringList kept = QDir(dataDir).entryList({QStringLiteral("data.json.unsaved-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QDir(dataDir).filePath(kept.first());
    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    auto decoded = DataFile::decode(keptFile.readAll());
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.value().data.transactions.size(), 1);
    EXPECT_EQ(decoded.value().data.transactions.first().payee, QStringLiteral("Entered after the refusal"));

    const auto told = std::find_if(alerts.shown.cbegin(), alerts.shown.cend(),
                                   [](const AnsweringAlerts::Shown& s) { return s.name == u"unsavedChangesKept"; });
    ASSERT_NE(told, alerts.shown.cend()) << "the user was not told where the change went";
    EXPECT_TRUE(told->message.contains(QDir::toNativeSeparators(keptPath))) << told->message.toStdString();
    EXPECT_EQ(told->answer, QStringLiteral("Quit"));
}

} // namespace

// File > Quit, and closing the window where that ends the program (no tray keeps it running).
TEST(QuitMenu, AChangeNoSaveCouldWriteIsKeptBesideTheDataFileAndTheUserToldWhere)
{
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "File > Quit" : "closing the window");
        quitWithAChangeNoSaveCouldWrite(byMenu);
    }
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
}

// A copy of the program that may not write its data folder (a read-only medium, or another running
// copy holds it) says so once at the start, and then a Quick Add or an editor closes as after any
// change. The window keeps a line above every section for the whole run, which a screen reader
// reaches with its whole text: nobody works for hours believing it is saved.
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/Sidebar.h"
#include "gui/shell/StartUp.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;

// Named, not anonymous: the suites of this folder build as one unit.
namespace readonlyline {

namespace {

// Alerts answered at once: the start's alert is said, and is not what stays.
class AnsweredAlerts : public AlertPresenter
{
public:
    void present(QWidget*, const Alert&, std::function<void()> dismissed) override { dismissed(); }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override {}
};

enum class Folder
{
    ReadOnlyMedium, // a read-only file system (a folder the user may not write, without root)
    HeldByAnother,  // another running copy of the program holds it
    Writable,
};

struct Case
{
    const char* name;
    Folder folder;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Whether the label is in the window's accessible tree, as a screen reader finds it.
bool readerReaches(QWidget& window, const QLabel* label, QString* nameOut)
{
    bool found = false;
    test::walkAccessible(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* iface) {
        if (iface->object() == label) {
            found = true;
            *nameOut = iface->text(QAccessible::Name);
        }
    });
    return found;
}

// File ▸ Quick Add… by the pointer, an amount typed, Return.
void quickAdd(MainWindow& window, const QString& amount)
{
    auto* file = test::child<QMenu>(window, "fileMenu");
    file->popup(window.mapToGlobal(QPoint(10, 10)));
    const QPoint at = file->actionGeometry(test::child<QAction>(window, "quickAddAction")).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, file->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(file, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, file->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(file, &release);
    file->hide();
    auto* dialog = test::child<QWidget>(window, "quickAddWindow");
    auto* field = test::child<QAbstractSpinBox>(dialog, "amountField");
    field->setFocus();
    for (const QChar c : amount) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    dialog->close();
}

class ReadOnlyLineTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        PageRegistry::clearForTesting();
        AlertPresenter::setForTesting(&m_alerts);
    }
    void TearDown() override
    {
        PageRegistry::clearForTesting();
        AlertPresenter::setForTesting(nullptr);
    }

    AnsweredAlerts m_alerts;
};

} // namespace

TEST_P(ReadOnlyLineTest, StaysAboveEverySectionForTheWholeRun)
{
    const Case& c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString medium = tmp.filePath(QStringLiteral("medium"));
    const QString dataDir = medium + QStringLiteral("/Kestrelvault");
    QDir().mkpath(medium);
    const bool root = ::geteuid() == 0;
    bool mounted = false;
    if (c.folder == Folder::ReadOnlyMedium && root) {
        if (::mount("tmpfs", QFile::encodeName(medium).constData(), "tmpfs", 0, "size=4m,mode=0755") != 0)
            GTEST_SKIP() << "no read-only file system can be made here: " << std::strerror(errno);
        mounted = true;
    }
    const auto restore = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(medium).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(dataDir).constData(), 0700);
    });
    QDir().mkpath(dataDir);
    {
        QFile file(dataDir + QStringLiteral("/data.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DataFile::encode(AppData()).value());
    }
    QString reason;
    std::unique_ptr<QLockFile> other;
    switch (c.folder) {
    case Folder::ReadOnlyMedium:
        if (mounted) {
            ASSERT_EQ(::mount(nullptr, QFile::encodeName(medium).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                      0)
                << std::strerror(errno);
            reason = QStringLiteral("Read-only file system");
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(dataDir).constData(), 0500), 0);
            reason = QStringLiteral("Permission denied");
        }
        break;
    case Folder::HeldByAnother:
        other = std::make_unique<QLockFile>(dataDir + QStringLiteral("/instance.lock"));
        ASSERT_TRUE(other->tryLock(0));
        break;
    case Folder::Writable:
        break;
    }

    AppStore::Options options;
    options.locations = StoreLocations{dataDir, tmp.filePath(QStringLiteral("defaults.ini"))};
    options.saveDelayMs = 20;
    AppStore store(options);
    LedgerFigures figures{store};
    MainWindow::Options windowOptions;
    windowOptions.quickAddInMenu = true;
    MainWindow window(store, figures, windowOptions);
    StartUp::showPageNow(window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));

    auto* line = test::child<QWidget>(window, "readOnlyLine");
    auto* text = test::child<QLabel>(window, "readOnlyLineText");
    const auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        if (c.folder == Folder::Writable) {
            EXPECT_FALSE(line->isVisible());
            return;
        }
        EXPECT_TRUE(line->isVisible());
        const QString expected =
            c.folder == Folder::ReadOnlyMedium
                ? QStringLiteral(
                      "Read-only: Quorb cannot write to the data folder “%1” (%2), so changes are not saved.")
                      .arg(dataDir, reason)
                : QStringLiteral("Read-only: Quorb is already running with this data folder, so changes made here "
                                 "are not saved.");
        EXPECT_EQ(text->text().toStdString(), expected.toStdString());
        QString heard;
        EXPECT_TRUE(readerReaches(window, text, &heard)) << "a screen reader does not reach the line";
        EXPECT_EQ(heard, expected);
        // Above the sections, the whole width of the window's content.
        EXPECT_LT(line->mapTo(&window, QPoint(0, 0)).y(),
                  test::child<QWidget>(window, "mainSplit")->mapTo(&window, QPoint(0, 0)).y());
    };
    expectShown("at the start");

    quickAdd(window, QStringLiteral("12.40"));
    ASSERT_EQ(store.data().transactions.size(), 1);
    QApplication::processEvents();
    expectShown("after a quick add closed");

    window.select(Section::Transactions);
    window.select(Section::Accounts);
    expectShown("in another section");
    if (c.folder == Folder::Writable) {
        ASSERT_TRUE(test::waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyLineTest,
                         ::testing::Values(Case{"ReadOnlyMedium", Folder::ReadOnlyMedium},
                                           Case{"HeldByAnother", Folder::HeldByAnother},
                                           Case{"Writable", Folder::Writable}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace readonlyline

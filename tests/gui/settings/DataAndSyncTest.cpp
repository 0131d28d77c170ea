#include "ChildByName.h"
#include "MenuDriving.h"
#include "SettingsFixture.h"
#include "TickingGate.h"

#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SyncFolderService.h"

#include "core/store/SyncFolderService.h"
#include "gui/settings/DangerZoneSection.h"
#include "gui/settings/DataSection.h"
#include "gui/settings/SettingsPage.h"
#include "gui/settings/SyncSection.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

AppData filled()
{
    AppData data;
    data.transactions = {expense(QStringLiteral("Shop"), 10), expense(QStringLiteral("Cafe"), 4)};
    data.budgets.append(Budget{});
    data.goals.append(SavingsGoal{});
    data.recurring.append(RecurringRule{});
    data.rules.append(CategoryRule{});
    data.fxRates[QStringLiteral("EUR")] = 1.1;
    data.settings.userName = QStringLiteral("Ama");
    data.settings.apiKey = QStringLiteral("sk-ant-x");
    data.settings.customExpenseCategories = {QStringLiteral("Kids")};
    data.settings.merchantLogos[QStringLiteral("shop")] = QStringLiteral("shop.png");
    data.settings.googleRefreshToken = QStringLiteral("refresh");
    return data;
}

TEST_F(SettingsTest, ExportsWriteTheirFilesAndSayWhere)
{
    store->setData(filled());
    QTemporaryDir out;
    SettingsPage view(*store);
    DataSection* data = test::child<DataSection>(view, "dataSection");

    // Presses an export button and waits until both are back: the file written or the failure said.
    const auto press = [&](const char* name) {
        test::child<QPushButton>(data, name)->click();
        ASSERT_TRUE(waitUntil([&] {
            return test::child<QPushButton>(data, "exportExcelButton")->isEnabled() &&
                   test::child<QPushButton>(data, "exportCsvButton")->isEnabled();
        }));
    };
    dialogs.saveAnswers = {out.filePath(QStringLiteral("Backup.xlsx")), out.filePath(QStringLiteral("t.csv")),
                           std::nullopt};
    press("exportExcelButton");
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("Backup.xlsx"))));
    EXPECT_EQ(test::child<QLabel>(data, "exportMessage")->text(), QStringLiteral("Backup written to Backup.xlsx"));
    press("exportCsvButton");
    QFile csv(out.filePath(QStringLiteral("t.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("Date,Payee,Category,Amount,Type,Note\n"));
    EXPECT_EQ(test::child<QLabel>(data, "exportMessage")->text(), QStringLiteral("CSV written to t.csv"));
    EXPECT_EQ(dialogs.asked, (QStringList{QStringLiteral("save:Quorb-backup-2026-03-05.xlsx"),
                                          QStringLiteral("save:transactions-2026-03-05.csv")}));

    // Cancelled: nothing changes.
    press("exportCsvButton");
    EXPECT_EQ(test::child<QLabel>(data, "exportMessage")->text(), QStringLiteral("CSV written to t.csv"));
    EXPECT_FALSE(store->lastError().has_value());

    // A failure goes to the error alert and keeps the earlier line.
    dialogs.saveAnswers = {out.filePath(QStringLiteral("missing/folder/t.csv"))};
    press("exportCsvButton");
    EXPECT_TRUE(store->lastError().has_value());
    EXPECT_EQ(test::child<QLabel>(data, "exportMessage")->text(), QStringLiteral("CSV written to t.csv"));
}

TEST_F(SettingsTest, RevealShowsTheDataFileAndTheBackupsFolder)
{
    SettingsPage view(*store);
    test::child<QPushButton>(view, "revealDataFileButton")->click();
    test::child<QPushButton>(view, "revealBackupsButton")->click();
    EXPECT_EQ(revealed, (QStringList{store->saves().dataFilePath(), store->saves().backupsDir()}));
    EXPECT_EQ(FileReveal::fallbackFolder(store->saves().backupsDir()),
              QFileInfo(store->saves().backupsDir()).absoluteFilePath());
    EXPECT_EQ(FileReveal::fallbackFolder(QDir(store->saves().backupsDir()).filePath(QStringLiteral("none.json"))),
              QFileInfo(store->saves().backupsDir()).absoluteFilePath());
}

TEST_F(SettingsTest, SyncFolderChooseReloadAndDisconnectWithTheirStatusLines)
{
    QTemporaryDir cloud;
    const QString folder = cloud.filePath(QStringLiteral("QuorbSync"));
    ASSERT_TRUE(QDir().mkpath(folder));
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ama"); });
    SettingsPage view(*store);
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");
    EXPECT_TRUE(test::child<QWidget>(sync, "unsyncedRows")->isVisibleTo(sync));
    EXPECT_FALSE(test::child<QLabel>(sync, "syncStatus")->isVisibleTo(sync));

    dialogs.directoryAnswer = folder;
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("folder:") + SyncSection::chooserTitle());
    ASSERT_TRUE(waitUntil([&] { return test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync); }));
    EXPECT_EQ(test::child<QLabel>(sync, "syncStatus")->text(),
              QStringLiteral("Syncing via QuorbSync. Point your other devices at the same folder."));
    EXPECT_EQ(test::child<QLabel>(sync, "syncFolderPath")->text(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("data.json"))));

    test::child<QPushButton>(sync, "reloadFromSyncButton")->click();
    ASSERT_TRUE(waitUntil([&] {
        return test::child<QLabel>(sync, "syncStatus")->text() == QStringLiteral("Reloaded from sync folder.");
    }));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));

    test::child<QPushButton>(sync, "disconnectSyncButton")->click();
    ASSERT_TRUE(waitUntil([&] { return test::child<QWidget>(sync, "unsyncedRows")->isVisibleTo(sync); }));
    EXPECT_EQ(test::child<QLabel>(sync, "syncStatus")->text(),
              QStringLiteral("Sync disconnected — using local storage."));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));

    // A folder that already holds a data file: its content replaces what is in memory.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Kofi"); });
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    ASSERT_TRUE(waitUntil([&] { return test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync); }));
    EXPECT_EQ(test::child<QLabel>(sync, "syncStatus")->text(),
              QStringLiteral("Connected to existing data in QuorbSync."));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));
}

// A local data file too large to read at start, then Sync via a cloud folder… and Disconnect pressed
// on the page: the local file is not replaced by the synced one (it was, with the empty document),
// the page stays synced and the reason goes to the error line.
TEST_F(SettingsTest, DisconnectLeavesALocalDataFileThatWasNotReadAsItIs)
{
    QTemporaryDir home;
    const QString dataDir = home.filePath(QStringLiteral("Kestrelvault"));
    const QString local = dataDir + QStringLiteral("/data.json");
    ASSERT_TRUE(QDir().mkpath(dataDir));
    {
        QFile big(local);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(DataFile::kMaxFileBytes + 2 * (qint64(1) << 20))); // sparse
    }
    const fileops::FileStamp before = fileops::stamp(local);
    AppStore::Options options;
    options.locations.dataDirectory = dataDir;
    options.locations.userDefaultsFile = home.filePath(QStringLiteral("defaults.ini"));
    options.singleInstance = false;
    options.saveDelayMs = 10;
    AppStore refused(options);
    ASSERT_TRUE(refused.lastError().value_or(QString()).endsWith(QStringLiteral("It will not be overwritten.")));
    const QString folder = home.filePath(QStringLiteral("QuorbSync"));
    ASSERT_TRUE(QDir().mkpath(folder));

    SettingsPage view(refused);
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");
    dialogs.directoryAnswer = folder;
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    ASSERT_TRUE(waitUntil([&] { return test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync); }));
    EXPECT_EQ(test::child<QLabel>(sync, "syncStatus")->text(),
              QStringLiteral("Syncing via QuorbSync. Point your other devices at the same folder."));

    auto* disconnect = test::child<QPushButton>(sync, "disconnectSyncButton");
    disconnect->click();
    ASSERT_TRUE(waitUntil([&] { return !refused.syncFolder().busy() && !refused.saves().isSaving(); }));
    EXPECT_EQ(fileops::stamp(local), before) << "the local data file was replaced";
    EXPECT_TRUE(test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync));
    EXPECT_EQ(refused.syncFolder().folder().value_or(QString()), folder);
    const QString said = refused.lastError().value_or(QString());
    EXPECT_TRUE(said.startsWith(QStringLiteral("Could not disconnect sync folder: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(local))) << said.toStdString();
}

// The other way round: the local data file holds the records from before syncing, the sync folder's
// file (written by another device) is past the bound, so the start did not read it. Disconnect
// pressed does not copy that file over the local one, whose records would then be in no file and on
// which every later save would fail: it says why, and the folder stays the data file's.
TEST_F(SettingsTest, DisconnectDoesNotCopyASyncedFileThatWasNotReadOverTheLocalOne)
{
    QTemporaryDir home;
    const QString dataDir = home.filePath(QStringLiteral("Kestrelvault"));
    const QString local = dataDir + QStringLiteral("/data.json");
    const QString folder = home.filePath(QStringLiteral("QuorbSync"));
    const QString synced = folder + QStringLiteral("/data.json");
    ASSERT_TRUE(QDir().mkpath(dataDir));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppData before;
    before.transactions = {expense(QStringLiteral("Before syncing"), 12)};
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DataFile::encode(before).value());
    }
    const QByteArray localBytes = bytesOf(local);
    {
        QFile big(synced);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(DataFile::kMaxFileBytes + 2 * (qint64(1) << 20))); // sparse
    }
    const fileops::FileStamp syncedBefore = fileops::stamp(synced);
    AppStore::Options options;
    options.locations.dataDirectory = dataDir;
    options.locations.userDefaultsFile = home.filePath(QStringLiteral("defaults.ini"));
    options.singleInstance = false;
    options.saveDelayMs = 10;
    UserDefaults(options.locations.userDefaultsFile).setSyncDir(folder);
    AppStore refused(options);
    ASSERT_EQ(
        refused.lastError().value_or(QString()),
        QStringLiteral("The data file is 258 MB, larger than the 256 MB Quorb reads. It will not be overwritten."));

    SettingsPage view(refused);
    view.show();
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");
    ASSERT_TRUE(test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync));
    auto* disconnect = test::child<QPushButton>(sync, "disconnectSyncButton");
    QTest::mouseClick(disconnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !refused.syncFolder().busy() && !refused.saves().isSaving(); }));

    EXPECT_EQ(bytesOf(local), localBytes) << "the local data file was replaced";
    EXPECT_EQ(fileops::stamp(synced), syncedBefore);
    EXPECT_TRUE(test::child<QWidget>(sync, "syncedRows")->isVisibleTo(sync));
    EXPECT_EQ(refused.syncFolder().folder().value_or(QString()), folder);
    EXPECT_NE(test::child<QLabel>(sync, "syncStatus")->text(),
              QStringLiteral("Sync disconnected — using local storage."));
    EXPECT_EQ(
        refused.lastError().value_or(QString()),
        QStringLiteral("Could not disconnect sync folder: “%1” was not read (The data file is 258 MB, larger than "
                       "the 256 MB Quorb reads.), so it was not copied over “%2”.")
            .arg(QDir::toNativeSeparators(synced), QDir::toNativeSeparators(local)));
}

// The sync-folder button pressed keeps the keyboard while the data file moves; once it has, the
// keyboard is on the first button of the row that took the pressed one's place (Reload from sync
// after Sync via a cloud folder…, that one again after Disconnect), not further down the page.
TEST_F(SettingsTest, TheSyncFolderButtonPressedKeepsTheKeyboardThroughTheMove)
{
    QTemporaryDir cloud;
    const QString folder = cloud.filePath(QStringLiteral("QuorbSync"));
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs.directoryAnswer = folder;
    SettingsPage view(*store);
    view.resize(1000, 700);
    ASSERT_TRUE(showActive(&view));
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");
    const struct
    {
        const char* pressed;
        const char* then;
    } steps[] = {
        {"chooseSyncFolderButton", "reloadFromSyncButton"},
        {"disconnectSyncButton", "chooseSyncFolderButton"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pressed);
        auto* button = test::child<QPushButton>(sync, step.pressed);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        pressKey(button, Qt::Key_Space);
        ASSERT_TRUE(store->syncFolder().busy());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), button);
        ASSERT_TRUE(waitUntil([&] { return !store->syncFolder().busy(); }));
        auto* then = test::child<QPushButton>(sync, step.then);
        EXPECT_TRUE(then->isVisible());
        EXPECT_TRUE(then->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), then);
    }
}

// A folder whose data file holds 100,000 transactions: it is read and decoded on a worker while the
// window answers (a timer ticks while the worker is held), when the folder is chosen and again on
// "Reload from sync"; meanwhile the section's buttons are off.
TEST_F(SettingsTest, ASyncFoldersDataFileIsReadWhileTheWindowAnswers)
{
    constexpr int kTransactions = 100'000;
    QTemporaryDir cloud;
    const QString folder = cloud.filePath(QStringLiteral("QuorbSync"));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppData theirs;
    theirs.settings.userName = QStringLiteral("Ama");
    theirs.transactions.reserve(kTransactions);
    for (int i = 0; i < kTransactions; ++i)
        theirs.transactions.append(expense(QStringLiteral("Shop %1").arg(i), 1 + i % 500));
    const QByteArray bytes = DataFile::encode(theirs).value();
    const QString file = QDir(folder).filePath(QStringLiteral("data.json"));
    const auto writeTheirs = [&](const QByteArray& content) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(content), content.size());
    };
    writeTheirs(bytes);
    SettingsPage view(*store);
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");
    const auto status = [&] { return test::child<QLabel>(sync, "syncStatus")->text(); };

    struct Step
    {
        const char* button;
        QString status;
        QString userName;
    } steps[] = {
        {"chooseSyncFolderButton", QStringLiteral("Connected to existing data in QuorbSync."), QStringLiteral("Ama")},
        {"reloadFromSyncButton", QStringLiteral("Reloaded from sync folder."), QStringLiteral("Kofi")},
    };
    dialogs.directoryAnswer = folder;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        test::TickingGate gate(&SyncFolderService::setReadProbeForTesting);
        QPushButton* button = test::child<QPushButton>(sync, QString::fromLatin1(step.button));
        button->click();
        // A reload first writes what the connection left to save: 100,000 transactions, which a
        // sanitizer build on a busy machine takes far longer than the default wait to get through.
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }, 120'000));
        EXPECT_TRUE(store->syncFolder().busy());
        EXPECT_FALSE(button->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return status() == step.status && !store->syncFolder().busy(); }, 120'000));
        EXPECT_FALSE(gate.ranOnGuiThread()) << "the data file was read on the GUI thread";
        EXPECT_GE(gate.ticksWhileHeld(), 3);
        EXPECT_EQ(store->data().transactions.size(), kTransactions);
        EXPECT_EQ(store->data().settings.userName, step.userName);
        EXPECT_FALSE(store->lastError().has_value());
        // Another device writes the file before the reload.
        writeTheirs(QByteArray(bytes).replace("\"Ama\"", "\"Kofi\""));
    }
}

TEST_F(SettingsTest, TheSyncHintNamesTheTwoSyncServicesAsASentence)
{
    SettingsPage view(*store);
    auto* hint = test::child<QLabel>(test::child<SyncSection>(view, "syncSection"), "syncFolderHint");
    EXPECT_EQ(hint->text(), QStringLiteral("Pick a folder inside Dropbox or Google Drive. Point every device at the "
                                           "same folder and your data follows you. (Receipt images stay local for "
                                           "now.)"));
}

TEST_F(SettingsTest, SyncFolderFailuresGoToTheErrorAlert)
{
    SettingsPage view(*store);
    SyncSection* sync = test::child<SyncSection>(view, "syncSection");

    // The local data folder itself is refused.
    ASSERT_TRUE(QDir().mkpath(store->locations().dataDirectory));
    dialogs.directoryAnswer = store->locations().dataDirectory;
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")));
    EXPECT_TRUE(test::child<QWidget>(sync, "unsyncedRows")->isVisibleTo(sync));
    store->setLastError(std::nullopt);

    // A folder whose data file cannot be read is not adopted.
    QTemporaryDir cloud;
    QFile broken(cloud.filePath(QStringLiteral("data.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    dialogs.directoryAnswer = cloud.path();
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")));
    EXPECT_TRUE(test::child<QWidget>(sync, "unsyncedRows")->isVisibleTo(sync));

    // Cancelled: nothing asked of the store.
    store->setLastError(std::nullopt);
    dialogs.directoryAnswer.reset();
    test::child<QPushButton>(sync, "chooseSyncFolderButton")->click();
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(SettingsTest, DeleteAllKeepsTheSettingsAndEmptiesEveryList)
{
    store->setData(filled());
    SettingsPage view(*store);
    const AppData before = store->data();

    confirmations.answer = false;
    const quint64 revision = store->revision();
    test::child<QPushButton>(view, "deleteAllButton")->click();
    ASSERT_EQ(confirmations.asked.size(), 1);
    EXPECT_EQ(confirmations.asked.first().title, QStringLiteral("Delete all Quorb data?"));
    EXPECT_EQ(confirmations.asked.first().confirmText, QStringLiteral("Delete Everything"));
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data(), before);

    confirmations.answer = true;
    test::child<QPushButton>(view, "deleteAllButton")->click();
    EXPECT_EQ(store->revision(), revision + 1); // one change
    const AppData& after = store->data();
    EXPECT_TRUE(after.transactions.isEmpty() && after.budgets.isEmpty() && after.goals.isEmpty() &&
                after.recurring.isEmpty() && after.rules.isEmpty() && after.fxRates.isEmpty());
    EXPECT_EQ(after.settings, before.settings);

    // Saved like any other change: the file it replaces stays as the .bak.
    const QJsonObject saved = savedDocument();
    EXPECT_TRUE(saved.value(QStringLiteral("transactions")).toArray().isEmpty());
    EXPECT_EQ(saved.value(QStringLiteral("settings")).toObject().value(QStringLiteral("userName")).toString(),
              QStringLiteral("Ama"));
}

TEST_F(SettingsTest, TheDeleteEverythingAlertDefaultsToCancel)
{
    Confirmations::setForTesting(nullptr); // the real message box
    store->setData(filled());
    QWidget parent;
    parent.show();
    bool answered = false;
    bool confirmed = true;
    Confirmations::current().ask(&parent, DangerZoneSection::question(), [&](bool yes) {
        answered = true;
        confirmed = yes;
    });
    auto* box = test::child<QMessageBox>(parent, "confirmationAlert");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), QStringLiteral("Delete all Quorb data?"));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("confirmationCancel"));

    // Return takes the default: nothing is deleted.
    pressKey(box, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(confirmed);
}

} // namespace

// The data section says how large the data file is once it nears the size Quorb keeps, and not
// before; the bound is lowered for the test so a few megabytes reach it.
TEST_F(SettingsTest, DataSectionTellsTheSizeNearTheBound)
{
    struct LoweredBounds
    {
        LoweredBounds() { DataFile::setBoundsForTesting(qint64(4) << 20, qint64(3) << 20); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered;
    store->setData(filled());
    savedDocument();
    SettingsPage view(*store);
    DataSection* data = test::child<DataSection>(view, "dataSection");
    QLabel* size = test::child<QLabel>(data, "dataFileSizeLabel");
    EXPECT_TRUE(size->isHidden());

    // Some 2.8 MB: past four fifths of the bound, within it.
    const Transaction one = expense(QStringLiteral("Payee 0000"), 3, QStringLiteral("A note of some length"));
    const qint64 rowBytes = DataFile::listedBytes(QList<Transaction>{one});
    QList<Transaction> rows;
    for (qint64 i = 0; i < (qint64(28) << 20) / 10 / rowBytes; ++i)
        rows.append(expense(QStringLiteral("Payee %1").arg(i, 4, 10, QLatin1Char('0')), 3, one.note));
    store->addTransactions(rows);
    savedDocument();
    ASSERT_TRUE(waitUntil([&] { return !size->isHidden(); }));
    const qint64 onDisk = QFileInfo(store->saves().dataFilePath()).size();
    EXPECT_GE(onDisk, (qint64(3) << 20) / 5 * 4);
    EXPECT_LE(onDisk, qint64(3) << 20);
    EXPECT_EQ(size->text(),
              QStringLiteral("The data file is %1. Quorb keeps up to 3 MB: an import that would pass it is refused.")
                  .arg(DataFile::sizeText(onDisk)));
}

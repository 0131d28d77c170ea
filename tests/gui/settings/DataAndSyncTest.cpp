#include "SettingsFixture.h"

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

using namespace kv;
using namespace kv::test;

namespace {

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
    DataSection* data = view.dataSection();

    dialogs.saveAnswers = {out.filePath(QStringLiteral("Backup.xlsx")), out.filePath(QStringLiteral("t.csv")),
                           std::nullopt};
    data->excelButton()->click();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("Backup.xlsx"))));
    EXPECT_EQ(data->exportMessage(), QStringLiteral("Backup written to Backup.xlsx"));
    data->csvButton()->click();
    QFile csv(out.filePath(QStringLiteral("t.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("Date,Payee,Category,Amount,Type,Note\n"));
    EXPECT_EQ(data->exportMessage(), QStringLiteral("CSV written to t.csv"));
    EXPECT_EQ(dialogs.asked, (QStringList{QStringLiteral("save:Quorb-backup-2026-03-05.xlsx"),
                                          QStringLiteral("save:transactions-2026-03-05.csv")}));

    // Cancelled: nothing changes.
    data->csvButton()->click();
    EXPECT_EQ(data->exportMessage(), QStringLiteral("CSV written to t.csv"));
    EXPECT_FALSE(store->lastError().has_value());

    // A failure goes to the error alert and keeps the earlier line.
    dialogs.saveAnswers = {out.filePath(QStringLiteral("missing/folder/t.csv"))};
    data->csvButton()->click();
    EXPECT_TRUE(store->lastError().has_value());
    EXPECT_EQ(data->exportMessage(), QStringLiteral("CSV written to t.csv"));
}

TEST_F(SettingsTest, RevealShowsTheDataFileAndTheBackupsFolder)
{
    SettingsPage view(*store);
    view.dataSection()->revealButton()->click();
    view.sync()->revealBackupsButton()->click();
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
    store->edit([](AppData& d) { d.settings.userName = QStringLiteral("Ama"); });
    SettingsPage view(*store);
    SyncSection* sync = view.sync();
    EXPECT_TRUE(sync->unsyncedRows()->isVisibleTo(sync));
    EXPECT_FALSE(sync->statusLabel()->isVisibleTo(sync));

    dialogs.directoryAnswer = folder;
    sync->chooseButton()->click();
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("folder:") + SyncSection::chooserTitle());
    ASSERT_TRUE(waitUntil([&] { return sync->syncedRows()->isVisibleTo(sync); }));
    EXPECT_EQ(sync->statusLabel()->text(),
              QStringLiteral("Syncing via QuorbSync. Point your other devices at the same folder."));
    EXPECT_EQ(sync->pathLabel()->text(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("data.json"))));

    sync->reloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sync->statusLabel()->text() == QStringLiteral("Reloaded from sync folder."); }));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));

    sync->disconnectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sync->unsyncedRows()->isVisibleTo(sync); }));
    EXPECT_EQ(sync->statusLabel()->text(), QStringLiteral("Sync disconnected — using local storage."));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));

    // A folder that already holds a data file: its content replaces what is in memory.
    store->edit([](AppData& d) { d.settings.userName = QStringLiteral("Kofi"); });
    sync->chooseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sync->syncedRows()->isVisibleTo(sync); }));
    EXPECT_EQ(sync->statusLabel()->text(), QStringLiteral("Connected to existing data in QuorbSync."));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("Ama"));
}

TEST_F(SettingsTest, TheSyncHintNamesTheTwoSyncServicesAsASentence)
{
    SettingsPage view(*store);
    auto* hint = view.sync()->findChild<QLabel*>(QStringLiteral("syncFolderHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Pick a folder inside Dropbox or Google Drive. Point every device at the "
                                           "same folder and your data follows you. (Receipt images stay local for "
                                           "now.)"));
}

TEST_F(SettingsTest, SyncFolderFailuresGoToTheErrorAlert)
{
    SettingsPage view(*store);
    SyncSection* sync = view.sync();

    // The local data folder itself is refused.
    ASSERT_TRUE(QDir().mkpath(store->locations().dataDirectory));
    dialogs.directoryAnswer = store->locations().dataDirectory;
    sync->chooseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")));
    EXPECT_TRUE(sync->unsyncedRows()->isVisibleTo(sync));
    store->setLastError(std::nullopt);

    // A folder whose data file cannot be read is not adopted.
    QTemporaryDir cloud;
    QFile broken(cloud.filePath(QStringLiteral("data.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    dialogs.directoryAnswer = cloud.path();
    sync->chooseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Could not set sync folder: ")));
    EXPECT_TRUE(sync->unsyncedRows()->isVisibleTo(sync));

    // Cancelled: nothing asked of the store.
    store->setLastError(std::nullopt);
    dialogs.directoryAnswer.reset();
    sync->chooseButton()->click();
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(SettingsTest, DeleteAllKeepsTheSettingsAndEmptiesEveryList)
{
    store->setData(filled());
    SettingsPage view(*store);
    const AppData before = store->data();

    confirmations.answer = false;
    const quint64 revision = store->revision();
    view.dangerZone()->deleteAllButton()->click();
    ASSERT_EQ(confirmations.asked.size(), 1);
    EXPECT_EQ(confirmations.asked.first().title, QStringLiteral("Delete all Quorb data?"));
    EXPECT_EQ(confirmations.asked.first().confirmText, QStringLiteral("Delete Everything"));
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data(), before);

    confirmations.answer = true;
    view.dangerZone()->deleteAllButton()->click();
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
    auto* box = parent.findChild<QMessageBox*>(QStringLiteral("confirmationAlert"));
    ASSERT_NE(box, nullptr);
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

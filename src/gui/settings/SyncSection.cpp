/*
 * Shows the sync folder as one of two row sets, connected (path, Reload, Disconnect) or not
 * (Choose and a hint), then a status line and a button that reveals the backups folder. Clicks
 * call the store's sync-folder service and never change the rows themselves. The service's status,
 * busy and finished signals, and settings changes, all lead to refresh(), which reads folder, busy
 * and status back from the service and redraws every control.
 */
#include "gui/settings/SyncSection.h"

#include "core/store/AppStore.h"
#include "core/store/SyncFolderService.h"
#include "gui/settings/FileReveal.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ToolTips.h"
#include "gui/widgets/WorkingButton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

QString SyncSection::chooserTitle()
{
    return QStringLiteral("Choose a synced folder (e.g. Dropbox/Quorb)");
}

// The synced rows are parented to m_synced and the choose button to m_unsynced, so showing or
// hiding either container shows or hides its rows together.
SyncSection::SyncSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Sync & backup"), parent)
    , m_synced(new QWidget(this))
    , m_path(Labels::secondary(QString(), Theme::TextStyle::Caption, m_synced))
    , m_reload(new WorkingButton(icons::icon(QStringLiteral("arrow.clockwise")), QStringLiteral("Reload from sync"),
                                 m_synced))
    , m_disconnect(new WorkingButton(QStringLiteral("Disconnect"), m_synced))
    , m_unsynced(new QWidget(this))
    , m_choose(new WorkingButton(icons::icon(QStringLiteral("square.and.arrow.up")),
                                 QStringLiteral("Sync via a cloud folder\u2026"), m_unsynced))
    , m_status(Labels::make(QString(), Theme::TextStyle::Caption, Theme::green(), this))
    , m_revealBackups(new QPushButton(QStringLiteral("Reveal backups\u2026"), this))
{
    setObjectName(QStringLiteral("syncSection"));
    m_synced->setObjectName(QStringLiteral("syncedRows"));
    m_unsynced->setObjectName(QStringLiteral("unsyncedRows"));

    QVBoxLayout* synced = column(m_synced);
    auto* connected = new QHBoxLayout;
    auto* mark = new IconLabel(QStringLiteral("checkmark.icloud"), 16, Theme::green(), m_synced);
    connected->addWidget(mark);
    QLabel* connectedText =
        Labels::make(QStringLiteral("Syncing via folder"), Theme::TextStyle::Body, Theme::green(), m_synced);
    connectedText->setObjectName(QStringLiteral("syncingLabel"));
    connected->addWidget(connectedText);
    connected->addStretch(1);
    synced->addLayout(connected);
    m_path->setObjectName(QStringLiteral("syncFolderPath"));
    // The path takes the system fixed-width font at caption pixel size; two line spacings plus two
    // pixels cap its height, while the tooltip set in refresh carries the full path.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(qRound(Theme::textSize(Theme::TextStyle::Caption)));
    m_path->setFont(mono);
    m_path->setWordWrap(true);
    m_path->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2); // at most two lines
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    synced->addWidget(m_path);
    auto* actions = new QHBoxLayout;
    m_reload->setObjectName(QStringLiteral("reloadFromSyncButton"));
    m_disconnect->setObjectName(QStringLiteral("disconnectSyncButton"));
    Theme::setTextColor(m_disconnect, Theme::red());
    actions->addWidget(m_reload);
    actions->addStretch(1);
    actions->addWidget(m_disconnect);
    synced->addLayout(actions);
    addRow(m_synced);

    QVBoxLayout* unsynced = column(m_unsynced);
    m_choose->setObjectName(QStringLiteral("chooseSyncFolderButton"));
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(m_choose);
    chooseRow->addStretch(1);
    unsynced->addLayout(chooseRow);
    QLabel* hint = Labels::caption(QStringLiteral("Pick a folder inside Dropbox or Google Drive. Point every device at "
                                                  "the same folder and your data follows you. (Receipt images stay "
                                                  "local for now.)"),
                                   m_unsynced);
    hint->setObjectName(QStringLiteral("syncFolderHint"));
    hint->setWordWrap(true);
    unsynced->addWidget(hint);
    addRow(m_unsynced);

    m_status->setObjectName(QStringLiteral("syncStatus"));
    m_status->setWordWrap(true);
    addRow(m_status);

    m_revealBackups->setObjectName(QStringLiteral("revealBackupsButton"));
    auto* backups = new QWidget(this);
    captionedRow(backups, QStringLiteral("Automatic backups"), m_revealBackups)->addWidget(m_revealBackups);
    addRow(backups);
    addCaption(QStringLiteral("Quorb keeps a rolling .bak of your last save plus a daily snapshot (14 days) so you can "
                              "always recover."));

    connect(m_choose, &QPushButton::clicked, this, &SyncSection::chooseFolder);
    // Reload and Disconnect go straight to the service; their outcome reaches the section only
    // through the service signals connected below.
    connect(m_reload, &QPushButton::clicked, this, [this] { m_store.syncFolder().reloadFromDisk(); });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_store.syncFolder().disconnect(); });
    connect(m_revealBackups, &QPushButton::clicked, this, [this] { FileReveal::reveal(m_store.saves().backupsDir()); });
    // Three signals lead to the same refresh, so it sets every control from the service each time
    // rather than acting on which signal fired.
    connect(&store.syncFolder(), &SyncFolderService::statusChanged, this, &SyncSection::refresh);
    connect(&store.syncFolder(), &SyncFolderService::busyChanged, this, &SyncSection::refresh);
    connect(&store.syncFolder(), &SyncFolderService::operationFinished, this, &SyncSection::refresh);
    // Called last, once every row and connection exists: it runs refresh once now and again on
    // each settings change.
    startRefreshing();
}

void SyncSection::refresh()
{
    // One sync-folder operation at a time: the data file is moving meanwhile. The button pressed
    // keeps the keyboard until the move is over.
    const bool busy = m_store.syncFolder().busy();
    // Working and enabled come from one flag, so a button never shows as working while it can be
    // clicked.
    for (WorkingButton* button : {m_choose, m_reload, m_disconnect}) {
        button->setWorking(busy);
        button->setEnabled(!busy);
    }
    // A set folder shows the connected rows and moves the keyboard to Reload if it was inside the
    // rows being hidden; no folder does the reverse with Choose.
    const std::optional<QString> folder = m_store.syncFolder().folder();
    if (folder)
        showInstead(m_synced, m_unsynced, m_reload);
    else
        showInstead(m_unsynced, m_synced, m_choose);
    // value_or empties path and tooltip when no folder is set, so a hidden path never keeps an old
    // folder.
    m_path->setText(folder.value_or(QString()));
    tooltips::set(m_path, folder.value_or(QString()));
    const std::optional<QString> status = m_store.syncFolder().status();
    a11y::showStatus(m_status, status.value_or(QString()));
}

void SyncSection::chooseFolder()
{
    // A cancelled chooser returns no folder and nothing changes; otherwise the service takes the
    // folder, and any redraw comes through its signals.
    if (const auto folder = FilePanels::openDirectory(chooserTitle()))
        m_store.syncFolder().setFolder(*folder);
}

} // namespace kv

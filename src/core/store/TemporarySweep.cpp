/*
 * Decides which folders to clear of stale temporary copies and which names count as the store's
 * own in each, then hands each folder to fileops::removeStaleTemporaryCopies. Both afterSave and
 * atStart go through sweepAll, which picks a name test and a minimum age per folder. sweep records
 * in m_swept when each folder was last swept, so saves in quick succession skip a folder, while
 * atStart forces every folder.
 */
#include "core/store/TemporarySweep.h"

#include "core/store/FileOps.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kv {

bool TemporarySweep::isDataFileName(const QString& name, const QString& dataFileName)
{
    if (name == dataFileName || name == dataFileName + QStringLiteral(".bak"))
        return true;
    // Matched only against what follows the data file name: ".unreadable-" or ".unsaved-", 8
    // digits, a dash, 6 digits, then optionally "-n", so "data.json.unsaved-<8 digits>-<6
    // digits>-2" counts and "data.json.tmp" does not.
    static const QRegularExpression keptAside(QStringLiteral("^\\.(unreadable|unsaved)-\\d{8}-\\d{6}(-\\d+)?$"));
    return name.startsWith(dataFileName) && keptAside.match(name.mid(dataFileName.size())).hasMatch();
}

bool TemporarySweep::isDailyCopyName(const QString& name)
{
    static const QRegularExpression daily(QStringLiteral("^data-\\d{4}-\\d{2}-\\d{2}\\.json$"));
    return daily.match(name).hasMatch();
}

void TemporarySweep::afterSave(const QString& dataFile, const QString& target, const QString& localDataFolder,
                               const QString& backupsDir)
{
    // Not forced: a folder swept less than kMinAge ago is skipped.
    sweepAll(dataFile, target, localDataFolder, backupsDir, kMinAge, false);
}

void TemporarySweep::atStart(const QString& dataFile, const QString& target, const QString& localDataFolder,
                             const QString& backupsDir, bool ownsLocalFolder)
{
    // The age drops to zero only when this copy holds the local folder's lock; otherwise even its
    // own folders wait the full minute.
    sweepAll(dataFile, target, localDataFolder, backupsDir, ownsLocalFolder ? std::chrono::seconds(0) : kMinAge, true);
}

void TemporarySweep::sweepAll(const QString& dataFile, const QString& target, const QString& localDataFolder,
                              const QString& backupsDir, std::chrono::seconds ownAge, bool force)
{
    const QFileInfo file(dataFile);
    const QFileInfo written(target);
    const QString fileName = file.fileName();
    const QString targetName = written.fileName();
    const QString localFolder = QFileInfo(localDataFolder).absoluteFilePath();
    // Decides what the data file's folder is: with the data file in the local data folder,
    // secrets.json counts too and ownAge applies; otherwise it is a sync folder, swept at kMinAge.
    const bool local = file.absolutePath() == localFolder;

    sweep(
        file.absolutePath(),
        [&](const QString& name) {
            return isDataFileName(name, fileName) || name == targetName ||
                   (local && name == QLatin1String("secrets.json"));
        },
        local ? ownAge : kMinAge, force);
    // The target lies elsewhere only when the data file is a link, and there only the target's
    // name counts.
    if (written.absolutePath() != file.absolutePath())
        sweep(
            written.absolutePath(), [&](const QString& name) { return name == targetName; }, kMinAge, force);
    // With the data file elsewhere, the local data folder still holds data.json-named files and
    // secrets.json, so it is swept on its own terms.
    if (!local) {
        sweep(
            localFolder,
            [&](const QString& name) {
                return isDataFileName(name, QStringLiteral("data.json")) || name == QLatin1String("secrets.json");
            },
            ownAge, force);
    }
    sweep(backupsDir, isDailyCopyName, ownAge, force);
}

void TemporarySweep::sweep(const QString& folder, const std::function<bool(const QString&)>& isOwnFile,
                           std::chrono::seconds minAge, bool force)
{
    auto it = m_swept.find(folder);
    // A folder with no entry is always swept; hasExpired takes milliseconds, so the 60 s kMinAge
    // becomes 60000.
    if (!force && it != m_swept.end() && !it->hasExpired(std::chrono::milliseconds(kMinAge).count()))
        return;
    fileops::removeStaleTemporaryCopies(folder, isOwnFile, minAge);
    // Started after the removal, so the skip window runs from the end of this sweep.
    m_swept[folder].start();
}

} // namespace kv

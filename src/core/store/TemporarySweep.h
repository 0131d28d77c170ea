#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

namespace kv {

// Clears the temporary copies that an earlier run left behind when it was killed in the middle of a
// write (kill -9, a power cut): full-size hidden files nothing else would ever remove. Only copies of
// the files the store itself writes in each folder count, and only once they are a minute old, so a
// write still running (another machine's, in a sync folder) is left alone; in the folders only this
// program writes, held by this copy's instance lock, no write of theirs can be running, so there
// every such copy goes at the start. Used from one thread.
class TemporarySweep
{
public:
    static constexpr std::chrono::seconds kMinAge{60};

    // After a save of `dataFile` (written to `target`, the end of its links): its folder, the
    // target's folder, the local data folder and the backups folder. A folder swept less than
    // kMinAge ago is skipped: nothing in it can have become old enough since.
    void afterSave(const QString& dataFile, const QString& target, const QString& localDataFolder,
                   const QString& backupsDir);
    // At the start, before anything is written: the same folders, so a start that saves nothing (a
    // data file it did not read, a folder it may not write) clears them too. `ownsLocalFolder`: this
    // copy holds the instance lock of the local data folder, whose copies and those of its backups
    // folder then go whatever their age (a restart right after a kill finds them seconds old).
    void atStart(const QString& dataFile, const QString& target, const QString& localDataFolder,
                 const QString& backupsDir, bool ownsLocalFolder);

    // The names the store writes beside a data file called `dataFileName`: the file, its .bak, the
    // copies of unreadable versions and the files of changes it could not save.
    static bool isDataFileName(const QString& name, const QString& dataFileName);
    // "data-yyyy-MM-dd.json"
    static bool isDailyCopyName(const QString& name);

private:
    // Each folder's copies at least `ownAge` old (the local data folder and its backups) or kMinAge
    // (a sync folder, a link's target folder).
    void sweepAll(const QString& dataFile, const QString& target, const QString& localDataFolder,
                  const QString& backupsDir, std::chrono::seconds ownAge, bool force);
    void sweep(const QString& folder, const std::function<bool(const QString&)>& isOwnFile, std::chrono::seconds minAge,
               bool force);

    QHash<QString, QElapsedTimer> m_swept;
};

} // namespace kv

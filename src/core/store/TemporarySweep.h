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
// write still running (another machine's, in a sync folder) is left alone. Used from one thread.
class TemporarySweep
{
public:
    static constexpr std::chrono::seconds kMinAge{60};

    // After a save of `dataFile` (written to `target`, the end of its links): its folder, the
    // target's folder, the local data folder and the backups folder. A folder swept less than
    // kMinAge ago is skipped: nothing in it can have become old enough since.
    void afterSave(const QString& dataFile, const QString& target, const QString& localDataFolder,
                   const QString& backupsDir);

    // The names the store writes beside a data file called `dataFileName`: the file, its .bak and
    // the copies of unreadable versions.
    static bool isDataFileName(const QString& name, const QString& dataFileName);
    // "data-yyyy-MM-dd.json"
    static bool isDailyCopyName(const QString& name);

private:
    void sweep(const QString& folder, const std::function<bool(const QString&)>& isOwnFile);

    QHash<QString, QElapsedTimer> m_swept;
};

} // namespace kv

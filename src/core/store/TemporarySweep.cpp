#include "core/store/TemporarySweep.h"

#include "core/store/FileOps.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kv {

bool TemporarySweep::isDataFileName(const QString& name, const QString& dataFileName)
{
    if (name == dataFileName || name == dataFileName + QStringLiteral(".bak"))
        return true;
    static const QRegularExpression keptAside(QStringLiteral("^\\.unreadable-\\d{8}-\\d{6}(-\\d+)?$"));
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
    const QFileInfo file(dataFile);
    const QFileInfo written(target);
    const QString fileName = file.fileName();
    const QString targetName = written.fileName();
    const QString localFolder = QFileInfo(localDataFolder).absoluteFilePath();

    sweep(file.absolutePath(), [&](const QString& name) {
        return isDataFileName(name, fileName) || name == targetName ||
               (file.absolutePath() == localFolder && name == QLatin1String("secrets.json"));
    });
    if (written.absolutePath() != file.absolutePath())
        sweep(written.absolutePath(), [&](const QString& name) { return name == targetName; });
    if (localFolder != file.absolutePath()) {
        sweep(localFolder, [&](const QString& name) {
            return isDataFileName(name, QStringLiteral("data.json")) || name == QLatin1String("secrets.json");
        });
    }
    sweep(backupsDir, isDailyCopyName);
}

void TemporarySweep::sweep(const QString& folder, const std::function<bool(const QString&)>& isOwnFile)
{
    auto it = m_swept.find(folder);
    if (it != m_swept.end() && !it->hasExpired(std::chrono::milliseconds(kMinAge).count()))
        return;
    fileops::removeStaleTemporaryCopies(folder, isOwnFile, kMinAge);
    m_swept[folder].start();
}

} // namespace kv

#include "core/store/UnsavedChanges.h"

#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

QString QuitOutcome::message() const
{
    if (!changesInNoFile)
        return QString();
    const QString why = whyNotSaved.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(whyNotSaved);
    if (!keptIn.isEmpty()) {
        return QStringLiteral("Your latest changes could not be saved to the data file%1. They were kept in “%2”.")
            .arg(why, QDir::toNativeSeparators(keptIn));
    }
    return QStringLiteral("Your latest changes could not be saved to the data file%1, nor kept in a file beside it "
                          "(%2). If Quorb quits now, they are lost.")
        .arg(why, keepError ? keepError->description() : QString());
}

namespace unsaved {

QString fileName(const QString& dataFileName, const QDateTime& now)
{
    return dataFileName + QStringLiteral(".unsaved-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

Result<QString> keep(const AppData& doc, const QStringList& folders, const QString& dataFileName, const QDateTime& now)
{
    AppData blank = doc;
    blankSecrets(blank.settings);
    const auto bytes = DataFile::encode(blank);
    if (!bytes)
        return bytes.error();
    std::optional<Error> failed;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QString stem = QDir(folder).filePath(fileName(dataFileName, now));
        QString target = stem;
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = stem + QLatin1Char('-') + QString::number(n);
        const Status written = fileops::writeAtomically(target, bytes.value());
        if (written)
            return target;
        if (!failed)
            failed = written.error();
    }
    if (failed)
        return *failed;
    return Error{QStringLiteral("DataFile"), 1, QStringLiteral("No folder was there to take them.")};
}

} // namespace unsaved

} // namespace kv

/*
 * Keeps the document's bytes when the program cannot save them at quit, finds such files at the
 * next start, and words the messages about both. keep tries three folders in a fixed order (the
 * data file's, the local data folder, the home folder) and writes to the first that takes a
 * uniquely named file. find looks in the same folders for that name pattern, lists a place reached
 * twice only once, and sorts the files oldest first. QuitOutcome, offerTitle and offerMessage turn
 * results into the text shown.
 */
#include "core/store/UnsavedChanges.h"

#include "core/finance/PlanningFigures.h"
#include "core/model/DateHelpers.h"
#include "core/store/FileOps.h"
#include "core/store/KeptChangesFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// Second resolution: two keeps in the same second differ only by the "-n" suffix keep adds.
constexpr const char* kStampFormat = "yyyyMMdd-HHmmss";

KeptWhere whereOf(qsizetype folder)
{
    // The index is a position in folders(): 0 is the data file's folder, 1 the local data folder,
    // any other the home folder.
    return folder == 0 ? KeptWhere::BesideDataFile : folder == 1 ? KeptWhere::LocalDataFolder : KeptWhere::HomeFolder;
}

QString samePlace(const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used there instead.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// When Quorb quit, in the words the start-up question uses: "4 Mar 2026, 10:15".
QString whenText(const QDateTime& at)
{
    const QLocale locale;
    return planning::abbreviatedDate(dates::localDate(at), locale) + QStringLiteral(", ") +
           locale.toString(at.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

QString QuitOutcome::title() const
{
    // A lost outcome takes this title whatever `where` says.
    if (lost())
        return QStringLiteral("Your latest changes could not be saved");
    switch (where) {
    case KeptWhere::BesideDataFile:
        break;
    case KeptWhere::LocalDataFolder:
        return QStringLiteral("Changes Kept in the Local Data Folder");
    case KeptWhere::HomeFolder:
        return QStringLiteral("Changes Kept in the Home Folder");
    }
    // BesideDataFile breaks out to here.
    return QStringLiteral("Changes Kept Beside the Data File");
}

QString QuitOutcome::message() const
{
    // Empty unless changesInNoFile is set.
    if (!changesInNoFile)
        return QString();
    const QString why = whyNotSaved.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(whyNotSaved);
    // With a file written, the message names it; otherwise keepError's description fills the
    // parentheses, empty when there is none.
    if (!keptIn.isEmpty()) {
        return QStringLiteral("Your latest changes could not be saved to the data file%1. They were kept in “%2”, and "
                              "Quorb offers to bring them in when it next starts.")
            .arg(why, QDir::toNativeSeparators(keptIn));
    }
    return QStringLiteral("Your latest changes could not be saved to the data file%1, nor kept in a file beside it "
                          "(%2). If Quorb quits now, they are lost.")
        .arg(why, keepError ? keepError->description() : QString());
}

namespace unsaved {

QString fileName(const QString& dataFileName, const QDateTime& now)
{
    // The stamp is in local time, e.g. "data.json" becomes "data.json.unsaved-" followed by the
    // yyyyMMdd-HHmmss stamp.
    return dataFileName + QStringLiteral(".unsaved-") + now.toLocalTime().toString(QLatin1String(kStampFormat));
}

QStringList folders(const QString& dataFile, const QString& dataDirectory)
{
    // The order matters: whereOf() maps each position to where a file was kept, and keep() tries
    // them first to last.
    return {QFileInfo(dataFile).absolutePath(), dataDirectory, QDir::homePath()};
}

Result<Kept> keep(const QByteArray& bytes, const QString& dataFile, const QString& dataDirectory, const QDateTime& now)
{
    const QStringList tried = folders(dataFile, dataDirectory);
    std::optional<Error> failed;
    for (qsizetype i = 0; i < tried.size(); ++i) {
        const QString& folder = tried.at(i);
        // A skipped folder still uses up its index, so whereOf(i) stays right for the rest.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QString stem = QDir(folder).filePath(fileName(QFileInfo(dataFile).fileName(), now));
        QString target = stem;
        // Tries stem, then stem-2, stem-3 and so on until a name is free.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = stem + QLatin1Char('-') + QString::number(n);
        const Status written = fileops::writeAtomically(target, bytes);
        if (written)
            return Kept{target, whereOf(i)};
        // Only the first folder's error is kept and reported when no folder takes the file.
        if (!failed)
            failed = written.error();
    }
    if (failed)
        return *failed;
    // Reached only when every folder was empty or not a directory.
    return Error{QStringLiteral("DataFile"), 1, QStringLiteral("No folder was there to take them.")};
}

QList<KeptFile> find(const QString& dataFile, const QString& dataDirectory)
{
    const QString name = QFileInfo(dataFile).fileName();
    // The name is escaped so its dots match literally; group 1 is the stamp, read back when the
    // header has no time.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.unsaved-(\\d{8}-\\d{6})(-\\d+)?$").arg(QRegularExpression::escape(name)));
    const QString ownDirectory = samePlace(dataDirectory);
    const QStringList tried = folders(dataFile, dataDirectory);
    QStringList looked;
    QList<KeptFile> found;
    for (qsizetype i = 0; i < tried.size(); ++i) {
        const QString place = samePlace(tried.at(i));
        // When the data file sits in the local data folder, that place is listed once, under index
        // 0.
        if (tried.at(i).isEmpty() || looked.contains(place))
            continue;
        looked << place;
        const QDir folder(tried.at(i));
        const QStringList names =
            folder.entryList({name + QStringLiteral(".unsaved-*")}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : names) {
            const QRegularExpressionMatch match = pattern.match(entry);
            if (!match.hasMatch())
                continue;
            KeptFile file;
            file.path = folder.filePath(entry);
            file.where = whereOf(i);
            const KeptChangesFile::Header header = KeptChangesFile::readHeader(file.path);
            // In the home folder, a file whose header names another data directory is passed over;
            // one with no directory in its header is taken.
            if (file.where == KeptWhere::HomeFolder && !header.dataDirectory.isEmpty() &&
                samePlace(header.dataDirectory) != ownDirectory)
                continue;
            // The header's time wins; the name's stamp is parsed with no time zone, as local time.
            file.keptAt = header.keptAt.isValid()
                              ? header.keptAt
                              : QDateTime::fromString(match.captured(1), QLatin1String(kStampFormat));
            found << file;
        }
    }
    // Stable, so files with equal times keep the order of the folders they were found in.
    std::stable_sort(found.begin(), found.end(),
                     [](const KeptFile& a, const KeptFile& b) { return a.keptAt < b.keptAt; });
    return found;
}

QString offerTitle()
{
    return QStringLiteral("Bring in the changes kept when Quorb quit?");
}

QString offerMessage(const KeptFile& file)
{
    return QStringLiteral("When Quorb quit on %1, your latest changes could not be saved to the data file and were "
                          "kept in “%2”. Bring them into your data now? What was changed since, here or on another "
                          "device, stays as well. If you leave them, Quorb asks again at its next start.")
        .arg(whenText(file.keptAt), QDir::toNativeSeparators(file.path));
}

} // namespace unsaved

} // namespace kv

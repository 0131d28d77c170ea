/*
 * Keeps copies beside the data file: one dated copy per day in the backups folder, pruned to the
 * newest kDailyCopiesKept, and a .bak refreshed from the data file. A separate pass empties keys
 * in older dated copies. withoutSecrets decodes, blanks and re-encodes the bytes, and returns
 * nothing when there is nothing to blank. Its callers then keep the original bytes.
 */
#include "core/store/DailyBackups.h"

#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kv::backups {

QString dailyCopyName(const QDate& day)
{
    // The zero-padded yyyy-MM-dd field makes the lexical order of these names match calendar
    // order, which the pruning below relies on.
    return QStringLiteral("data-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

void rotateDailyBackup(const QString& backupsDir, const QByteArray& bytes, const QDate& today)
{
    fileops::ensureDir(backupsDir);
    const QString todays = QDir(backupsDir).filePath(dailyCopyName(today));
    // An existing copy for today is never overwritten, so later saves on the same day leave the
    // first save's bytes in place.
    if (!QFile::exists(todays))
        fileops::writeAtomically(todays, bytes);

    QDir dir(backupsDir);
    // If ensureDir failed, the folder does not exist and there is nothing to list or prune.
    if (!dir.exists())
        return;
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !n.startsWith(QLatin1String("data-")); }),
                names.end());
    // Code-point order, descending: with the dated names the newest day comes first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return b < a; });
    // With 14 kept and 20 matching names sorted newest first, indices 14 to 19 (the six oldest)
    // are removed; with 14 or fewer names nothing is removed.
    for (qsizetype i = kDailyCopiesKept; i < names.size(); ++i)
        QFile::remove(dir.filePath(names.at(i)));
}

namespace {

// The bytes with the keys emptied, or nothing when they hold none or do not decode cleanly.
std::optional<QByteArray> withoutSecrets(const QByteArray& bytes)
{
    auto decoded = DataFile::decode(bytes);
    // Bytes that fail to decode or decode with faults are left alone, since re-encoding only what
    // was read would lose the rest.
    if (!decoded || !decoded.value().clean() || !hasAnySecret(decoded.value().data.settings))
        return std::nullopt;
    AppData data = std::move(decoded.value().data);
    blankSecrets(data.settings);
    auto encoded = DataFile::encode(data);
    if (!encoded)
        return std::nullopt;
    return encoded.value();
}

} // namespace

void refreshBak(const QString& dataFile, bool scrubSecrets)
{
    if (!QFile::exists(dataFile))
        return;
    const QString bak = dataFile + QStringLiteral(".bak");
    if (scrubSecrets) {
        // A data file that cannot be read leaves the previous .bak as it was.
        auto bytes = fileops::readAll(dataFile);
        if (!bytes)
            return;
        const auto clean = withoutSecrets(bytes.value());
        // When the file holds no keys or does not decode cleanly, the .bak gets the data file's
        // own bytes unchanged.
        fileops::writeAtomically(bak, clean ? *clean : bytes.value());
        return;
    }
    fileops::copyAtomically(dataFile, bak);
}

void scrubSecretsInDailyCopies(const QString& backupsDir)
{
    QDir dir(backupsDir);
    const QStringList names = dir.entryList({QStringLiteral("data-*")}, QDir::Files);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        auto bytes = fileops::readAll(path);
        if (!bytes)
            continue;
        // Only copies that held keys are rewritten; the others keep their bytes and are not
        // touched.
        if (const auto clean = withoutSecrets(bytes.value()))
            fileops::writeAtomically(path, *clean);
    }
}

} // namespace kv::backups

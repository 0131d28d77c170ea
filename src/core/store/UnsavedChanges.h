#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// Where Quit keeps the changes the data file did not take, in the order it tries the folders.
enum class KeptWhere
{
    BesideDataFile,
    LocalDataFolder,
    HomeFolder,
};

// What quitting did with changes that no save could write to the data file.
struct QuitOutcome
{
    bool changesInNoFile = false; // changes were made that no file held
    QString keptIn;               // the file they were written to; empty when none took them
    KeptWhere where = KeptWhere::BesideDataFile;
    QString whyNotSaved; // why the data file did not take them
    std::optional<Error> keepError;

    bool lost() const { return changesInNoFile && keptIn.isEmpty(); }
    // The alert's title: where they were kept, or that they could not be saved.
    QString title() const;
    // What the user is told; empty when nothing was left out of the data file.
    QString message() const;
};

// A file of changes an earlier Quit kept, found at the start.
struct KeptFile
{
    QString path;
    QDateTime keptAt;
    KeptWhere where = KeptWhere::BesideDataFile;
};

namespace unsaved {

// The name of the file that holds changes the data file `dataFileName` could not take:
// "<name>.unsaved-yyyyMMdd-HHmmss" (local time).
QString fileName(const QString& dataFileName, const QDateTime& now);

// Where Quit keeps them, in order: beside the data file, in the local data folder, in the home folder.
QStringList folders(const QString& dataFile, const QString& dataDirectory);

struct Kept
{
    QString path;
    KeptWhere where = KeptWhere::BesideDataFile;
};

// Writes `bytes` to fileName() in the first of folders() that takes it, atomically and with mode
// 0600, never over an existing file.
Result<Kept> keep(const QByteArray& bytes, const QString& dataFile, const QString& dataDirectory, const QDateTime& now);

// The files Quit kept for the data file `dataFile` in folders(), oldest first. The home folder is
// shared by every local data folder of the user: a file there that another one kept is not this
// copy's to offer.
QList<KeptFile> find(const QString& dataFile, const QString& dataDirectory);

// The question at the start that offers to bring the changes of `file` in.
QString offerTitle();
QString offerMessage(const KeptFile& file);

} // namespace unsaved

} // namespace kv

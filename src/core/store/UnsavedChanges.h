#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// What quitting did with changes that no save could write to the data file.
struct QuitOutcome
{
    bool changesInNoFile = false; // changes were made that no file held
    QString keptIn;               // the file they were written to; empty when none took them
    QString whyNotSaved;          // why the data file did not take them
    std::optional<Error> keepError;

    bool lost() const { return changesInNoFile && keptIn.isEmpty(); }
    // What the user is told; empty when nothing was left out of the data file.
    QString message() const;
};

namespace unsaved {

// The name of the file beside the data file `dataFileName` that holds changes it could not take:
// "<name>.unsaved-yyyyMMdd-HHmmss" (local time).
QString fileName(const QString& dataFileName, const QDateTime& now);

// Writes `doc` (keys blanked, as in the data file) to fileName() in the first of `folders` that
// takes it, atomically and with mode 0600, never over an existing file. Returns its path.
Result<QString> keep(const AppData& doc, const QStringList& folders, const QString& dataFileName, const QDateTime& now);

} // namespace unsaved

} // namespace kv

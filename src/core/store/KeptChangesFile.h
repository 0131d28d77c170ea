#pragma once

#include "core/model/Result.h"
#include "core/store/KeptChanges.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace kv {

// How KeptChanges lie in a file of their own. The file is laid out as a data file holding every
// record added or changed here, as it is now, and the settings and rates as they are now; its first
// key, "keptChanges", holds the versions those records had when the document was last in a file
// (the merge base: a record there and not in the lists was deleted here), the settings and rates
// then, and when and for which data file the changes were kept. Read as a data file, it is the
// changed records. A file kept whole by an older version of the program has no "keptChanges" and is
// read back against an empty base: its records and settings win where they differ, and it deletes
// nothing.
class KeptChangesFile
{
public:
    static Result<QByteArray> encode(const KeptChanges& changes);
    static Result<KeptChanges> decode(QByteArrayView bytes);
    // Reads the file at `path`: a regular file within DataFile::maxFileBytes(), decoded cleanly (a
    // record left out of it would read as a deletion).
    static Result<KeptChanges> read(const QString& path);

    // When and by which local data folder a kept file was written, from its first bytes; empty
    // fields where it does not say (a file kept whole by an older version).
    struct Header
    {
        QDateTime keptAt;
        QString dataDirectory;
    };
    static Header readHeader(const QString& path);
};

} // namespace kv

#pragma once

#include "core/model/Result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv {

// About how large the data file is for the document as it is now, without writing it: the size of
// the last version read or written, plus what the operations that brought records in in bulk added
// since (single edits are not counted; they are small, and the room above the keep bound is for
// them). An import asks it before it changes anything, so the document never grows past
// DataFile::keepFileBytes() and both programs read whatever is saved. Lives on the GUI thread.
class DocumentSize
{
public:
    // The document of `revision` takes `bytes` in the data file (it was read or written so).
    void known(quint64 revision, qint64 bytes);
    // A change after `revision` added about `bytes`.
    void grew(quint64 revision, qint64 bytes);
    // The data file's size for the document now, as far as it is known.
    qint64 bytes() const;
    // Success when `added` bytes more keep the document within the keep bound; otherwise the
    // reason, naming the size it would reach.
    Status allows(qint64 added) const;
    // What the settings say of the data file's size once it nears the keep bound (from four fifths
    // of it on); none before.
    std::optional<QString> notice() const;

private:
    struct Growth
    {
        quint64 after = 0;
        qint64 bytes = 0;
    };
    qint64 m_known = 0;
    QList<Growth> m_growth;
};

} // namespace kv

#pragma once

#include "core/model/Result.h"
#include "core/model/WorkerTask.h"
#include "core/pictures/PictureFormats.h"

#include <QString>

#include <functional>

class QObject;

// Files the user chooses to keep with a record (a receipt, a photo, a logo) are copied into the
// data folder. A chosen file can be anything: a 60 MB scan on a slow network share, a sparse file
// that claims a terabyte, a FIFO that never ends. So each is opened once, as a regular file only,
// refused past its bound by its size before a byte of it is read, checked on that same open file
// (a picture by its header) and copied from it in pieces, on a worker thread, by a temporary file
// and a rename: the window keeps answering, and a copy that fails or is cancelled leaves nothing.
namespace kv::pickedfiles {

// A receipt or another attachment may be this large: a photo, or a scanned PDF of several pages,
// which is a few tens of megabytes; the same bound as a picture file's.
inline constexpr qint64 maxAttachmentBytes = pictures::maxFileBytes;

inline const QString errorDomain = QStringLiteral("PickedFile");
enum ErrorCode
{
    TooLarge = 1,
};

// "It is larger than 64 MB.", as a picture past its bound says.
Error attachmentTooLarge();

using CancelCheck = std::function<bool()>;

// Copies the picture at `source` to `target`: a raster picture within the bounds of pictures
// (pictures::inspect, which refuses a file past pictures::maxFileBytes). The error says why not, in
// the words of pictures or of the file system; a cancelled copy fails with fileops::isCancelled.
Status copyPicture(const QString& source, const QString& target, const CancelCheck& cancelled);
// Writes picture bytes that came from elsewhere (a download) to `target`, in the folder made if
// need be: only a raster picture within the bounds of pictures, checked by its header as a chosen
// picture is.
Status writePicture(const QByteArray& bytes, const QString& target, const CancelCheck& cancelled);
// The same for bytes whose header the caller has just checked with pictures::inspect, on the same
// worker.
Status writeCheckedPicture(const QByteArray& bytes, const QString& target, const CancelCheck& cancelled);
// Copies any regular file of at most maxAttachmentBytes at `source` to `target`.
Status copyAttachment(const QString& source, const QString& target, const CancelCheck& cancelled);

// A copy's failure as the user reads it: `prefix` ("Could not add image: ") and the reason. A
// cancel stays a cancel.
Error failureLine(const Error& error, const QString& prefix);

} // namespace kv::pickedfiles

namespace kv {

// One copy of a chosen file under way on a worker thread, as the row or sheet that asked holds it.
// The work holds only values, so whatever asked may go on, or go away, meanwhile: the copy's outcome
// comes back on the thread of `context`, unless the copy was cancelled or `context` destroyed first,
// either of which stops it at its next piece (no file is left) and reports nothing.
class PickedFileCopy
{
public:
    // The stored name, or the failure (its line as the user reads it).
    using Copy = std::function<Result<QString>(const pickedfiles::CancelCheck& cancelled)>;
    using Finish = std::function<void(Result<QString>)>;

    PickedFileCopy() = default;
    static PickedFileCopy start(QObject* context, Copy copy, Finish finish);

    // Started and neither finished nor cancelled.
    bool isRunning() const;
    void cancel();

    // Test seam: runs on the worker each time a copy asks whether it was cancelled, first before
    // the file is opened. Null removes it.
    static void setWorkerProbeForTesting(std::function<void()> probe);

private:
    explicit PickedFileCopy(WorkerTask task);

    WorkerTask m_task;
};

} // namespace kv

/*
 * Copies or writes the files a user picks into the data folder. copyChecked is the common path: a
 * cancel check, one open of the source as a regular file, the caller's check on that same QFile, a
 * rewind, then an atomic copy within a byte bound. copyPicture and copyAttachment supply the check
 * and reword the file layer's too-large error in their own terms. PickedFileCopy runs a Copy on a
 * WorkerTask and passes it a cancel check that first calls the test probe. Results and errors both
 * go through one deliver, which drops cancellations.
 */
#include "core/store/PickedFiles.h"

#include "core/model/RegularFile.h"
#include "core/model/TestProbe.h"
#include "core/store/FileOps.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace kv::pickedfiles {

namespace {

// The copy proper, from the file `check` accepted, within `maxBytes`.
Status copyChecked(const QString& source, const QString& target, qint64 maxBytes, const CancelCheck& cancelled,
                   const std::function<Status(QFile&)>& check)
{
    // Checked before the open, so a copy cancelled while it waited never touches the source.
    if (cancelled())
        return Error{QStringLiteral("File"), fileops::cancelledCode, QStringLiteral("The copy was cancelled.")};
    QFile file;
    if (Status opened = regularfile::open(file, source); !opened)
        return opened;
    if (Status accepted = check(file); !accepted)
        return accepted;
    // The check may have read the header, so the copy starts again from byte 0.
    if (!file.seek(0))
        return Error{QStringLiteral("File"), int(file.error()), file.errorString()};
    // The bound is given again because the file may grow after the check passed.
    return fileops::copyAtomically(file, target, fileops::CopyBounds{maxBytes, cancelled});
}

} // namespace

Error attachmentTooLarge()
{
    // The size in the message is whole megabytes, by integer division of the bound.
    return Error{errorDomain, TooLarge,
                 QStringLiteral("It is larger than %1 MB.").arg(maxAttachmentBytes / pictures::megabyte)};
}

Status copyPicture(const QString& source, const QString& target, const CancelCheck& cancelled)
{
    Status copied = copyChecked(source, target, pictures::maxFileBytes, cancelled, [](QFile& file) -> Status {
        // Its header is read, never its pixels: a picture past the bound is refused before
        // anything can decode it.
        if (const Result<pictures::Header> header = pictures::inspect(&file); !header)
            return header.error();
        return Done{};
    });
    // The domain is tested along with the code, so only the copy's own too-large error is
    // reworded; a pictures error is returned as it came.
    if (!copied && copied.error().code == fileops::tooLargeCode && copied.error().domain == QLatin1String("File"))
        return pictures::fileTooLarge(); // it grew past the bound while it was copied
    return copied;
}

Status writePicture(const QByteArray& bytes, const QString& target, const CancelCheck& cancelled)
{
    // The header is checked from the bytes in memory, before anything reaches the disk.
    if (const Result<pictures::Header> header = pictures::inspect(bytes); !header)
        return header.error();
    return writeCheckedPicture(bytes, target, cancelled);
}

Status writeCheckedPicture(const QByteArray& bytes, const QString& target, const CancelCheck& cancelled)
{
    fileops::ensureDir(QFileInfo(target).absolutePath()); // a failure shows as the write's own error
    return fileops::writeAtomically(target, bytes, cancelled);
}

Status copyAttachment(const QString& source, const QString& target, const CancelCheck& cancelled)
{
    Status copied = copyChecked(source, target, maxAttachmentBytes, cancelled, [](QFile& file) -> Status {
        // This is the size of the file already open, so an oversized attachment is refused before
        // a byte of it is read.
        if (file.size() > maxAttachmentBytes)
            return attachmentTooLarge();
        return Done{};
    });
    if (!copied && copied.error().code == fileops::tooLargeCode && copied.error().domain == QLatin1String("File"))
        return attachmentTooLarge();
    return copied;
}

Error failureLine(const Error& error, const QString& prefix)
{
    // A cancel is returned as it came; every other error keeps its domain and code and gets the
    // prefix before its message.
    if (fileops::isCancelled(error))
        return error;
    return Error{error.domain, error.code, prefix + error.message};
}

} // namespace kv::pickedfiles

namespace kv {

namespace {

TestProbe& workerProbe()
{
    // A function-local static, made on first use and shared by every copy and by the test setter.
    static TestProbe probe;
    return probe;
}

} // namespace

PickedFileCopy::PickedFileCopy(WorkerTask task)
    : m_task(std::move(task))
{
}

PickedFileCopy PickedFileCopy::start(QObject* context, Copy copy, Finish finish)
{
    // A cancelled copy is reported to no one, whichever side saw the cancel first.
    const auto deliver = [finish = std::move(finish)](const Result<QString>& outcome) {
        if (!outcome && fileops::isCancelled(outcome.error()))
            return;
        if (finish)
            finish(outcome);
    };
    return PickedFileCopy(WorkerTask::start<Result<QString>>(
        nullptr, context,
        [copy = std::move(copy), probe = workerProbe().get()](const WorkerTask::CancelCheck& cancelled) {
            return copy([&cancelled, &probe] {
                if (probe)
                    probe();
                return cancelled();
            });
        },
        deliver, deliver));
}

bool PickedFileCopy::isRunning() const
{
    return m_task.isRunning();
}

void PickedFileCopy::cancel()
{
    m_task.cancel();
}

void PickedFileCopy::setWorkerProbeForTesting(std::function<void()> probe)
{
    workerProbe().set(std::move(probe));
}

} // namespace kv

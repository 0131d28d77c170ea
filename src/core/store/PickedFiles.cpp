#include "core/store/PickedFiles.h"

#include "core/model/RegularFile.h"
#include "core/model/TestProbe.h"
#include "core/store/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv::pickedfiles {

namespace {

// The copy proper, from the file `check` accepted, within `maxBytes`.
Status copyChecked(const QString& source, const QString& target, qint64 maxBytes, const CancelCheck& cancelled,
                   const std::function<Status(QFile&)>& check)
{
    if (cancelled())
        return Error{QStringLiteral("File"), fileops::cancelledCode, QStringLiteral("The copy was cancelled.")};
    QFile file;
    if (Status opened = regularfile::open(file, source); !opened)
        return opened;
    if (Status accepted = check(file); !accepted)
        return accepted;
    if (!file.seek(0))
        return Error{QStringLiteral("File"), int(file.error()), file.errorString()};
    return fileops::copyAtomically(file, target, fileops::CopyBounds{maxBytes, cancelled});
}

} // namespace

Error attachmentTooLarge()
{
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
    if (!copied && copied.error().code == fileops::tooLargeCode && copied.error().domain == QLatin1String("File"))
        return pictures::fileTooLarge(); // it grew past the bound while it was copied
    return copied;
}

Status writePicture(const QByteArray& bytes, const QString& target, const CancelCheck& cancelled)
{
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
    if (fileops::isCancelled(error))
        return error;
    return Error{error.domain, error.code, prefix + error.message};
}

} // namespace kv::pickedfiles

namespace kv {

namespace {

TestProbe& workerProbe()
{
    static TestProbe probe;
    return probe;
}

// Holds one copy for its context: a child of it, so that the context's end cancels the copy.
class PickedFileRunner : public QObject
{
public:
    PickedFileRunner(QObject* context, PickedFileCopy::Finish finish)
        : QObject(context)
        , m_finish(std::move(finish))
    {
        connect(&m_watcher, &QFutureWatcherBase::finished, this, &PickedFileRunner::deliver);
    }
    ~PickedFileRunner() override
    {
        // The worker sees it at its next check; what it made so far goes with its temporary file.
        m_watcher.future().cancel();
    }
    PickedFileRunner(const PickedFileRunner&) = delete;
    PickedFileRunner& operator=(const PickedFileRunner&) = delete;

    void run(const QFuture<Result<QString>>& future) { m_watcher.setFuture(future); }
    bool isRunning() const { return m_running; }

    void cancel()
    {
        if (!m_running)
            return;
        m_running = false;
        m_watcher.disconnect(this);
        m_watcher.future().cancel();
        deleteLater();
    }

private:
    void deliver()
    {
        m_running = false;
        deleteLater();
        const QFuture<Result<QString>> future = m_watcher.future();
        if (future.isCanceled() || future.resultCount() == 0)
            return;
        Result<QString> outcome = future.result();
        if (!outcome && fileops::isCancelled(outcome.error()))
            return;
        if (m_finish)
            m_finish(std::move(outcome));
    }

    QFutureWatcher<Result<QString>> m_watcher;
    PickedFileCopy::Finish m_finish;
    bool m_running = true;
};

} // namespace

PickedFileCopy::PickedFileCopy(QObject* runner)
    : m_runner(runner)
{
}

PickedFileCopy PickedFileCopy::start(QObject* context, Copy copy, Finish finish)
{
    auto* runner = new PickedFileRunner(context, std::move(finish));
    const std::function<void()> probe = workerProbe().get();
    runner->run(QtConcurrent::run([copy = std::move(copy), probe](QPromise<Result<QString>>& promise) {
        const pickedfiles::CancelCheck cancelled = [&promise, &probe] {
            if (probe)
                probe();
            return promise.isCanceled();
        };
        promise.addResult(copy(cancelled));
    }));
    return PickedFileCopy(runner);
}

bool PickedFileCopy::isRunning() const
{
    return m_runner && static_cast<PickedFileRunner*>(m_runner.data())->isRunning();
}

void PickedFileCopy::cancel()
{
    if (m_runner)
        static_cast<PickedFileRunner*>(m_runner.data())->cancel();
}

void PickedFileCopy::setWorkerProbeForTesting(std::function<void()> probe)
{
    workerProbe().set(std::move(probe));
}

} // namespace kv

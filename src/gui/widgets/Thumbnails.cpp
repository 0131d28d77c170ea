#include "gui/widgets/Thumbnails.h"

#include "core/model/WorkerTask.h"
#include "core/pictures/PictureDecode.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

namespace kv::thumbnails {
namespace {

// Two decodes at a time: a screenful of rows fills quickly without taking every core.
constexpr int kWorkers = 2;
// Rows scrolled past leave requests behind; past this many the oldest are forgotten (a row still
// on screen asks again when it next paints).
constexpr qsizetype kMaxQueued = 256;
// Cost is in kilobytes of decoded pixels: room for a screenful of photos and every logo.
constexpr qsizetype kCacheKB = qsizetype(64) * 1024;

// Box sides rounded up to the next of these steps (then to whole multiples of the last).
int stepUp(int side)
{
    static const int steps[] = {32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
    for (int step : steps) {
        if (side <= step)
            return step;
    }
    return (side + 2047) / 2048 * 2048;
}

QImage decodeForScreen(const QString& path, const QSize& box)
{
    Result<QImage> decoded = pictures::decodeFile(path, box);
    if (!decoded)
        return {};
    // Drawn many times, converted once: the formats the raster painter draws fastest.
    const QImage& image = decoded.value();
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

class Loader : public QObject
{
public:
    static Loader& instance()
    {
        // A child of the application, so it goes (after its running decodes end) with it.
        static QPointer<Loader> loader;
        if (!loader)
            loader = new Loader(QCoreApplication::instance());
        return *loader;
    }

    Thumbnail request(const QString& path, const QSize& box, QWidget* requester)
    {
        if (path.isEmpty() || box.isEmpty())
            return {};
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        const QSize rounded(stepUp(box.width()), stepUp(box.height()));
        const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                                .arg(info.absoluteFilePath())
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(rounded.width())
                                .arg(rounded.height());
        if (const QImage* cached = m_cache.object(key))
            return cached->isNull() ? Thumbnail{} : Thumbnail{Thumbnail::State::Ready, *cached};
        if (m_quitting)
            return {};

        Job& job = m_jobs[key];
        if (job.path.isEmpty()) {
            job.path = path;
            job.box = rounded;
        }
        if (requester && !job.waiters.contains(requester))
            job.waiters.append(requester);
        if (!job.running) {
            // Newest last: what was asked for most recently is on screen now.
            m_queue.removeOne(key);
            m_queue.append(key);
            while (m_queue.size() > kMaxQueued)
                m_jobs.remove(m_queue.takeFirst());
        }
        startMore();
        return Thumbnail{Thumbnail::State::Pending, {}};
    }

    int pending() const { return int(m_jobs.size()); }

    void setBeforeDecode(std::function<void()> step) { m_beforeDecode = std::move(step); }
    void clear() { m_cache.clear(); }

private:
    struct Job
    {
        QString path;
        QSize box;
        QList<QPointer<QWidget>> waiters;
        bool running = false;
    };

    explicit Loader(QObject* parent)
        : QObject(parent)
    {
        m_pool.setMaxThreadCount(kWorkers);
        // Nothing new starts once the program is quitting; what runs ends within the bounds of
        // one picture, and the pool waits for it as the application goes.
        if (parent)
            connect(qobject_cast<QCoreApplication*>(parent), &QCoreApplication::aboutToQuit, this, [this] {
                m_quitting = true;
                for (const QString& key : std::as_const(m_queue))
                    m_jobs.remove(key);
                m_queue.clear();
            });
    }

    ~Loader() override { m_pool.waitForDone(); }

    void startMore()
    {
        while (m_running < kWorkers && !m_queue.isEmpty() && !m_quitting) {
            const QString key = m_queue.takeLast();
            Job& job = m_jobs[key];
            job.running = true;
            ++m_running;
            // A decode that fails on the worker leaves the placeholder, as a picture that is none.
            WorkerTask::start<QImage>(
                &m_pool, this,
                [before = m_beforeDecode, path = job.path, box = job.box](const WorkerTask::CancelCheck&) {
                    if (before)
                        before();
                    return decodeForScreen(path, box);
                },
                [this, key](const QImage& image) { finished(key, image); },
                [this, key](const Error&) { finished(key, QImage()); });
        }
    }

    void finished(const QString& key, const QImage& image)
    {
        --m_running;
        m_cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        const Job job = m_jobs.take(key);
        for (const QPointer<QWidget>& waiter : job.waiters) {
            if (waiter)
                waiter->update();
        }
        startMore();
    }

    QCache<QString, QImage> m_cache{kCacheKB};
    QHash<QString, Job> m_jobs;
    QList<QString> m_queue;
    QThreadPool m_pool;
    int m_running = 0;
    bool m_quitting = false;
    std::function<void()> m_beforeDecode;
};

} // namespace

Thumbnail request(const QString& path, const QSize& box, QWidget* requester)
{
    return Loader::instance().request(path, box, requester);
}

int pendingCount()
{
    return Loader::instance().pending();
}

void setBeforeDecodeForTesting(std::function<void()> step)
{
    Loader::instance().setBeforeDecode(std::move(step));
}

void clearForTesting()
{
    Loader::instance().clear();
}

} // namespace kv::thumbnails

#pragma once

#include "platform/speech/AudioFeed.h"
#include "platform/speech/PcmFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <vector>

namespace kv::test {

inline QString fixture(const char* name)
{
    return QStringLiteral(KV_FIXTURES_DIR "/speech/") + QString::fromLatin1(name);
}

inline PcmClip loadClip(const char* name)
{
    auto clip = readWavFile(fixture(name));
    return clip ? clip.value() : PcmClip{};
}

inline QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Turns the event loop until `done` holds; the limit only keeps a broken build from hanging.
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A feed the test drives by hand: what it pushes reaches the recogniser exactly as microphone
// chunks do.
class PushFeed : public AudioFeed
{
    Q_OBJECT

public:
    explicit PushFeed(QAudioFormat format, Status startResult = Done{})
        : m_format(format)
        , m_startResult(std::move(startResult))
    {
    }

    Status start() override
    {
        m_started = true;
        return m_startResult;
    }
    void stop() override { m_stopped = true; }
    QAudioFormat format() const override { return m_format; }

    void push(const QByteArray& bytes, qsizetype chunkBytes = 1024)
    {
        for (qsizetype at = 0; at < bytes.size(); at += chunkBytes) {
            emit pcmReady(bytes.mid(at, chunkBytes));
        }
    }
    void end() { emit ended(); }

    bool started() const { return m_started; }
    bool stopped() const { return m_stopped; }

private:
    QAudioFormat m_format;
    Status m_startResult;
    bool m_started = false;
    bool m_stopped = false;
};

// Hands out PushFeeds and remembers them, so a test can reach the feed of each recording.
struct PushFeedFactory
{
    QAudioFormat format = speechFormat();
    Status startResult = Done{};
    std::vector<QPointer<PushFeed>> created;
    int calls = 0;

    AudioFeedFactory make()
    {
        return [this]() -> std::unique_ptr<AudioFeed> {
            ++calls;
            auto feed = std::make_unique<PushFeed>(format, startResult);
            created.emplace_back(feed.get());
            return feed;
        };
    }
    PushFeed* last() const { return created.empty() ? nullptr : created.back().data(); }
};

} // namespace kv::test

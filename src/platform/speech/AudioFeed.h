#pragma once

#include "core/model/Result.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

namespace kv {

// A source of raw audio for dictation: the microphone in the application, recorded PCM in tests.
// Both go through the same recogniser path, so a test exercises what the microphone feeds.
class AudioFeed : public QObject
{
    Q_OBJECT

public:
    static inline const QString kErrorDomain = QStringLiteral("AudioFeed");
    enum ErrorCode
    {
        NoDevice = 1,
        StartFailed = 2,
    };

    using QObject::QObject;

    // Begins delivery. A failure carries NoDevice or StartFailed; the message of StartFailed is
    // the device's own description of what went wrong. Never emits synchronously from here.
    virtual Status start() = 0;
    // Ends delivery; no signal is emitted after it returns. Safe when not started.
    virtual void stop() = 0;
    // The layout of the bytes in pcmReady(); valid once start() succeeded.
    virtual QAudioFormat format() const = 0;

signals:
    // Interleaved samples in format(); a chunk may end in the middle of a frame.
    void pcmReady(const QByteArray& bytes);
    // The input ran out (end of a recording) or the device went away.
    void ended();
};

using AudioFeedFactory = std::function<std::unique_ptr<AudioFeed>()>;

} // namespace kv

#pragma once

#include "AudioFeed.h"

#include <QAudioDevice>
#include <QPointer>

class QAudioSource;
class QIODevice;

namespace kv {

// Live capture from one input device. Asks for 16 kHz mono 16-bit and takes the device's own
// format when it refuses; the recogniser path converts whatever arrives.
class MicrophoneFeed : public AudioFeed
{
    Q_OBJECT

public:
    // A null device means the computer has no audio input.
    explicit MicrophoneFeed(const QAudioDevice& device, QObject* parent = nullptr);
    ~MicrophoneFeed() override;

    // The system's default input, or a null device when there is none.
    static QAudioDevice defaultDevice();

    Status start() override;
    void stop() override;
    QAudioFormat format() const override { return m_format; }

private:
    void readAvailable();
    void onStateChanged();

    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSource* m_source = nullptr;
    QPointer<QIODevice> m_io;
};

QString describeAudioError(int error);

} // namespace kv

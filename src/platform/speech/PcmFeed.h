#pragma once

#include "AudioFeed.h"

#include <QTimer>

namespace kv {

// Interleaved PCM with its layout, as read from a WAV file.
struct PcmClip
{
    QAudioFormat format;
    QByteArray data;
};

// Reads a RIFF/WAVE file holding integer PCM (8, 16 or 32 bit) or 32-bit float samples.
Result<PcmClip> readWavFile(const QString& path);
Result<PcmClip> parseWav(const QByteArray& bytes);

// Plays recorded PCM into the recogniser path chunk by chunk, as fast as the event loop turns,
// then reports the end of the input like a microphone that goes quiet for good.
class PcmFeed : public AudioFeed
{
    Q_OBJECT

public:
    explicit PcmFeed(PcmClip clip, QObject* parent = nullptr);

    // Length of each chunk; the microphone delivers a few tens of milliseconds at a time.
    void setChunkDuration(int milliseconds);
    // Keeps the input open after the last chunk instead of reporting its end.
    void setHoldOpen(bool holdOpen) { m_holdOpen = holdOpen; }

    Status start() override;
    void stop() override;
    QAudioFormat format() const override { return m_clip.format; }

private:
    void emitNext();

    PcmClip m_clip;
    qsizetype m_position = 0;
    qsizetype m_chunkBytes = 0;
    bool m_holdOpen = false;
    QTimer m_timer;
};

} // namespace kv

#pragma once

#include "PcmConverter.h"
#include "Recogniser.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

namespace kv {

// Runs on the speech thread: converts incoming audio and decodes it. Every call carries the
// generation of the recording it belongs to; work for any generation other than the live one
// is dropped, so audio still queued from a stopped recording costs nothing and reaches nothing.
class RecognitionWorker : public QObject
{
    Q_OBJECT

public:
    explicit RecognitionWorker(SpeechModel model);
    ~RecognitionWorker() override;

    // Any thread: the recording whose work is still wanted (0 for none).
    void setLiveGeneration(quint64 generation) { m_live.store(generation); }

    // The calls below run on the worker's thread.
    // Makes sure a decoder is loaded; answers with prepared().
    void prepare(quint64 generation);
    // Opens an utterance for audio in `format`.
    void begin(quint64 generation, const QAudioFormat& format);
    void audio(quint64 generation, const QByteArray& bytes);
    // The input ended: closes the utterance and reports the final reading.
    void finish(quint64 generation);
    // The recording was stopped or never got its input: drops it and the decoder.
    void cancel(quint64 generation);

signals:
    void prepared(quint64 generation, bool ok);
    void hypothesis(quint64 generation, const QString& text, bool final);
    void failed(quint64 generation);

private:
    bool isLive(quint64 generation) const { return generation != 0 && generation == m_live.load(); }
    void closeUtterance();
    // Hands the decoder back to the pool between recordings.
    void release();

    SpeechModel m_model;
    std::atomic<quint64> m_live{0};
    std::unique_ptr<Recogniser> m_recogniser;
    std::optional<PcmConverter> m_converter;
    quint64 m_owner = 0;  // the recording holding m_recogniser
    quint64 m_active = 0; // the recording with an open utterance
    QString m_lastHypothesis;
    std::vector<int16_t> m_samples;
};

} // namespace kv

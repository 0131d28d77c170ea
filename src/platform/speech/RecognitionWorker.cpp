/*
 * Drives one Recogniser on the speech thread across recordings, each tagged by a generation.
 * prepare() borrows a decoder from the pool, and begin() opens an utterance with a fresh
 * converter. audio() converts and decodes each chunk, and finish() reports the final reading.
 * m_owner and m_active let calls from older generations be ignored. release() returns the decoder
 * whenever a recording ends or fails.
 */
#include "RecognitionWorker.h"

namespace kv {

RecognitionWorker::RecognitionWorker(SpeechModel model)
    : m_model(std::move(model))
{
}

RecognitionWorker::~RecognitionWorker()
{
    release();
}

void RecognitionWorker::prepare(quint64 generation)
{
    if (!isLive(generation)) {
        return;
    }
    if (!m_recogniser) {
        auto loaded = RecogniserPool::take(m_model);
        if (!loaded) {
            emit prepared(generation, false);
            return;
        }
        m_recogniser = std::move(loaded).value();
    }
    m_owner = generation;
    emit prepared(generation, true);
}

void RecognitionWorker::begin(quint64 generation, const QAudioFormat& format)
{
    // Any earlier utterance is closed even when this call turns out to be stale.
    closeUtterance();
    if (!isLive(generation) || !m_recogniser || generation != m_owner) {
        return;
    }
    m_converter.emplace(format);
    if (!m_converter->isValid() || !m_recogniser->begin()) {
        release();
        emit failed(generation);
        return;
    }
    m_active = generation;
    m_lastHypothesis.clear();
}

void RecognitionWorker::audio(quint64 generation, const QByteArray& bytes)
{
    if (generation != m_active) {
        return;
    }
    // The recording was stopped while its audio was queued. Closing the utterance clears m_active,
    // so the rest is ignored.
    if (!isLive(generation)) {
        closeUtterance();
        return;
    }
    m_samples.clear();
    m_converter->convert(bytes, m_samples);
    if (!m_recogniser->process(m_samples.data(), m_samples.size())) {
        release();
        emit failed(generation);
        return;
    }
    const QString text = m_recogniser->hypothesis();
    // Only changed text is emitted, so silent chunks send nothing.
    if (text != m_lastHypothesis) {
        m_lastHypothesis = text;
        emit hypothesis(generation, text, false);
    }
}

void RecognitionWorker::finish(quint64 generation)
{
    if (generation != m_active) {
        return;
    }
    const QString text = m_recogniser->finish();
    release();
    // The decoder goes back to the pool either way, but a stopped recording gets no final reading.
    if (isLive(generation)) {
        emit hypothesis(generation, text, true);
    }
}

void RecognitionWorker::cancel(quint64 generation)
{
    // Only the recording that holds the decoder may give it back; a newer one may hold it by now.
    if (generation == m_owner) {
        release();
    }
}

void RecognitionWorker::closeUtterance()
{
    if (m_recogniser) {
        m_recogniser->cancel();
    }
    m_active = 0;
}

void RecognitionWorker::release()
{
    closeUtterance();
    RecogniserPool::give(std::move(m_recogniser));
    m_owner = 0;
}

} // namespace kv

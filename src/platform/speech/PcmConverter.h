#pragma once

#include <QAudioFormat>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace kv {

// Turns whatever an input device delivers (any rate, any channel count, 8/16/32-bit integer or
// float samples) into the 16 kHz mono 16-bit stream the recogniser expects. Streaming: chunks
// may split frames anywhere, and the resampler keeps its history between calls.
class PcmConverter
{
public:
    static constexpr int kTargetRate = 16000;

    explicit PcmConverter(const QAudioFormat& input);

    bool isValid() const { return m_valid; }
    // Appends the converted samples of `bytes` to `out`.
    void convert(QByteArrayView bytes, std::vector<int16_t>& out);

private:
    float sampleAt(const char* frame, int channel) const;
    void resample(std::vector<int16_t>& out);

    QAudioFormat m_format;
    bool m_valid = false;
    int m_bytesPerFrame = 0;
    int m_bytesPerSample = 0;
    QByteArray m_carry;        // the start of a frame split across chunks
    std::vector<float> m_mono; // mixed-down input not yet consumed by the resampler
    double m_step = 1.0;       // input samples per output sample
    double m_cutoff = 1.0;     // low-pass cut-off relative to the input's Nyquist frequency
    int m_halfWidth = 0;       // kernel half width in input samples
    int64_t m_base = 0;        // absolute input index of m_mono[0]
    int64_t m_produced = 0;    // output samples produced so far
};

} // namespace kv

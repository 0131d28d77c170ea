/*
 * Converts interleaved input PCM in any supported layout into 16 kHz mono 16-bit samples, one
 * chunk at a time. convert() puts any partial frame left from the previous chunk in front of the
 * new bytes. It decodes each channel through sampleAt() and averages the channels into one float.
 * At the target rate that float goes straight out. Otherwise it is queued in m_mono, and
 * resample() emits every output sample whose kernel is fully covered, then trims input that no
 * later output can reach. The carried bytes, queued samples, their absolute base index and the
 * output count persist between calls, so the result does not depend on how the input is chunked.
 */
#include "PcmConverter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kv {

namespace {

// Zero crossings of the sinc on each side; 8 keeps aliasing from 44.1/48 kHz input well below
// what matters to the recogniser at negligible cost.
constexpr int kZeroCrossings = 8;

// Rounds value * 32768 and clamps it, so 1.0 becomes 32767 and -1.0 becomes -32768 exactly.
int16_t toInt16(float value)
{
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Normalised sinc, sin(pi x)/(pi x). Near zero it returns the limit 1 instead of dividing 0 by 0.
double sinc(double x)
{
    if (std::abs(x) < 1e-9) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

} // namespace

PcmConverter::PcmConverter(const QAudioFormat& input)
    : m_format(input)
{
    m_bytesPerSample = input.bytesPerSample();
    m_bytesPerFrame = input.bytesPerFrame();
    m_valid = input.sampleRate() > 0 && input.channelCount() > 0 && m_bytesPerSample > 0 &&
              input.sampleFormat() != QAudioFormat::Unknown;
    if (!m_valid) {
        return;
    }
    // Example: 44100 Hz gives step 2.75625, cutoff about 0.3628 and halfWidth ceil(22.05) = 23
    // input samples on each side. Input already at 16000 Hz leaves halfWidth 0, which convert()
    // treats as pass-through. The cutoff is capped at 1, so input from a lower rate keeps its full
    // band.
    m_step = double(input.sampleRate()) / kTargetRate;
    if (input.sampleRate() != kTargetRate) {
        m_cutoff = std::min(1.0, 1.0 / m_step);
        m_halfWidth = int(std::ceil(kZeroCrossings / m_cutoff));
        // Silence before the first sample, so the first outputs have a full kernel.
        m_mono.assign(size_t(m_halfWidth), 0.0f);
        // m_mono[0] is absolute index -halfWidth, so the zeros fill indices -halfWidth..-1 and the
        // first real sample lands at index 0.
        m_base = -m_halfWidth;
    }
}

// Unsigned 8-bit is centred on 128, and signed integers are read little-endian and scaled by their
// full range. Floats are clamped to [-1, 1], and non-finite values become silence.
float PcmConverter::sampleAt(const char* frame, int channel) const
{
    const char* p = frame + qsizetype(channel) * m_bytesPerSample;
    switch (m_format.sampleFormat()) {
    case QAudioFormat::UInt8:
        return (float(uint8_t(*p)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
    case QAudioFormat::Int32:
        return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
    case QAudioFormat::Float: {
        float value;
        std::memcpy(&value, p, sizeof value);
        return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

void PcmConverter::convert(QByteArrayView bytes, std::vector<int16_t>& out)
{
    if (!m_valid || bytes.isEmpty()) {
        return;
    }
    // Example: with 4-byte frames, a 10-byte chunk decodes 2 frames and carries 2 bytes, which the
    // next chunk completes.
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry + bytes.toByteArray();
        bytes = joined;
        m_carry.clear();
    }
    const qsizetype frames = bytes.size() / m_bytesPerFrame;
    const qsizetype used = frames * m_bytesPerFrame;
    if (used < bytes.size()) {
        m_carry = bytes.sliced(used).toByteArray();
    }

    const int channels = m_format.channelCount();
    // halfWidth is 0 only when the input rate equals the target rate.
    const bool passThrough = m_halfWidth == 0;
    if (passThrough) {
        out.reserve(out.size() + size_t(frames));
    } else {
        m_mono.reserve(m_mono.size() + size_t(frames));
    }
    for (qsizetype i = 0; i < frames; ++i) {
        const char* frame = bytes.data() + i * m_bytesPerFrame;
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            sum += sampleAt(frame, c);
        }
        // Averaging rather than summing keeps a full-scale multichannel signal within [-1, 1].
        const float mono = sum / float(channels);
        if (passThrough) {
            out.push_back(toInt16(mono));
        } else {
            m_mono.push_back(mono);
        }
    }
    if (!passThrough) {
        resample(out);
    }
}

void PcmConverter::resample(std::vector<int16_t>& out)
{
    // Windowed-sinc interpolation: each output sample sits at input time produced * step and
    // takes the low-passed neighbourhood of 2 * halfWidth input samples around it.
    const int64_t available = m_base + int64_t(m_mono.size());
    const double scale = m_cutoff;
    for (;;) {
        const double t = double(m_produced) * m_step;
        const int64_t centre = int64_t(std::floor(t));
        // The last tap of this output is centre + halfWidth. If that input is not queued yet, the
        // loop stops and resumes with the next chunk, so no output is built from a partial kernel.
        if (centre + m_halfWidth >= available) {
            break;
        }
        double acc = 0.0;
        // There are 2 * halfWidth taps. Scaling the sinc by the cutoff low-passes at the output's
        // Nyquist frequency, and the raised-cosine window falls to 0 at distance halfWidth.
        for (int64_t n = centre - m_halfWidth + 1; n <= centre + m_halfWidth; ++n) {
            const double d = t - double(n);
            const double window = 0.5 * (1.0 + std::cos(std::numbers::pi * d / m_halfWidth));
            acc += double(m_mono[size_t(n - m_base)]) * scale * sinc(scale * d) * window;
        }
        out.push_back(toInt16(float(acc)));
        ++m_produced;
    }
    // Drop what no later output sample can reach.
    const int64_t keepFrom = int64_t(std::floor(double(m_produced) * m_step)) - m_halfWidth + 1;
    // The next output's first tap is the earliest input still needed. Advancing m_base by the
    // erased count keeps m_mono[n - m_base] aligned with absolute index n.
    if (keepFrom > m_base) {
        const size_t drop = size_t(std::min<int64_t>(keepFrom - m_base, int64_t(m_mono.size())));
        m_mono.erase(m_mono.begin(), m_mono.begin() + ptrdiff_t(drop));
        m_base += int64_t(drop);
    }
}

} // namespace kv

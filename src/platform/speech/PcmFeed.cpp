/*
 * Loads WAV audio into memory and replays it as an audio feed. readWavFile() bounds the file size
 * and hands the bytes to parseWav(). parseWav() walks the RIFF chunks, builds a QAudioFormat from
 * the fmt chunk and returns the data chunk cut to whole frames. PcmFeed emits that clip through
 * pcmReady() in fixed-size chunks, one per tick of a zero-interval timer. After the last chunk it
 * emits ended() unless held open. start() rewinds to the beginning.
 */
#include "PcmFeed.h"

#include <QFile>
#include <QtEndian>

namespace kv {

namespace {

constexpr quint16 kWavPcm = 1;
constexpr quint16 kWavFloat = 3;
constexpr quint16 kWavExtensible = 0xFFFE;
// Files above 64 MiB are refused before readAll(), which bounds the memory taken.
constexpr qint64 kMaxWavBytes = qint64(64) * 1024 * 1024;

Error wavError(const QString& message)
{
    return Error{QStringLiteral("WAV"), 1, message};
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

Result<PcmClip> readWavFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return wavError(QStringLiteral("Could not open the audio file."));
    }
    if (file.size() > kMaxWavBytes) {
        return wavError(QStringLiteral("The audio file is too large."));
    }
    return parseWav(file.readAll());
}

Result<PcmClip> parseWav(const QByteArray& bytes)
{
    // The RIFF size field at offset 4 is not checked; the chunks start at offset 12.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return wavError(QStringLiteral("Not a WAV file."));
    }
    std::optional<QAudioFormat> format;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const char* header = bytes.constData() + offset;
        const QByteArray id(header, 4);
        // Each chunk header is a 4-byte id plus a little-endian 32-bit body size. Unknown chunks
        // are skipped, and a later fmt chunk replaces an earlier one.
        const qsizetype size = le32(header + 4);
        const qsizetype body = offset + 8;
        const qsizetype available = bytes.size() - body;
        if (id == "fmt ") {
            // Below 16 bytes the bits field at offset 14 is absent. A size larger than the
            // remaining bytes marks a truncated chunk.
            if (size < 16 || size > available) {
                return wavError(QStringLiteral("Damaged WAV format chunk."));
            }
            const char* f = bytes.constData() + body;
            quint16 tag = le16(f);
            const quint16 channels = le16(f + 2);
            const quint32 rate = le32(f + 4);
            const quint16 bits = le16(f + 14);
            // Reading offset 24 needs at least 26 bytes. A shorter extensible chunk keeps its tag
            // and is refused as unsupported below.
            if (tag == kWavExtensible && size >= 26) {
                tag = le16(f + 24); // first two bytes of the sub-format GUID
            }
            QAudioFormat::SampleFormat sample = QAudioFormat::Unknown;
            if (tag == kWavPcm && bits == 8) {
                sample = QAudioFormat::UInt8;
            } else if (tag == kWavPcm && bits == 16) {
                sample = QAudioFormat::Int16;
            } else if (tag == kWavPcm && bits == 32) {
                sample = QAudioFormat::Int32;
            } else if (tag == kWavFloat && bits == 32) {
                sample = QAudioFormat::Float;
            }
            // Zero or more than 32 channels, and a rate of zero or above 384000, are refused along
            // with unknown sample types.
            if (sample == QAudioFormat::Unknown || channels == 0 || channels > 32 || rate == 0 || rate > 384000) {
                return wavError(QStringLiteral("Unsupported WAV sample format."));
            }
            QAudioFormat fmt;
            fmt.setSampleRate(int(rate));
            fmt.setChannelCount(channels);
            fmt.setSampleFormat(sample);
            format = fmt;
        } else if (id == "data") {
            if (!format) {
                return wavError(QStringLiteral("WAV data before its format."));
            }
            // Some writers leave the size open while streaming; take what is there.
            const qsizetype length = std::min(size, available);
            const qsizetype frame = format->bytesPerFrame();
            // Example: 16-bit stereo has 4-byte frames, so a 1003-byte body yields 1000 bytes. The
            // first data chunk ends parsing, and anything after it is ignored.
            return PcmClip{*format, bytes.mid(body, length - length % frame)};
        }
        // Bodies are padded to an even length, so an odd size skips one extra byte.
        offset = body + size + (size & 1);
    }
    return wavError(QStringLiteral("WAV file without audio data."));
}

PcmFeed::PcmFeed(PcmClip clip, QObject* parent)
    : AudioFeed(parent)
    , m_clip(std::move(clip))
{
    // A zero interval fires whenever the event loop is free. Other queued events therefore run
    // between chunks.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PcmFeed::emitNext);
    setChunkDuration(32);
}

void PcmFeed::setChunkDuration(int milliseconds)
{
    // The chunk is the duration's byte count rounded down to whole frames, and never less than one
    // frame. Example: 32 ms of 16 kHz mono 16-bit is 512 frames, or 1024 bytes. A format with
    // 0-byte frames still gets a 1-byte step.
    const qsizetype frame = std::max(1, m_clip.format.bytesPerFrame());
    const qsizetype bytes = m_clip.format.bytesForDuration(qint64(milliseconds) * 1000);
    m_chunkBytes = std::max(frame, bytes - bytes % frame);
}

Status PcmFeed::start()
{
    if (!m_clip.format.isValid()) {
        return Error{kErrorDomain, StartFailed, QStringLiteral("The recording has no usable format.")};
    }
    // Restarting replays the clip from its first byte.
    m_position = 0;
    m_timer.start();
    return Done{};
}

void PcmFeed::stop()
{
    m_timer.stop();
}

void PcmFeed::emitNext()
{
    // The tick after the last chunk stops the timer. When held open, the feed just goes quiet
    // without ended().
    if (m_position >= m_clip.data.size()) {
        m_timer.stop();
        if (!m_holdOpen) {
            emit ended();
        }
        return;
    }
    // The final chunk may be shorter than m_chunkBytes.
    const qsizetype length = std::min(m_chunkBytes, m_clip.data.size() - m_position);
    const QByteArray chunk = m_clip.data.mid(m_position, length);
    m_position += length;
    emit pcmReady(chunk);
}

} // namespace kv

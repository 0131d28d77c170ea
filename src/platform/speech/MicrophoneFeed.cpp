/*
 * Captures audio from one input device through QAudioSource and forwards every non-empty chunk it
 * can read as pcmReady. start asks for 16 kHz mono 16-bit samples and falls back to the device's
 * preferred format when that one is unsupported. Consumers must therefore read format() rather
 * than assume speech format. stop disconnects the source and retires it, and a source that stops
 * with an error ends the feed through ended.
 */
#include "MicrophoneFeed.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace kv {

namespace {

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

Error feedError(AudioFeed::ErrorCode code, const QString& message)
{
    return Error{AudioFeed::kErrorDomain, code, message};
}

} // namespace

QString describeAudioError(int error)
{
    // The NoError case also needs a message, because start treats a null QIODevice as a failure
    // even when the source reports no error.
    switch (static_cast<QAudio::Error>(error)) {
    case QAudio::NoError:
        return QStringLiteral("The audio input did not start.");
    case QAudio::OpenError:
        return QStringLiteral("The audio input device could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("The audio input device could not be read.");
    case QAudio::UnderrunError:
        return QStringLiteral("The audio input device delivered no data.");
    case QAudio::FatalError:
        return QStringLiteral("The audio input device failed.");
    }
    // Any value outside the enum's cases ends up here.
    return QStringLiteral("The audio input device failed.");
}

MicrophoneFeed::MicrophoneFeed(const QAudioDevice& device, QObject* parent)
    : AudioFeed(parent)
    , m_device(device)
{
}

MicrophoneFeed::~MicrophoneFeed()
{
    stop();
}

QAudioDevice MicrophoneFeed::defaultDevice()
{
    return QMediaDevices::defaultAudioInput();
}

Status MicrophoneFeed::start()
{
    // Restarting drops the previous source first, so each feed has at most one open source.
    stop();
    if (m_device.isNull()) {
        return feedError(NoDevice, QStringLiteral("No audio input device."));
    }
    QAudioFormat format = speechFormat();
    if (!m_device.isFormatSupported(format)) {
        // The preferred format may differ from 16 kHz mono, which is why m_format is later read
        // back from the source.
        format = m_device.preferredFormat();
    }
    if (!format.isValid() || format.sampleRate() <= 0) {
        return feedError(NoDevice, QStringLiteral("The audio input device reports no usable format."));
    }

    m_source = new QAudioSource(m_device, format, this);
    // Half a second of slack so a busy GUI thread does not drop speech.
    m_source->setBufferSize(format.bytesForDuration(500000));
    QIODevice* io = m_source->start();
    if (!io || m_source->error() != QAudio::NoError) {
        const QString description = describeAudioError(m_source->error());
        // Nothing is connected yet, so the source can be deleted at once.
        delete m_source;
        m_source = nullptr;
        return feedError(StartFailed, description);
    }
    m_format = m_source->format();
    m_io = io;
    connect(io, &QIODevice::readyRead, this, &MicrophoneFeed::readAvailable);
    connect(m_source, &QAudioSource::stateChanged, this, &MicrophoneFeed::onStateChanged);
    return Done{};
}

void MicrophoneFeed::stop()
{
    if (!m_source) {
        return;
    }
    if (m_io) {
        // Disconnecting before the source stops keeps its final readyRead and stateChanged from
        // reaching this feed, so nothing is emitted after stop returns.
        m_io->disconnect(this);
    }
    m_source->disconnect(this);
    m_source->stop();
    // Later, because stop() may run from inside the source's own stateChanged signal.
    m_source->deleteLater();
    m_source = nullptr;
    m_io.clear();
}

void MicrophoneFeed::readAvailable()
{
    if (!m_io) {
        return;
    }
    const QByteArray bytes = m_io->readAll();
    if (!bytes.isEmpty()) {
        emit pcmReady(bytes);
    }
}

void MicrophoneFeed::onStateChanged()
{
    // A device that disappears or fails mid-recording ends the input; the recording keeps what
    // was recognised so far.
    if (m_source && m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError) {
        emit ended();
    }
}

} // namespace kv

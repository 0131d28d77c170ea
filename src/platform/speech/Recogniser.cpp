/*
 * Wraps a pocketsphinx decoder and keeps loaded decoders in a process-wide pool. load() checks the
 * model files, builds the settings and the decoder, and gives both to a Recogniser that frees them
 * when destroyed. An utterance runs begin(), then process() for each sample block, with
 * hypothesis() readable at any point, then finish() or cancel(). m_inUtterance records whether one
 * is open. RecogniserPool::take() reuses an idle decoder for an equal model before loading a new
 * one. give() cancels any open utterance and keeps at most kMaxIdleDecoders, dropping the oldest.
 */
#include "Recogniser.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QFile>
#include <QMutex>

#include <mutex>
#include <vector>

namespace kv {

namespace {

// A loaded English decoder takes about 90 MB; one idle decoder makes the next dictation start
// at once without holding memory for every screen that offers dictation.
constexpr size_t kMaxIdleDecoders = 1;

Error recogniserError(const QString& message)
{
    return Error{QStringLiteral("Recogniser"), 1, message};
}

void silenceDecoderLog()
{
    // The decoder logs every setting and each utterance to stderr by default.
    static std::once_flag once;
    // call_once runs this exactly once, even when two threads load their first decoder at the same
    // time.
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

struct Pool
{
    QMutex mutex;
    std::vector<std::unique_ptr<Recogniser>> idle;
};

Pool& pool()
{
    // A function-local static is initialised on first use, and the C++ standard makes that
    // thread-safe. Every take and give shares it.
    static Pool instance;
    return instance;
}

} // namespace

Recogniser::Recogniser(SpeechModel model, cmd_ln_s* config, ps_decoder_s* decoder)
    : m_model(std::move(model))
    , m_config(config)
    , m_decoder(decoder)
{
}

Recogniser::~Recogniser()
{
    if (m_decoder) {
        ps_free(m_decoder);
    }
    if (m_config) {
        cmd_ln_free_r(m_config);
    }
}

Result<std::unique_ptr<Recogniser>> Recogniser::load(const SpeechModel& model)
{
    // The model's own error is returned unchanged, and the decoder never sees files that fail the
    // check.
    if (Status checked = model.check(); !checked) {
        return checked.error();
    }
    silenceDecoderLog();
    const QByteArray hmm = QFile::encodeName(model.acousticModel);
    const QByteArray lm = QFile::encodeName(model.languageModel);
    const QByteArray dict = QFile::encodeName(model.dictionary);
    // The name/value list ends with nullptr. Paths go through encodeName so they match the
    // filesystem's encoding.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), nullptr);
    if (!config) {
        return recogniserError(QStringLiteral("The speech recogniser rejected its settings."));
    }
    ps_decoder_t* decoder = ps_init(config);
    // No Recogniser owns the settings yet, so they are freed here when the decoder fails.
    if (!decoder) {
        cmd_ln_free_r(config);
        return recogniserError(QStringLiteral("The speech model could not be loaded."));
    }
    return std::unique_ptr<Recogniser>(new Recogniser(model, config, decoder));
}

Status Recogniser::begin()
{
    // An utterance still open is ended first, so begin() works in any state.
    cancel();
    if (ps_start_utt(m_decoder) < 0) {
        return recogniserError(QStringLiteral("The speech recogniser could not start."));
    }
    m_inUtterance = true;
    return Done{};
}

Status Recogniser::process(const int16_t* samples, size_t count)
{
    if (!m_inUtterance) {
        return recogniserError(QStringLiteral("No utterance is open."));
    }
    if (count == 0) {
        return Done{};
    }
    // A negative result is reported, but the utterance stays open until cancel() or finish().
    if (ps_process_raw(m_decoder, samples, count, FALSE, FALSE) < 0) {
        return recogniserError(QStringLiteral("The speech recogniser failed."));
    }
    return Done{};
}

QString Recogniser::hypothesis() const
{
    const char* text = ps_get_hyp(m_decoder, nullptr);
    // A null hypothesis gives an empty string. simplified() trims the text and collapses runs of
    // whitespace.
    return text ? QString::fromUtf8(text).simplified() : QString();
}

QString Recogniser::finish()
{
    if (!m_inUtterance) {
        return {};
    }
    // Ending the utterance first makes hypothesis() return its final reading.
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    return hypothesis();
}

void Recogniser::cancel()
{
    if (m_inUtterance) {
        ps_end_utt(m_decoder);
        m_inUtterance = false;
    }
}

Result<std::unique_ptr<Recogniser>> RecogniserPool::take(const SpeechModel& model)
{
    {
        Pool& p = pool();
        QMutexLocker lock(&p.mutex);
        for (auto it = p.idle.begin(); it != p.idle.end(); ++it) {
            if ((*it)->model() == model) {
                std::unique_ptr<Recogniser> found = std::move(*it);
                p.idle.erase(it);
                return found;
            }
        }
    }
    return Recogniser::load(model);
}

void RecogniserPool::give(std::unique_ptr<Recogniser> recogniser)
{
    if (!recogniser) {
        return;
    }
    recogniser->cancel();
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    p.idle.push_back(std::move(recogniser));
    // With a limit of 1, handing back a second decoder destroys the older one, and that happens
    // while the lock is held.
    if (p.idle.size() > kMaxIdleDecoders) {
        p.idle.erase(p.idle.begin());
    }
}

size_t RecogniserPool::idleCount()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    return p.idle.size();
}

void RecogniserPool::clear()
{
    // dropped is declared before the locker, so it is destroyed after the lock is released. The
    // decoders are therefore freed outside the lock.
    std::vector<std::unique_ptr<Recogniser>> dropped;
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    dropped.swap(p.idle);
}

} // namespace kv

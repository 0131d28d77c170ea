#pragma once

#include "SpeechModel.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

struct ps_decoder_s;
struct cmd_ln_s;

namespace kv {

// One pocketsphinx decoder loaded with a model. Not thread-safe: one thread uses it at a time.
class Recogniser
{
public:
    // Loads the model (a few hundred milliseconds for the English model).
    static Result<std::unique_ptr<Recogniser>> load(const SpeechModel& model);
    ~Recogniser();
    Recogniser(const Recogniser&) = delete;
    Recogniser& operator=(const Recogniser&) = delete;

    const SpeechModel& model() const { return m_model; }

    // Starts an utterance, abandoning one still open.
    Status begin();
    // Decodes 16 kHz mono samples of the open utterance.
    Status process(const int16_t* samples, size_t count);
    // The best reading of the open utterance so far; empty before any word.
    QString hypothesis() const;
    // Closes the utterance and returns its final reading.
    QString finish();
    // Closes the utterance, discarding it.
    void cancel();
    bool inUtterance() const { return m_inUtterance; }

private:
    Recogniser(SpeechModel model, cmd_ln_s* config, ps_decoder_s* decoder);

    SpeechModel m_model;
    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    bool m_inUtterance = false;
};

// Loaded decoders kept for reuse: a recording borrows one and hands it back when it ends, so a
// new dictation (also from another screen's service) does not load the model again. Thread-safe.
class RecogniserPool
{
public:
    // An idle decoder for `model`, or a newly loaded one.
    static Result<std::unique_ptr<Recogniser>> take(const SpeechModel& model);
    // Hands a decoder back for the next taker; it must have no open utterance.
    static void give(std::unique_ptr<Recogniser> recogniser);
    static size_t idleCount();
    static void clear();
};

} // namespace kv

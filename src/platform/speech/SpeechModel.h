#pragma once

#include "core/model/Result.h"

#include <QString>

namespace kv {

// Where the recogniser's English model lives: acoustic model folder, language model, dictionary.
struct SpeechModel
{
    QString acousticModel;
    QString languageModel;
    QString dictionary;

    // The layout of Debian's pocketsphinx-en-us package below `folder`.
    static SpeechModel inFolder(const QString& folder);
    // QUORB_SPEECH_MODEL_DIR when set (same layout), else the Debian install.
    static SpeechModel installed();

    // Whether every file the decoder reads is present and looks like a model file. The decoder
    // ends the whole process on some damaged files, so they are refused before it sees them.
    Status check() const;

    bool operator==(const SpeechModel&) const = default;
};

} // namespace kv

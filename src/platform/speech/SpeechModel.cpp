/*
 * Locates the speech model files and validates them before a decoder loads them. inFolder()
 * derives the three paths from one folder, and installed() takes that folder from an environment
 * variable or a fixed default. check() requires the acoustic model folder with its phone
 * definitions, and requires the three parameter files to start with the expected header. It also
 * requires one of two mixture-weight files, plus non-empty language model and dictionary files.
 */
#include "SpeechModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

const char* const kDefaultFolder = "/usr/share/pocketsphinx/model/en-us";

Error modelError(const QString& message)
{
    return Error{QStringLiteral("SpeechModel"), 1, message};
}

bool nonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    // Directories fail isFile(), and an empty file counts as missing.
    return info.isFile() && info.size() > 0;
}

bool startsWith(const QString& path, const QByteArray& head)
{
    QFile file(path);
    // A file that cannot be opened, or is shorter than head, reads back different bytes and fails.
    return file.open(QIODevice::ReadOnly) && file.read(head.size()) == head;
}

} // namespace

SpeechModel SpeechModel::inFolder(const QString& folder)
{
    const QDir dir(folder);
    return SpeechModel{dir.filePath(QStringLiteral("en-us")), dir.filePath(QStringLiteral("en-us.lm.bin")),
                       dir.filePath(QStringLiteral("cmudict-en-us.dict"))};
}

SpeechModel SpeechModel::installed()
{
    const QString overridden = qEnvironmentVariable("QUORB_SPEECH_MODEL_DIR");
    // An empty variable counts as unset.
    return inFolder(overridden.isEmpty() ? QString::fromLatin1(kDefaultFolder) : overridden);
}

Status SpeechModel::check() const
{
    const QDir hmm(acousticModel);
    if (acousticModel.isEmpty() || !hmm.exists()) {
        return modelError(QStringLiteral("The speech model folder is missing."));
    }
    if (!nonEmptyFile(hmm.filePath(QStringLiteral("mdef")))) {
        return modelError(QStringLiteral("The speech model has no phone definitions."));
    }
    // Gaussian parameter files carry a Sphinx-3 header; anything else is a damaged model.
    for (const char* name : {"means", "variances", "transition_matrices"}) {
        if (!startsWith(hmm.filePath(QString::fromLatin1(name)), QByteArrayLiteral("s3\n"))) {
            return modelError(QStringLiteral("The speech model is damaged."));
        }
    }
    // Either mixture-weight file is enough. The model is refused only when both are missing or
    // empty.
    if (!nonEmptyFile(hmm.filePath(QStringLiteral("sendump"))) &&
        !nonEmptyFile(hmm.filePath(QStringLiteral("mixture_weights")))) {
        return modelError(QStringLiteral("The speech model has no mixture weights."));
    }
    if (!nonEmptyFile(languageModel)) {
        return modelError(QStringLiteral("The language model is missing."));
    }
    if (!nonEmptyFile(dictionary)) {
        return modelError(QStringLiteral("The pronunciation dictionary is missing."));
    }
    return Done{};
}

} // namespace kv

/*
 * Keeps the API keys in the document's settings in step with the secret store. m_persisted
 * remembers what the store holds and m_writing what the save thread is writing now, so
 * persistChanged writes only values that differ and unsecured reports what a save must still keep
 * in the data file. load fills the settings from the store; migrate and takeIn take keys a data
 * file brought, mark a scrub due and keep only those the store lacks. takeIn's keys are written by
 * writeKeys on the save thread and reported back through stored; writes from either thread go
 * through one mutex.
 */
#include "core/store/SecretsService.h"

#include "core/model/Catalogues.h"
#include "core/store/DocumentHost.h"

#include <QMutex>

namespace kv {

namespace {

// A template so one switch serves const and non-const settings; it returns a reference to the
// field, and Anthropic or any value the switch misses falls to apiKey.
template <typename Settings>
auto& keyOf(Settings& s, AIProvider provider)
{
    switch (provider) {
    case AIProvider::OpenAI:
        return s.openAIKey;
    case AIProvider::Google:
        return s.googleKey;
    case AIProvider::Anthropic:
        break;
    }
    return s.apiKey;
}

// Picks a model whose provider has a key when the chosen one has none; without any key the choice
// stays as it is.
void keepUsableModel(AppSettings& s)
{
    // Example: the default model is an OpenAI one, openAIKey and apiKey are empty, googleKey is
    // set; Anthropic and OpenAI are skipped and the first Google model in AIModel::all() becomes
    // the default.
    const bool anyKey = !s.apiKey.isEmpty() || !s.openAIKey.isEmpty() || !s.googleKey.isEmpty();
    if (!anyKey || !keyOf(s, AIModel::providerFor(s.defaultModel)).isEmpty())
        return;
    for (AIProvider provider : {AIProvider::Anthropic, AIProvider::OpenAI, AIProvider::Google}) {
        if (keyOf(s, provider).isEmpty())
            continue;
        for (const AIModel& model : AIModel::all()) {
            if (model.provider == provider) {
                s.defaultModel = model.id;
                return;
            }
        }
    }
}

// The secret store is written from the GUI thread (a key the user changed) and from the save thread
// (keys a file brought): one write at a time, so a fallback file's read-and-replace never loses the
// other's key.
QMutex& writeLock()
{
    // A function-local static, so every SecretsService and both threads share the one mutex.
    static QMutex lock;
    return lock;
}

} // namespace

SecretsService::SecretsService(DocumentHost& document, std::shared_ptr<SecretStore> secrets)
    : m_document(document)
    , m_secrets(std::move(secrets))
{
}

AIService::Keys SecretsService::aiKeys() const
{
    const AppSettings& s = m_document.data().settings;
    return AIService::Keys{s.apiKey, s.openAIKey, s.googleKey};
}

bool SecretsService::anyAIKey() const
{
    const AppSettings& s = m_document.data().settings;
    return !s.apiKey.isEmpty() || !s.openAIKey.isEmpty() || !s.googleKey.isEmpty();
}

bool SecretsService::hasKey(const QString& modelId) const
{
    return !keyOf(m_document.data().settings, AIModel::providerFor(modelId)).isEmpty();
}

void SecretsService::setAIKey(AIProvider provider, const QString& key)
{
    // The key and any model switch it forces arrive as one Settings change.
    m_document.edit(DocumentChange::Settings, [&](AppData& d) {
        keyOf(d.settings, provider) = key;
        keepUsableModel(d.settings);
    });
}

void SecretsService::load()
{
    use(m_secrets->readAll(secretSettingKeys()));
}

void SecretsService::use(const Result<SecretMap>& stored)
{
    // A failed read leaves m_persisted and the settings as they were; only the error is shown.
    if (!stored) {
        m_document.setLastError(QStringLiteral("Could not read the stored keys: ") + stored.error().description());
        return;
    }
    // m_persisted follows the store even when it is empty; the document is edited only when there
    // is something to put in.
    m_persisted = stored.value();
    if (!stored.value().isEmpty())
        m_document.edit(DocumentChange::Settings, [&](AppData& d) { applySecrets(d.settings, stored.value()); });
}

void SecretsService::migrate(const SecretMap& found)
{
    // Any key found means the data file holds keys, so a scrub is due even when the store already
    // has them all.
    if (!found.isEmpty())
        m_scrubPending = true;
    // A file written before the keys moved out of it: keep each key the secret store lacks.
    SecretMap missing;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // A key the store holds keeps the store's value; only keys it lacks come from the file.
        if (m_persisted.value(it.key()).isEmpty())
            missing.insert(it.key(), it.value());
    }
    if (missing.isEmpty())
        return;
    m_document.edit(DocumentChange::Settings, [&](AppData& d) {
        applySecrets(d.settings, missing);
        persistChanged();
    });
}

SecretMap SecretsService::takeIn(const SecretMap& found)
{
    // Unlike migrate, blank values are dropped and nothing is written here: the caller hands the
    // returned keys to writeKeys.
    if (!found.isEmpty())
        m_scrubPending = true;
    SecretMap missing;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (m_persisted.value(it.key()).isEmpty() && !it.value().isEmpty())
            missing.insert(it.key(), it.value());
    }
    if (missing.isEmpty())
        return missing;
    m_document.edit(DocumentChange::Settings, [&](AppData& d) { applySecrets(d.settings, missing); });
    // Recorded so persistChanged does not write these again from the GUI thread while the save
    // thread writes them.
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        m_writing.insert(it.key(), it.value());
    return missing;
}

SecretsService::Written SecretsService::writeKeys(SecretStore& secrets, const SecretMap& keys)
{
    Written out;
    // Held for the whole batch. A failure does not stop the loop; only the last failure is kept.
    // Example: three keys, the second fails: keys holds the first and third, failure the second's
    // error.
    const QMutexLocker locked(&writeLock());
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const Status written = secrets.write(it.key(), it.value());
        if (written)
            out.keys.insert(it.key(), it.value());
        else
            out.failure = written.error();
    }
    return out;
}

void SecretsService::stored(const SecretMap& asked, const Written& written)
{
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        // Cleared only when the entry still has the value asked for; a newer value recorded by a
        // later takeIn stays.
        if (m_writing.value(it.key()) == it.value())
            m_writing.remove(it.key());
    }
    // Only keys the store took become persisted; a failed one is written again by a later
    // persistChanged.
    for (auto it = written.keys.cbegin(); it != written.keys.cend(); ++it)
        m_persisted.insert(it.key(), it.value());
    if (written.failure)
        m_document.setLastError(QStringLiteral("Could not store the keys securely: ") + written.failure->description());
}

void SecretsService::persistChanged()
{
    // All six are compared, so a blank that differs from the stored value removes the stored
    // entry.
    const SecretMap current = secretsOf(m_document.data().settings);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (m_persisted.value(it.key()) == it.value())
            continue;
        if (m_writing.contains(it.key()) && m_writing.value(it.key()) == it.value())
            continue;
        // The lock is held only for the store's write and released before any error is reported.
        QMutexLocker locked(&writeLock());
        const Status written = m_secrets->write(it.key(), it.value());
        locked.unlock();
        if (!written) {
            m_document.setLastError(QStringLiteral("Could not store the keys securely: ") +
                                    written.error().description());
            continue;
        }
        // A failed write leaves m_persisted as it was, so the next call tries that key again.
        if (it.value().isEmpty())
            m_persisted.remove(it.key());
        else
            m_persisted.insert(it.key(), it.value());
    }
}

SecretMap SecretsService::unsecured() const
{
    SecretMap unsecured;
    const SecretMap current = secretsOf(m_document.data().settings);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // nextRequest hands this to a save as keepSecrets: non-empty keys the store does not hold
        // yet stay in the data file.
        if (!it.value().isEmpty() && m_persisted.value(it.key()) != it.value())
            unsecured.insert(it.key(), it.value());
    }
    return unsecured;
}

} // namespace kv

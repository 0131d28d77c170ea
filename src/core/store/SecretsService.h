#pragma once

#include "core/ai/AIService.h"
#include "core/model/Catalogues.h"
#include "core/store/SecretStore.h"

#include <QString>

#include <memory>
#include <optional>

namespace kv {

class DocumentHost;

// The AI and Google keys of the document. They live in the secret store (keyring or secrets.json),
// never in the data file: the store reads them in after every load, writes changed ones out before
// every save, and moves any a data file still holds into the secret store.
class SecretsService
{
public:
    SecretsService(DocumentHost& document, std::shared_ptr<SecretStore> secrets);

    AIService::Keys aiKeys() const;
    bool anyAIKey() const;
    bool hasKey(const QString& modelId) const;
    // Stores `key` as the provider's key and, when the chosen model's provider then has none, picks
    // a model whose provider has one: one change, so no edit of the keys leaves the assistant on a
    // model it cannot ask.
    void setAIKey(AIProvider provider, const QString& key);

    // Reads every stored key into the document.
    void load();
    // Takes the keys as read already (off the GUI thread, beside the document).
    void use(const Result<SecretMap>& stored);
    std::shared_ptr<SecretStore> secretStore() const { return m_secrets; }
    // Keys found in a data file: each one the secret store lacks is kept and stored.
    void migrate(const SecretMap& found);
    // As migrate(), for a file that arrives while the program runs (a restore, another device's
    // save): the keys the secret store lacks go into the document at once and are returned; the
    // caller has them written off the GUI thread (writeKeys) and hands the outcome to stored().
    // Until then they count as unsecured, so a save keeps them in the data file.
    SecretMap takeIn(const SecretMap& found);
    // Writes `keys` to `secrets`: any thread. The keys written, and the last failure, if any.
    struct Written
    {
        SecretMap keys;
        std::optional<Error> failure;
    };
    static Written writeKeys(SecretStore& secrets, const SecretMap& keys);
    // What a writeKeys() of keys from takeIn() did; a failure is reported to the user.
    void stored(const SecretMap& asked, const Written& written);
    // Writes the keys that changed in the document since they were last stored; keys on their way
    // to the secret store are left to that write.
    void persistChanged();
    // Keys in memory that the secret store has not taken (it refused them).
    SecretMap unsecured() const;

    // A data file held keys: the next save keeps them out of its .bak and copies too.
    bool scrubPending() const { return m_scrubPending; }
    void scrubDone() { m_scrubPending = false; }

private:
    DocumentHost& m_document;
    std::shared_ptr<SecretStore> m_secrets;
    SecretMap m_persisted;
    SecretMap m_writing; // taken in, on their way to the secret store
    bool m_scrubPending = false;
};

} // namespace kv

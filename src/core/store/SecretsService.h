#pragma once

#include "core/ai/AIService.h"
#include "core/model/Catalogues.h"
#include "core/store/SecretStore.h"

#include <QString>

#include <memory>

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
    // Writes the keys that changed in the document since they were last stored.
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
    bool m_scrubPending = false;
};

} // namespace kv

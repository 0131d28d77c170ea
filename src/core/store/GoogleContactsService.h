#pragma once

#include "core/ai/BoundedReply.h"
#include "core/contacts/GoogleSignIn.h"
#include "core/model/Contacts.h"
#include "core/model/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <atomic>
#include <functional>
#include <memory>

namespace kv {

class DocumentHost;
class DocumentSize;

// The store's contacts operations: the Google connection (sign-in, token refresh, sync, disconnect),
// the contacts-file import and the one way to store a single contact. Progress and results go to
// this service's busy flag and status line; failures never reach the caller. The tokens
// live in the settings in memory, which the store keeps in the secret store, never in data.json.
class GoogleContactsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> status READ status NOTIFY statusChanged)

public:
    // `size` says how large the data file is for the document now: an import asks it before the
    // work the file would cost.
    GoogleContactsService(DocumentHost& document, const DocumentSize& size);
    // Stops a contacts-file read still running, so that quitting never waits for it.
    ~GoogleContactsService() override;

    // Tests replace the browser and shorten the sign-in's time limit.
    void setSignInOptions(contacts::GoogleSignInOptions options) { m_signInOptions = std::move(options); }
    // Tests shorten the time each token or People request may take as a whole.
    void setRequestDeadline(int ms);

    // Google counts as connected while a refresh token is stored.
    bool isConnected() const;

    // Returns at once; the sign-in runs on (browser, redirect, code exchange), then a sync.
    void connectGoogle();
    // `done` (optional) runs when the sync has ended, whatever the outcome.
    void syncGoogleContacts(const std::function<void()>& done = {});
    // Forgets the tokens and the Google contacts. A sign-in still waiting is ended, and a sign-in or
    // sync that finishes afterwards changes nothing.
    void disconnectGoogle();
    // The stored access token while it is valid, else a refreshed one.
    void validAccessToken(QObject* context, const std::function<void(Result<QString>)>& done);

    // Replaces the contacts of an earlier contacts-file import by the file's, keeping their ids.
    // `done` (optional) runs when the import has ended. The file is read on a worker thread; when the
    // application quits (or the service goes) a read still running stops and changes nothing. An
    // import that would grow the data file past the size Quorb keeps changes nothing: refused before
    // the file is read when the document is already there, and before it is parsed when the cards
    // it surely holds are already too many.
    void importContactsFile(const QString& path, const std::function<void()>& done = {});
    // Replaces the contact with the same id, or adds it; the list stays sorted by name.
    void upsertContact(const Contact& contact);

    // True while a sign-in, sync or import runs.
    bool busy() const { return m_busy; }
    // The last progress or result line; none before the first operation.
    std::optional<QString> status() const { return m_status; }
    // Each announces real changes only; the operations set them, a test may too.
    void setBusy(bool value);
    void setStatus(const std::optional<QString>& value);

signals:
    void busyChanged();
    void statusChanged();

private:
    // A token grant's answer into the settings; a grant without a refresh token keeps the stored one.
    void storeTokens(const contacts::GoogleTokens& tokens);
    void finishSync(quint64 connection, Result<QList<Contact>> fetched);

    DocumentHost& m_document;
    const DocumentSize& m_size;
    bool m_busy = false;
    std::optional<QString> m_status;
    contacts::GoogleSignInOptions m_signInOptions;
    network::Limits m_tokenLimits = network::limits::googleToken;
    network::Limits m_pageLimits = network::limits::peoplePage;
    QPointer<contacts::GoogleSignIn> m_signIn;
    quint64 m_connection = 0; // bumped by disconnectGoogle(): results of earlier runs are dropped
    // Shared with the contacts-file reads under way; set once the application is quitting.
    std::shared_ptr<std::atomic<bool>> m_quitting = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kv

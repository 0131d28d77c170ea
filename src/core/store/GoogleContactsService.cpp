#include "GoogleContactsService.h"

#include "core/contacts/ContactLists.h"
#include "core/contacts/ContactsError.h"
#include "core/contacts/GooglePeople.h"
#include "core/contacts/VCardReader.h"
#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "core/store/DocumentHost.h"
#include "core/store/DocumentSize.h"
#include "core/store/SetIfChanged.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <utility>

namespace kv {

namespace {

Error notConnected()
{
    return contacts::makeError(contacts::googleAuthDomain, 9, QStringLiteral("Not connected to Google."));
}

// What putting `incoming` in place of the contacts of `source` adds to the data file; negative when
// it takes away more than it brings.
qint64 replacementBytes(const QList<Contact>& stored, const QList<Contact>& incoming, const QString& source)
{
    // Room for all of them first: a list grown one contact at a time is copied at each step under
    // the allocator's lock, which the GUI thread then waits for (0.6 to 1.3 s at 600,000 contacts).
    QList<Contact> replaced;
    replaced.reserve(stored.size());
    for (const Contact& contact : stored) {
        if (contact.source == source)
            replaced.append(contact);
    }
    return DataFile::listedBytes(incoming) - DataFile::listedBytes(replaced);
}

} // namespace

GoogleContactsService::GoogleContactsService(DocumentHost& document, const DocumentSize& size)
    : m_document(document)
    , m_size(size)
{
    // The thread pool the reads run on is joined when the application object goes; a read of a
    // large file must not hold the program up after it was asked to quit (SIGTERM included).
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [quitting = m_quitting] { quitting->store(true); });
}

GoogleContactsService::~GoogleContactsService()
{
    m_quitting->store(true);
}

void GoogleContactsService::setRequestDeadline(int ms)
{
    m_tokenLimits.deadlineMs = ms;
    m_pageLimits.deadlineMs = ms;
}

bool GoogleContactsService::isConnected() const
{
    return !m_document.data().settings.googleRefreshToken.isEmpty();
}

void GoogleContactsService::connectGoogle()
{
    setBusy(true);
    setStatus(QStringLiteral("Opening Google sign-in…"));
    const AppSettings& settings = m_document.data().settings;
    if (m_signIn)
        delete m_signIn.data(); // one listener at a time: the newer sign-in replaces a waiting one
    const quint64 connection = m_connection;
    m_signIn = contacts::GoogleSignIn::start(
        settings.googleClientID, settings.googleClientSecret, this,
        [this, connection](Result<contacts::GoogleTokens> tokens) {
            if (connection != m_connection)
                return;
            if (!tokens) {
                setStatus(QStringLiteral("Sign-in failed: ") + tokens.error().description());
                setBusy(false);
                return;
            }
            storeTokens(tokens.value());
            setStatus(QStringLiteral("Connected. Syncing contacts…"));
            syncGoogleContacts();
        },
        m_signInOptions);
}

void GoogleContactsService::validAccessToken(QObject* context, const std::function<void(Result<QString>)>& done)
{
    const AppSettings& s = m_document.data().settings;
    QPointer<QObject> guard(context);
    const auto deliver = [guard, done](Result<QString> result) {
        if (guard)
            done(std::move(result));
    };
    if (s.googleTokenExpiry && *s.googleTokenExpiry > Clock::now() && !s.googleAccessToken.isEmpty()) {
        const QString token = s.googleAccessToken;
        QMetaObject::invokeMethod(
            this, [deliver, token] { deliver(token); }, Qt::QueuedConnection);
        return;
    }
    if (s.googleRefreshToken.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [deliver] { deliver(notConnected()); }, Qt::QueuedConnection);
        return;
    }
    const quint64 connection = m_connection;
    contacts::googleauth::refresh(
        s.googleRefreshToken, s.googleClientID, s.googleClientSecret, this,
        [this, connection, deliver](Result<contacts::GoogleTokens> tokens) {
            if (!tokens)
                return deliver(tokens.error());
            if (connection != m_connection)
                return deliver(notConnected()); // disconnected meanwhile: the new tokens are not kept
            storeTokens(tokens.value());
            deliver(tokens.value().accessToken);
        },
        m_tokenLimits);
}

void GoogleContactsService::storeTokens(const contacts::GoogleTokens& tokens)
{
    m_document.edit(DocumentChange::Settings, [&tokens](AppData& d) {
        d.settings.googleAccessToken = tokens.accessToken;
        if (tokens.refreshToken)
            d.settings.googleRefreshToken = *tokens.refreshToken;
        d.settings.googleTokenExpiry = tokens.expiry;
    });
}

void GoogleContactsService::syncGoogleContacts(const std::function<void()>& done)
{
    setBusy(true);
    setStatus(QStringLiteral("Syncing contacts…"));
    const quint64 connection = m_connection;
    validAccessToken(this, [this, connection, done](Result<QString> token) {
        if (!token) {
            finishSync(connection, token.error());
            if (done)
                done();
            return;
        }
        contacts::people::fetchContacts(
            token.value(), this,
            [this, connection, done](Result<QList<Contact>> fetched) {
                finishSync(connection, std::move(fetched));
                if (done)
                    done();
            },
            contacts::people::maxPages, m_pageLimits);
    });
}

void GoogleContactsService::finishSync(quint64 connection, Result<QList<Contact>> fetched)
{
    if (connection != m_connection) {
        // Disconnected while it ran: the Google contacts stay removed and the status stays.
        setBusy(false);
        return;
    }
    if (!fetched) {
        setStatus(QStringLiteral("Sync failed: ") + fetched.error().description());
        setBusy(false);
        return;
    }
    const qsizetype count = fetched.value().size();
    const qint64 added = replacementBytes(m_document.data().contacts, fetched.value(), contacts::googleSource);
    if (Status room = m_document.makeRoomFor(added); !room) {
        setStatus(QStringLiteral("Sync failed: ") + room.error().description());
        setBusy(false);
        return;
    }
    QList<Contact> merged =
        contacts::replaceSource(m_document.data().contacts, std::move(fetched.value()), contacts::googleSource);
    m_document.edit(DocumentChange::Contacts, [&merged](AppData& d) { d.contacts = std::move(merged); });
    setStatus(QStringLiteral("Synced %1 Google contacts.").arg(count));
    setBusy(false);
}

void GoogleContactsService::disconnectGoogle()
{
    ++m_connection;
    if (m_signIn) {
        delete m_signIn.data(); // closes its listener; nothing is delivered
        setBusy(false);
    }
    m_document.edit(DocumentChange::Settings | DocumentChange::Contacts, [](AppData& d) {
        d.settings.googleAccessToken.clear();
        d.settings.googleRefreshToken.clear();
        d.settings.googleTokenExpiry.reset();
        d.contacts.removeIf([](const Contact& c) { return c.source == contacts::googleSource; });
    });
    setStatus(QStringLiteral("Disconnected."));
}

void GoogleContactsService::importContactsFile(const QString& path, const std::function<void()>& done)
{
    setBusy(true);
    setStatus(QStringLiteral("Reading a contacts file…"));
    // What the import may free: the contacts an earlier import of a file brought, which it replaces.
    const bool replaces = std::any_of(m_document.data().contacts.cbegin(), m_document.data().contacts.cend(),
                                      [](const Contact& c) { return c.source == contacts::fileSource; });
    const qint64 sizeNow = m_size.bytes();
    // Clear before the file is read: a document already at the size Quorb keeps takes no contact
    // more, and without contacts from a file there is nothing the import could free. Said from the
    // event loop, as every outcome of the import is.
    if (Status room = m_size.allows(1); !room && !replaces) {
        QMetaObject::invokeMethod(
            this,
            [this, done, reason = room.error().description()] {
                setStatus(reason);
                setBusy(false);
                if (done)
                    done();
            },
            Qt::QueuedConnection);
        return;
    }
    // What a worker makes of the file: the cards, what they add to the data file, and the contact
    // list with them in place made against the list as it was, so the GUI thread only swaps it in
    // (a file of a million cards sorted by name would hold the window for seconds).
    struct FileMerge
    {
        contacts::vcard::ReadResult read;
        QList<Contact> base;
        std::optional<QList<Contact>> merged;
        qint64 addedBytes = 0;
    };
    using Read = Result<FileMerge>;
    const auto imported = [this, done](Read read) {
        const Status room = read ? m_document.makeRoomFor(read.value().addedBytes) : Status(Done{});
        if (!read) {
            setStatus(read.error().description());
        } else if (!room) {
            setStatus(room.error().description());
        } else {
            FileMerge& file = read.value();
            const qsizetype count = file.read.contacts.size();
            const int skipped = file.read.skipped;
            const QList<Contact>& stored = m_document.data().contacts;
            const bool unchanged =
                file.merged && stored.size() == file.base.size() && stored.constData() == file.base.constData();
            QList<Contact> merged =
                unchanged ? std::move(*file.merged)
                          : contacts::replaceSource(stored, std::move(file.read.contacts), contacts::fileSource);
            QList<Contact> old;
            m_document.edit(DocumentChange::Contacts,
                            [&merged, &old](AppData& d) { old = std::exchange(d.contacts, std::move(merged)); });
            // The list replaced and what the worker made are freed on a worker, not here.
            WorkerTask::jobsPool()->start([held = std::make_shared<FileMerge>(std::move(file)),
                                           replaced = std::make_shared<QList<Contact>>(std::move(old))] {
                *held = FileMerge();
                replaced->clear();
            });
            QString status = QStringLiteral("Imported %1 contacts from a contacts file.").arg(count);
            if (skipped > 0)
                status += QStringLiteral(" Left out %1 %2 without a name.")
                              .arg(skipped)
                              .arg(skipped == 1 ? QStringLiteral("card") : QStringLiteral("cards"));
            setStatus(status);
        }
        setBusy(false);
        if (done)
            done();
    };
    WorkerTask::start<Read>(
        nullptr, this,
        [path, quitting = m_quitting, base = m_document.data().contacts, sizeNow,
         replaces](const WorkerTask::CancelCheck&) -> Read {
            Result<QByteArray> bytes = contacts::vcard::fileBytes(path);
            if (!bytes)
                return bytes.error();
            // Before the parse, the cards that surely give a contact tell whether the file can fit:
            // what they alone add, less what the import frees, past the size Quorb keeps is refused
            // as the whole import would be, at a fraction of the parse's cost.
            const qint64 least = quitting->load() ? 0
                                                  : qint64(contacts::vcard::cardsSurelyNamed(bytes.value())) *
                                                        contacts::vcard::leastContactBytes();
            if (least > 0 && sizeNow + least > DataFile::keepFileBytes()) {
                const qint64 freed = replaces ? -replacementBytes(base, {}, contacts::fileSource) : 0;
                if (least - freed > 0 && sizeNow + least - freed > DataFile::keepFileBytes())
                    return DataFile::pastKeepBound(sizeNow + least - freed);
            }
            Result<contacts::vcard::ReadResult> read =
                contacts::vcard::readBytes(std::exchange(bytes.value(), {}), quitting.get());
            if (!read)
                return read.error();
            FileMerge file;
            file.read = std::move(read.value());
            file.base = base;
            file.addedBytes = replacementBytes(base, file.read.contacts, contacts::fileSource);
            if (!quitting->load())
                file.merged = contacts::replaceSource(base, file.read.contacts, contacts::fileSource);
            return file;
        },
        imported, imported);
}

void GoogleContactsService::upsertContact(const Contact& contact)
{
    m_document.edit(DocumentChange::Contacts, [&contact](AppData& d) { contacts::upsert(d.contacts, contact); });
}

void GoogleContactsService::setBusy(bool value)
{
    setIfChanged(m_busy, value, this, &GoogleContactsService::busyChanged);
}

void GoogleContactsService::setStatus(const std::optional<QString>& value)
{
    setIfChanged(m_status, value, this, &GoogleContactsService::statusChanged);
}

} // namespace kv

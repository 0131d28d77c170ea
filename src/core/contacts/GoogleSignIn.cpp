/*
 * Runs one browser sign-in as a QObject parented to the context, and the object deletes itself
 * when done. start creates it and queues run, which checks the client ID and makes a verifier, its
 * challenge and a state. run then binds the loopback server, arms the time-out and waits for the
 * code, which postToken exchanges for tokens. Every path ends in finish, which acts once: it stops
 * the timer, closes the listener and schedules deletion before calling done.
 */
#include "GoogleSignIn.h"

#include "core/contacts/ContactsError.h"

#include <QDesktopServices>

namespace kv::contacts {

GoogleSignIn::GoogleSignIn(QObject* context, TokensDone done)
    : QObject(context)
    , m_done(std::move(done))
{
    m_timeout.setSingleShot(true);
}

QPointer<GoogleSignIn> GoogleSignIn::start(const QString& clientID, const QString& clientSecret, QObject* context,
                                           TokensDone done, Options options)
{
    auto* signIn = new GoogleSignIn(context, std::move(done));
    // The handle becomes null once the object is deleted, whether by finish or together with its
    // context.
    QPointer<GoogleSignIn> handle(signIn);
    // Failures found before any request are reported from the event loop, never inside the call.
    QMetaObject::invokeMethod(
        signIn, [signIn, clientID, clientSecret, options] { signIn->run(clientID, clientSecret, options); },
        Qt::QueuedConnection);
    return handle;
}

Error GoogleSignIn::timeoutError()
{
    return makeError(googleAuthDomain, 6, QStringLiteral("No answer from the browser within 5 minutes."));
}

void GoogleSignIn::run(const QString& clientID, const QString& clientSecret, const Options& options)
{
    if (clientID.isEmpty())
        return finish(
            makeError(googleAuthDomain, 1, QStringLiteral("Add your Google OAuth Client ID in Settings first.")));
    const QString verifier = googleauth::randomVerifier();
    const QString codeChallenge = googleauth::challenge(verifier);
    const QString state = googleauth::randomState();
    const Result<int> port = m_server.start();
    if (!port)
        return finish(port.error());
    m_port = port.value();
    // Set before the browser is opened, so every redirect is checked against this sign-in's state.
    m_server.setExpectedState(state);
    const QString redirect = googleauth::redirectUri(m_port);
    const QUrl url = googleauth::authorizationUrl(clientID, redirect, codeChallenge, state);
    // This failure, like the earlier ones, goes through finish, which also closes the listener
    // that start() opened.
    if (!url.isValid())
        return finish(makeError(googleAuthDomain, 2));

    // Connected only after every early check has passed, so a run that fails before this point
    // never starts the timer.
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(timeoutError()); });
    m_timeout.start(options.timeoutMs);
    // The token request must repeat the same redirect URI and the verifier whose challenge went to
    // the browser, so both are captured.
    m_server.waitForCode([this, clientID, clientSecret, verifier, redirect](Result<QString> code) {
        if (!code)
            return finish(code.error());
        // The listener closes as soon as a code arrives, before the token exchange, which may take
        // longer.
        m_server.close();
        googleauth::postToken(googleauth::codeExchangeForm(clientID, clientSecret, code.value(), verifier, redirect),
                              this, [this](Result<GoogleTokens> tokens) { finish(std::move(tokens)); });
    });
    // The browser opens last, after the waiter is set. waitForCode would also keep a completion
    // that came earlier.
    if (options.openBrowser)
        options.openBrowser(url);
    else
        QDesktopServices::openUrl(url);
}

void GoogleSignIn::finish(Result<GoogleTokens> result)
{
    // A late time-out, server callback or token reply after the first ending is ignored.
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    m_server.close();
    // Taken out of the member before the call, so a second finish finds nothing to run.
    auto done = std::move(m_done);
    // deleteLater takes effect only in the event loop, so the object is still valid while done
    // runs.
    deleteLater();
    if (done)
        done(std::move(result));
}

} // namespace kv::contacts

#pragma once

#include "core/contacts/GoogleAuth.h"
#include "core/contacts/LoopbackServer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace kv::contacts {

// One browser sign-in: opens the authorization page, waits for the redirect on the loopback
// listener, exchanges the code. Ends exactly once, with tokens or an error; the listener is closed on
// every path (success, failure, time-out, the context going away) and the object deletes itself.
struct GoogleSignInOptions
{
    // Defaults to QDesktopServices::openUrl.
    std::function<void(const QUrl&)> openBrowser;
    int timeoutMs = 5 * 60 * 1000;
};

class GoogleSignIn : public QObject
{
public:
    using Options = GoogleSignInOptions;

    // `done` runs once on the context's thread, from the event loop; never when the context is
    // destroyed first. The returned object can be cancelled (deleted) before it ends.
    static QPointer<GoogleSignIn> start(const QString& clientID, const QString& clientSecret, QObject* context,
                                        TokensDone done, Options options = {});

    // The port the listener took, 0 when none is open; for tests.
    int port() const { return m_port; }
    bool isListening() const { return m_server.isListening(); }

    static Error timeoutError();

private:
    GoogleSignIn(QObject* context, TokensDone done);
    void run(const QString& clientID, const QString& clientSecret, const Options& options);
    void finish(Result<GoogleTokens> result);

    LoopbackServer m_server;
    QTimer m_timeout;
    TokensDone m_done;
    int m_port = 0;
    bool m_finished = false;
};

} // namespace kv::contacts

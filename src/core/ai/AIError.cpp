/*
 * Builds the kv::Error values for failed AI calls and failed transfers. The AIError helpers tag
 * their errors with the AIError domain, a fixed code and a message meant for the user. `is`
 * matches on both domain and code. NetworkError::fromReplyError turns a QNetworkReply error code
 * into one fixed sentence and keeps the raw code as the Error's code.
 */
#include "AIError.h"

#include <QNetworkReply>

namespace kv {

namespace AIError {

Error http(int status, const QString& message)
{
    // The status is put in with arg() before the service's message is appended, so a "%1" inside
    // that message stays literal. For example, http(429, "rate limited") gives "AI service error
    // (429): rate limited".
    return Error{domain, Http, QStringLiteral("AI service error (%1): ").arg(status) + message};
}

Error noKey()
{
    return Error{domain, NoKey,
                 QStringLiteral("No AI key set for this model. Add a Claude, OpenAI, or Gemini key in Settings → AI "
                                "providers, or pick a model you have a key for.")};
}

Error malformed()
{
    return Error{domain, Malformed, QStringLiteral("Unexpected response from the AI service.")};
}

bool is(const Error& error, Code code)
{
    // The domain has to match as well as the code, because these codes overlap with QNetworkReply
    // values: a NetworkError with code 1 (connection refused) must not count as AIError::Http.
    return error.domain == domain && error.code == code;
}

} // namespace AIError

namespace NetworkError {

// Qt's own texts name the address ("Error transferring https://…?key=…"), so the user sees
// these fixed descriptions instead. The one table of network failure texts: the store's fetches
// word their failures from it too.
Error fromReplyError(int code)
{
    QString text;
    // The code arrives as a plain int, so any value not listed below, including one outside the
    // enum, falls to the default sentence.
    switch (static_cast<QNetworkReply::NetworkError>(code)) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("Could not connect to the server.");
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("The network connection was lost.");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        text = QStringLiteral("The Internet connection appears to be offline.");
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("A server with the specified hostname could not be found.");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // A transfer time-out surfaces as a cancellation.
        text = QStringLiteral("The request timed out.");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("An SSL error has occurred and a secure connection to the server cannot be made.");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        text = QStringLiteral("Could not connect through the proxy server.");
        break;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        text = QStringLiteral("The server redirected the request too many times or to an unsafe address.");
        break;
    case QNetworkReply::ProtocolUnknownError:
        text = QStringLiteral("unsupported URL");
        break;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        text = QStringLiteral("The server's response could not be read.");
        break;
    default:
        text = QStringLiteral("A network error occurred.");
        break;
    }
    // The QNetworkReply value is kept as the code, so callers compare it against QNetworkReply
    // constants rather than AIError codes.
    return Error{domain, code, text};
}

} // namespace NetworkError

} // namespace kv

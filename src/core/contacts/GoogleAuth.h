#pragma once

#include "core/ai/BoundedReply.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// Google's OAuth 2.0 flow for installed applications: PKCE (S256), the token request and the
// refresh grant. Holds no state between calls; the caller keeps the tokens.
namespace kv::contacts {

struct GoogleTokens
{
    QString accessToken;
    std::optional<QString> refreshToken; // none when the token endpoint sent none
    QDateTime expiry;                    // after this moment the access token is not used

    bool operator==(const GoogleTokens&) const = default;
};

using TokenForm = QList<std::pair<QString, QString>>;
using TokensDone = std::function<void(Result<GoogleTokens>)>;

namespace googleauth {

// 64 bytes of the system's secure generator in base64url without padding: 86 characters.
QString randomVerifier();
// base64url(SHA-256(verifier)) without padding: 43 characters.
QString challenge(const QString& verifier);
// 32 random bytes in base64url: the `state` that ties the redirect to this sign-in.
QString randomState();
// "http://127.0.0.1:<port>", no path.
QString redirectUri(int port);
// The authorization endpoint with client_id, redirect_uri, response_type, scope, code_challenge,
// code_challenge_method, access_type, prompt and state, in that order.
QUrl authorizationUrl(const QString& clientID, const QString& redirectUri, const QString& challenge,
                      const QString& state);

TokenForm codeExchangeForm(const QString& clientID, const QString& clientSecret, const QString& code,
                           const QString& verifier, const QString& redirectUri);
TokenForm refreshForm(const QString& refreshToken, const QString& clientID, const QString& clientSecret);
// name=value pairs joined by "&"; values keep only letters, marks and numbers, every other character
// becomes %XX per UTF-8 byte.
QByteArray encodeForm(const TokenForm& form);
// The token endpoint's answer read by its rules; `now` is when it was read.
Result<GoogleTokens> readTokenReply(int status, const QByteArray& body, const QDateTime& now);

// Posts `form` to the token endpoint; `done` runs once on the context's thread, from the event loop.
// The form carries the client's secrets, so a redirect is never followed (the endpoint sends none).
void postToken(const TokenForm& form, QObject* context, TokensDone done,
               const network::Limits& limits = network::limits::googleToken);
// The refresh grant; a reply without a refresh token keeps the one that was sent.
void refresh(const QString& refreshToken, const QString& clientID, const QString& clientSecret, QObject* context,
             TokensDone done, const network::Limits& limits = network::limits::googleToken);

} // namespace googleauth

} // namespace kv::contacts

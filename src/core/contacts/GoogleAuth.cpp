/*
 * Builds the pieces of the PKCE sign-in and the token requests, and reads the token endpoint's
 * answers. The verifier and the state are random bytes from the system generator in base64url, and
 * the challenge is the SHA-256 of the verifier. Forms are lists of pairs encoded here by
 * encodeValue. postToken sends a form through http::send within the token limits and hands the
 * parsed GoogleTokens or the error to `done`. refresh wraps postToken so that the old refresh
 * token carries over.
 */
#include "GoogleAuth.h"

#include "core/contacts/ContactsError.h"
#include "core/contacts/GoogleEndpoints.h"
#include "core/contacts/HttpExchange.h"
#include "core/model/Clock.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace kv::contacts::googleauth {

namespace {

// Base64url with the trailing "=" dropped: 32 bytes give 43 URL-safe characters.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

bool keptAsIs(char32_t cp)
{
    // Letters, marks and numbers of any script stay literal. Punctuation, symbols, spaces,
    // controls and any category not listed here fall to false and are escaped.
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QByteArray encodeValue(const QString& value)
{
    QByteArray out;
    // toUcs4 joins surrogate pairs, so a character outside the BMP is tested as one code point and
    // escaped as all of its UTF-8 bytes.
    for (const char32_t cp : value.toUcs4()) {
        const QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
        if (keptAsIs(cp)) {
            out += utf8;
            continue;
        }
        for (const char byte : utf8) {
            out += '%';
            // Each byte becomes two upper-case hex digits: a space gives "%20", a newline gives
            // "%0A" (rightJustified adds the leading zero), "-" gives "%2D", and "é" stays as it
            // is.
            out += QByteArray::number(uchar(byte), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

} // namespace

QString randomVerifier()
{
    return base64Url(randomBytes(64));
}

QString challenge(const QString& verifier)
{
    // Hashes the verifier's UTF-8 bytes; for a verifier from randomVerifier, those bytes are its
    // ASCII characters.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString randomState()
{
    return base64Url(randomBytes(32));
}

QString redirectUri(int port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QUrl authorizationUrl(const QString& clientID, const QString& redirectUri, const QString& challenge,
                      const QString& state)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientID);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), endpoints::contactsReadOnlyScope);
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    query.addQueryItem(QStringLiteral("state"), state);
    // Encode every reserved character of the values, so none can end or change an item.
    QString encoded;
    // Reading the items back fully decoded gives the raw values, so each value is escaped exactly
    // once.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl url = endpoints::authorization();
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

TokenForm codeExchangeForm(const QString& clientID, const QString& clientSecret, const QString& code,
                           const QString& verifier, const QString& redirectUri)
{
    TokenForm form{{QStringLiteral("client_id"), clientID},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("code_verifier"), verifier},
                   {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                   {QStringLiteral("redirect_uri"), redirectUri}};
    // The secret is sent only when one is set; an empty secret leaves the field out rather than
    // sending "client_secret=" with no value.
    if (!clientSecret.isEmpty())
        form.append({QStringLiteral("client_secret"), clientSecret});
    return form;
}

TokenForm refreshForm(const QString& refreshToken, const QString& clientID, const QString& clientSecret)
{
    TokenForm form{{QStringLiteral("client_id"), clientID},
                   {QStringLiteral("refresh_token"), refreshToken},
                   {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    if (!clientSecret.isEmpty())
        form.append({QStringLiteral("client_secret"), clientSecret});
    return form;
}

QByteArray encodeForm(const TokenForm& form)
{
    QByteArray out;
    for (const auto& [name, value] : form) {
        if (!out.isEmpty())
            out += '&';
        out += name.toUtf8() + '=' + encodeValue(value);
    }
    return out;
}

Result<GoogleTokens> readTokenReply(int status, const QByteArray& body, const QDateTime& now)
{
    // A status of 0 ends the read before the body is looked at, giving code 3 with the generic
    // text.
    if (status == 0)
        return makeError(googleAuthDomain, 3);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // The body is parsed before the status is checked, so a non-200 answer whose body is not a
    // JSON object reports code 4, not its HTTP status.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return makeError(googleAuthDomain, 4, QStringLiteral("Bad token response."));
    const QJsonObject json = doc.object();
    if (status != 200) {
        QString message;
        // "error_description" is preferred over "error"; when neither is present, the message
        // names the status.
        if (json.value("error_description").isString())
            message = json.value("error_description").toString();
        else if (json.value("error").isString())
            message = json.value("error").toString();
        else
            message = QStringLiteral("Token request failed (%1).").arg(status);
        return makeError(googleAuthDomain, status, message);
    }
    if (!json.value("access_token").isString())
        return makeError(googleAuthDomain, 5, QStringLiteral("No access token returned."));
    GoogleTokens tokens;
    tokens.accessToken = json.value("access_token").toString();
    const QJsonValue expiresIn = json.value("expires_in");
    // Clamped so an absurd lifetime cannot overflow the date arithmetic.
    if (expiresIn.isDouble())
        tokens.expiry = now.addMSecs(qint64((std::clamp(expiresIn.toDouble(), -1e9, 1e9) - 60) * 1000));
    else
        tokens.expiry = now.addSecs(3440);
    // Left as none when absent, so refresh can tell that the reply brought no new refresh token.
    if (json.value("refresh_token").isString())
        tokens.refreshToken = json.value("refresh_token").toString();
    return tokens;
}

void postToken(const TokenForm& form, QObject* context, TokensDone done, const network::Limits& limits)
{
    QNetworkRequest request(endpoints::token());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    http::send(request, "POST", encodeForm(form), limits, context, [done = std::move(done)](Result<http::Reply> reply) {
        // A transport failure reaches `done` unchanged. Only an HTTP reply is read as a token
        // answer, timed at the moment this callback runs.
        if (!reply)
            return done(reply.error());
        done(readTokenReply(reply.value().status, reply.value().body, Clock::now()));
    });
}

void refresh(const QString& refreshToken, const QString& clientID, const QString& clientSecret, QObject* context,
             TokensDone done, const network::Limits& limits)
{
    postToken(
        refreshForm(refreshToken, clientID, clientSecret), context,
        [refreshToken, done = std::move(done)](Result<GoogleTokens> tokens) {
            // Only a successful reply that lacks its own refresh token takes the one that was
            // sent; an error passes through untouched.
            if (tokens && !tokens.value().refreshToken)
                tokens.value().refreshToken = refreshToken;
            done(std::move(tokens));
        },
        limits);
}

} // namespace kv::contacts::googleauth

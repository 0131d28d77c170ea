/*
 * Builds the three Google service URLs, each from a base address that an environment variable may
 * replace and a fixed path. Only the scheme, host and port of the base are kept.
 */
#include "GoogleEndpoints.h"

namespace kv::contacts::endpoints {

namespace {

QUrl serviceUrl(const char* variable, const char* defaultBase, const char* path)
{
    const QString overridden = qEnvironmentVariable(variable);
    QUrl given(overridden.isEmpty() ? QString::fromLatin1(defaultBase) : overridden);
    // An override with no host, or one that does not parse, falls back to the default base. This
    // keeps the result from being a URL with no server.
    if (!given.isValid() || given.host().isEmpty())
        given = QUrl(QString::fromLatin1(defaultBase));
    QUrl url;
    url.setScheme(given.scheme());
    url.setHost(given.host());
    // given.port() is -1 when no port was written, which leaves the port unset so the scheme's
    // default applies.
    url.setPort(given.port());
    url.setPath(QString::fromLatin1(path));
    return url;
}

} // namespace

QUrl authorization()
{
    return serviceUrl("QUORB_URL_GOOGLE_AUTH", "https://accounts.google.com", "/o/oauth2/v2/auth");
}

QUrl token()
{
    return serviceUrl("QUORB_URL_GOOGLE_TOKEN", "https://oauth2.googleapis.com", "/token");
}

QUrl connections()
{
    return serviceUrl("QUORB_URL_PEOPLE", "https://people.googleapis.com", "/v1/people/me/connections");
}

} // namespace kv::contacts::endpoints

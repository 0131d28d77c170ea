/*
 * Turns a QNetworkReply's outcome into the program's Error values and starts GETs bounded by
 * Limits. fetchFailure looks at the BoundedReply's own refusal before the transport; once a reply
 * carries an HTTP status, no HTTP error status makes it a failure here, and the caller reads
 * httpStatus instead. LazyManager makes its QNetworkAccessManager on the first get() and returns
 * that same one afterwards.
 */
#include "core/store/NetworkText.h"

#include "core/ai/AIError.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace kv::network {

Error replyError(const QNetworkReply* reply)
{
    return NetworkError::fromReplyError(reply->error());
}

Error unusableAddress()
{
    // ProtocolUnknownError lets an unusable address be worded by the same table as any other reply
    // error.
    return NetworkError::fromReplyError(QNetworkReply::ProtocolUnknownError);
}

bool gotHttpReply(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

bool transportFailed(const QNetworkReply* reply)
{
    if (!gotHttpReply(reply))
        return true;
    // With a status present, only a network-layer code or ProtocolFailure still counts; an HTTP
    // error code such as ContentNotFoundError does not.
    const QNetworkReply::NetworkError error = reply->error();
    // Codes below 200 are the network and proxy layers; the 2xx-4xx ranges mirror HTTP statuses.
    return (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

int httpStatus(const QNetworkReply* reply)
{
    // An absent attribute is an invalid QVariant, whose toInt() is 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

const BoundedReply* boundedGet(QNetworkAccessManager* manager, const QUrl& url, const Limits& limits)
{
    QNetworkRequest request(url);
    applyTo(request, limits);
    // The limits go onto the request before get(), and the reader watches the reply from the
    // moment it exists.
    return BoundedReply::watch(manager->get(request), limits);
}

std::optional<Error> fetchFailure(const BoundedReply& bounds)
{
    if (auto refused = bounds.failure())
        return refused;
    if (transportFailed(bounds.reply()))
        return replyError(bounds.reply());
    return std::nullopt;
}

QNetworkAccessManager* LazyManager::get()
{
    // The manager is a child of m_owner, which deletes it; LazyManager never does. The timeout is
    // set once, when it is made.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(m_owner);
        m_manager->setTransferTimeout(m_timeoutMs);
    }
    return m_manager;
}

} // namespace kv::network

#pragma once

#include "core/ai/BoundedReply.h"
#include "core/model/Result.h"

#include <QNetworkReply>
#include <QString>

class QNetworkAccessManager;
class QUrl;

namespace kv::network {

// A transport failure as an error value, worded by the one table the AI requests use too
// (NetworkError::fromReplyError): no address, no key.
Error replyError(const QNetworkReply* reply);
// An outside service whose address (from its QUORB_URL_* variable) does not form a request.
Error unusableAddress();

// True when the reply carries an HTTP status: the server answered, whatever the status says.
bool gotHttpReply(const QNetworkReply* reply);

// True when the transfer itself failed: no HTTP reply at all, or the connection broke or timed out
// after the headers (a body cut short). An HTTP error status alone is not a transport failure.
bool transportFailed(const QNetworkReply* reply);

// The reply's HTTP status, or 0 when there was none.
int httpStatus(const QNetworkReply* reply);

// Starts a GET of `url` within `limits`; the reply is the returned reader's reply(), which the caller
// connects to after the reader.
const BoundedReply* boundedGet(QNetworkAccessManager* manager, const QUrl& url, const Limits& limits);

// Why a finished bounded GET has no answer to read: its limits first, then the transfer. None once the
// server answered, whatever its status.
std::optional<Error> fetchFailure(const BoundedReply& bounds);

// A service's own network manager, made on first use (most runs never fetch): a child of `owner`
// whose transfers end after `timeoutMs` without a byte.
class LazyManager
{
public:
    LazyManager(QObject* owner, int timeoutMs)
        : m_owner(owner)
        , m_timeoutMs(timeoutMs)
    {
    }
    QNetworkAccessManager* get();

private:
    QObject* m_owner;
    int m_timeoutMs;
    QNetworkAccessManager* m_manager = nullptr;
};

} // namespace kv::network

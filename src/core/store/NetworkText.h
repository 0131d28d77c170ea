#pragma once

#include <QNetworkReply>
#include <QString>

namespace kv::network {

// The description of a transport failure, without the address (error texts never show a URL).
QString describeError(QNetworkReply::NetworkError error);

// True when the reply carries an HTTP status: the server answered, whatever the status says.
bool gotHttpReply(const QNetworkReply* reply);

// True when the transfer itself failed: no HTTP reply at all, or the connection broke or timed out
// after the headers (a body cut short). An HTTP error status alone is not a transport failure.
bool transportFailed(const QNetworkReply* reply);

// The reply's HTTP status, or 0 when there was none.
int httpStatus(const QNetworkReply* reply);

} // namespace kv::network

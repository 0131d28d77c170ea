/*
 * Sends one request on a QNetworkAccessManager made for it and parented to the context, then turns
 * the finished reply into a Result. BoundedReply watches the reply against the limits. Its failure
 * wins over any status; a received status gives a Reply with the bounded body; otherwise the Qt
 * network error is reported. The reply and the manager are deleted after delivery.
 */
#include "HttpExchange.h"

#include "core/ai/AIError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace kv::contacts::http {

void send(QNetworkRequest request, const QByteArray& method, const QByteArray& body, const network::Limits& limits,
          QObject* context, std::function<void(Result<Reply>)> done)
{
    // The manager lives as long as the request and goes with the context.
    auto* nam = new QNetworkAccessManager(context);
    // Set before network::applyTo, so anything the limits set on the request is applied after this
    // 60-second transfer timeout.
    request.setTransferTimeout(60000);
    network::applyTo(request, limits);
    QNetworkReply* reply = method == "GET" ? nam->get(request) : nam->sendCustomRequest(request, method, body);
    network::BoundedReply* bounds = network::BoundedReply::watch(reply, limits);
    // The manager is the receiver: when the context deletes it, this connection goes with it.
    QObject::connect(reply, &QNetworkReply::finished, nam,
                     [nam, reply, bounds, guard = QPointer<QObject>(context), done = std::move(done)] {
                         if (!guard)
                             return; // torn down with its context: nothing is delivered
                         const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
                         const QNetworkReply::NetworkError error = reply->error();
                         // Starts as an empty Reply with status 0. It stays that way when no bound
                         // failed, no status came and Qt reports no error.
                         Result<Reply> result = Reply{};
                         if (const auto refused = bounds->failure())
                             result = *refused;
                         else if (status != 0)
                             result = Reply{status, bounds->body()};
                         else if (error != QNetworkReply::NoError)
                             result = NetworkError::fromReplyError(error);
                         // Deleted later rather than now, since this runs inside the reply's own
                         // finished signal.
                         reply->deleteLater();
                         nam->deleteLater();
                         done(result);
                     });
}

} // namespace kv::contacts::http

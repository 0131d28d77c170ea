#pragma once

#include "core/ai/BoundedReply.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>

#include <functional>

// One request to a Google service on its own QNetworkAccessManager. Internal to kvcore_contacts.
namespace kv::contacts::http {

struct Reply
{
    int status = 0; // 0: the answer was not an HTTP response
    QByteArray body;
};

// `body` empty with method GET. `done` runs once on the context's thread, from the event loop; never
// when the context is destroyed first (the request is aborted then). A transfer that fails before
// any HTTP status arrives ends with a NetworkError; one stopped by `limits` (too large, too slow, a
// redirect not followed) with that error, whatever status came before.
void send(QNetworkRequest request, const QByteArray& method, const QByteArray& body, const network::Limits& limits,
          QObject* context, std::function<void(Result<Reply>)> done);

} // namespace kv::contacts::http

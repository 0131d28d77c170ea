#pragma once

#include "core/model/Result.h"

#include <QString>

namespace kv {

// The AI calls' own failures, carried as kv::Error with domain "AIError" so callers show
// `message` and tests tell the kinds apart by `code`.
namespace AIError {

inline const QString domain = QStringLiteral("AIError");

enum Code : int
{
    Http = 1,      // the service answered with a status other than 200
    NoKey = 2,     // the chosen provider's key is empty; nothing was sent
    Malformed = 3, // the answer is not in the expected shape
};

Error http(int status, const QString& message);
Error noKey();
Error malformed();

bool is(const Error& error, Code code);

} // namespace AIError

// Transport failures (no connection, time-out, connection lost). The message describes the
// failure only: it never holds the address, its query or a key.
namespace NetworkError {

inline const QString domain = QStringLiteral("NetworkError");

// `code` is a QNetworkReply::NetworkError value.
Error fromReplyError(int code);

} // namespace NetworkError

} // namespace kv

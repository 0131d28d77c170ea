// One table words every transport failure, for the AI requests and the store's fetches alike.
#include "core/ai/AIError.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace kv;

TEST(NetworkErrorText, EachFailureHasOneWording)
{
    const struct
    {
        QNetworkReply::NetworkError error;
        const char* text;
    } cases[] = {
        {QNetworkReply::ConnectionRefusedError, "Could not connect to the server."},
        {QNetworkReply::HostNotFoundError, "A server with the specified hostname could not be found."},
        {QNetworkReply::TimeoutError, "The request timed out."},
        {QNetworkReply::OperationCanceledError, "The request timed out."},
        {QNetworkReply::RemoteHostClosedError, "The network connection was lost."},
        {QNetworkReply::TemporaryNetworkFailureError, "The Internet connection appears to be offline."},
        {QNetworkReply::NetworkSessionFailedError, "The Internet connection appears to be offline."},
        {QNetworkReply::SslHandshakeFailedError,
         "An SSL error has occurred and a secure connection to the server cannot be made."},
        {QNetworkReply::ProtocolUnknownError, "unsupported URL"},
    };
    for (const auto& c : cases) {
        const Error e = NetworkError::fromReplyError(c.error);
        EXPECT_EQ(e.message, QString::fromUtf8(c.text)) << int(c.error);
        EXPECT_EQ(e.domain, NetworkError::domain);
        EXPECT_EQ(e.code, int(c.error));
    }
}

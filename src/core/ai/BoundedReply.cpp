#include "BoundedReply.h"

#include "core/ai/AIError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kv::network {

Error tooLarge(qint64 maxBytes)
{
    const qint64 megabytes = std::max<qint64>(1, maxBytes / limits::MiB);
    return Error{limitDomain, 1,
                 QStringLiteral("The answer was larger than %1 MB, so it was not used.").arg(megabytes)};
}

void applyTo(QNetworkRequest& request, const Limits& limits)
{
    // The cap counts the body as it comes out unpacked, so it is what holds a compressed answer
    // back: Qt's own guard against archive bombs stops the reply with an error that reads like a
    // damaged answer, and the user would be told the wrong thing.
    if (limits.maxBytes > 0)
        request.setDecompressedSafetyCheckThreshold(-1);
    switch (limits.redirects) {
    case Redirects::Follow:
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        break;
    case Redirects::SameOrigin:
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        break;
    case Redirects::Never:
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        break;
    }
}

BoundedReply* BoundedReply::watch(QNetworkReply* reply, const Limits& limits, Sink sink)
{
    return new BoundedReply(reply, limits, std::move(sink));
}

QNetworkReply* BoundedReply::reply() const
{
    return m_reply.data();
}

BoundedReply::BoundedReply(QNetworkReply* reply, const Limits& limits, Sink sink)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_sink(std::move(sink))
{
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { checkAnnouncedLength(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_deadline.stop();
        readAvailable();
    });
    if (m_limits.deadlineMs > 0) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this,
                [this] { stop(NetworkError::fromReplyError(QNetworkReply::TimeoutError)); });
        m_deadline.start(m_limits.deadlineMs);
    }
    // A reply that has already ended (an address Qt refuses at once) still gets its bytes read.
    if (reply->isFinished())
        readAvailable();
}

std::optional<Error> BoundedReply::failure() const
{
    if (m_stopped)
        return m_stopped;
    if (!m_reply)
        return std::nullopt;
    if (m_reply->error() == QNetworkReply::InsecureRedirectError ||
        m_reply->error() == QNetworkReply::TooManyRedirectsError)
        return NetworkError::fromReplyError(m_reply->error());
    // With redirects off the redirect itself arrives as the answer; its body is the other server's
    // business, not an answer to this request.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_limits.redirects == Redirects::Never && status >= 300 && status < 400 &&
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return NetworkError::fromReplyError(QNetworkReply::InsecureRedirectError);
    if (endedShort())
        return NetworkError::fromReplyError(QNetworkReply::RemoteHostClosedError);
    return std::nullopt;
}

bool BoundedReply::endedShort() const
{
    // A server that closes before the length it announced has sent half an answer; Qt does not
    // always report that as an error, depending on when the close reaches it.
    if (!m_reply->isFinished() || m_reply->error() != QNetworkReply::NoError ||
        m_reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // The length counts the bytes as sent; Qt hands over the body unpacked when it was compressed.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!announced.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return false;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204 || status == 304)
        return false;
    return m_received < announced.toLongLong();
}

void BoundedReply::checkAnnouncedLength()
{
    if (m_stopped || !m_reply || m_limits.maxBytes <= 0)
        return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || announced.toLongLong() <= m_limits.maxBytes)
        return;
    // Aborting from inside the reply's own header handling leaves it half torn down, so the abort
    // waits for the event loop; nothing is read meanwhile.
    m_stopped = tooLarge(m_limits.maxBytes);
    m_deadline.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_reply && !m_reply->isFinished())
                m_reply->abort();
        },
        Qt::QueuedConnection);
}

void BoundedReply::readAvailable()
{
    if (m_stopped || !m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    m_received += chunk.size();
    if (m_limits.maxBytes > 0 && m_received > m_limits.maxBytes)
        return stop(tooLarge(m_limits.maxBytes));
    if (m_sink)
        m_sink(chunk);
    else
        m_body.append(chunk);
}

void BoundedReply::stop(Error error)
{
    if (m_stopped || !m_reply)
        return;
    m_stopped = std::move(error);
    m_deadline.stop();
    m_body.clear();
    m_body.squeeze();
    // Emits finished: the caller's handler runs now and finds failure() set.
    if (!m_reply->isFinished())
        m_reply->abort();
}

} // namespace kv::network

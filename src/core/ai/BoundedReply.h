#pragma once

#include "core/model/Result.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QNetworkReply;

// The limits every request to an outside service lives within: how much of an answer is read, where a
// redirect may lead and how long the whole exchange may take. Shared by the AI clients, the contacts
// clients and the store's fetches.
namespace kv::network {

enum class Redirects
{
    Follow,     // the platform's default: any address that is not less secure
    SameOrigin, // scheme, host and port unchanged: for requests that carry a key or a token
    Never,      // a redirect ends the request with an error: for services that never redirect
};

struct Limits
{
    qint64 maxBytes = 0; // of the body as read, after any decompression; 0: no cap
    Redirects redirects = Redirects::Follow;
    int deadlineMs = 0; // from the start to the last byte; 0: none beyond the transfer time-out
};

namespace limits {

inline constexpr qint64 MiB = qint64(1024) * 1024;

// Each outside request ends by its deadline, however the bytes trickle in: the transfer time-out
// alone restarts with every byte, so a server sending one a second would hold it open for ever.
inline constexpr Limits image{20 * MiB, Redirects::Follow, 120 * 1000};
inline constexpr Limits logo{2 * MiB, Redirects::Follow, 30 * 1000};
inline constexpr Limits quotes{1 * MiB, Redirects::Follow, 30 * 1000}; // exchange rates and coin prices
// The AI requests take their deadline from the call (a stream runs longer than a one-shot answer).
inline constexpr Limits aiReply{8 * MiB, Redirects::SameOrigin};
inline constexpr Limits googleToken{1 * MiB, Redirects::Never, 60 * 1000};
inline constexpr Limits peoplePage{16 * MiB, Redirects::Never, 120 * 1000};

} // namespace limits

inline const QString limitDomain = QStringLiteral("ReplyLimit");

// The answer passed its size cap; the message names the cap, never the address.
Error tooLarge(qint64 maxBytes);

// `limits` with its deadline shortened to `deadlineMs` when that is set and shorter (tests shorten
// every deadline). A request without a deadline keeps none.
constexpr Limits withDeadline(Limits limits, int deadlineMs)
{
    if (deadlineMs > 0 && limits.deadlineMs > deadlineMs)
        limits.deadlineMs = deadlineMs;
    return limits;
}

// Sets the request's redirect policy from `limits`.
void applyTo(QNetworkRequest& request, const Limits& limits);

// Reads a running reply within its limits. It takes every byte as it arrives, so the caller reads the
// body from here (body()) or gets each piece through a sink, never from the reply. Past the cap (an
// announced Content-Length counts) or past the deadline the reply is aborted and what was read is
// dropped. Made before the caller connects to the reply, so its reading comes first; it is a child of
// the reply and goes with it.
class BoundedReply : public QObject
{
public:
    using Sink = std::function<void(const QByteArray& chunk)>;

    static BoundedReply* watch(QNetworkReply* reply, const Limits& limits, Sink sink = {});

    // Why the request did not end in a usable answer of its own making: the cap, the deadline, a
    // redirect that was not followed or a body shorter than its announced length. Checked before the reply's own error
    // and status.
    std::optional<Error> failure() const;
    // Everything read so far (without a sink).
    const QByteArray& body() const { return m_body; }
    // The reply it reads: its parent, so there as long as it is.
    QNetworkReply* reply() const;

private:
    BoundedReply(QNetworkReply* reply, const Limits& limits, Sink sink);

    void checkAnnouncedLength();
    // The reply ended without an error but before the length its header announced.
    bool endedShort() const;
    void readAvailable();
    void stop(Error error);

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    Sink m_sink;
    QByteArray m_body;
    qint64 m_received = 0;
    QTimer m_deadline;
    std::optional<Error> m_stopped;
};

} // namespace kv::network

/*
 * Turns the server's arguments into ServerOptions, each flag read in turn so a later repeat
 * overrides an earlier one, and an explicit --token replaces the environment's.
 */
#include "CommandLine.h"

namespace kv::mcp {

namespace {

// A decimal unsigned 16-bit number; a leading + is accepted.
std::optional<quint16> parsePort(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(u'+')) {
        digits = digits.sliced(1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // Leading zeros are still a decimal number, however many there are.
    quint32 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + quint32(c.unicode() - u'0');
        // Checked after each digit, so the value stays at most 655359 and cannot overflow.
        if (value > 65535) {
            return std::nullopt;
        }
    }
    return quint16(value);
}

} // namespace

ServerOptions parseCommandLine(const QStringList& arguments, const std::optional<QString>& environmentToken)
{
    ServerOptions options;
    options.token = environmentToken;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == u"--http") {
            options.httpPort = kDefaultHttpPort;
            // A next argument that is not a port stays an argument of its own, so "--http
            // --read-only" serves on kDefaultHttpPort.
            if (i + 1 < arguments.size()) {
                if (const auto port = parsePort(arguments.at(i + 1))) {
                    options.httpPort = *port;
                    ++i;
                }
            }
        } else if (argument == u"--token") {
            // A trailing --token with no value keeps the environment's token.
            if (i + 1 < arguments.size()) {
                options.token = arguments.at(i + 1);
                ++i;
            }
        } else if (argument == u"--read-only") {
            options.readOnly = true;
        }
    }
    return options;
}

} // namespace kv::mcp

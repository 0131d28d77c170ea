#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::mcp {

struct ServerOptions
{
    bool readOnly = false;
    std::optional<quint16> httpPort; // absent: serve standard input
    std::optional<QString> token;    // bearer token of the HTTP transport
};

constexpr quint16 kDefaultHttpPort = 8765;

// Arguments after the program name, read left to right; unknown ones are ignored.
// `environmentToken` is QUORB_MCP_TOKEN when set (also when empty).
ServerOptions parseCommandLine(const QStringList& arguments, const std::optional<QString>& environmentToken);

} // namespace kv::mcp

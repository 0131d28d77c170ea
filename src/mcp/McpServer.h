#pragma once

#include "McpTools.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>

namespace kv::mcp {

struct ToolResult
{
    QString text;
    bool isError = false;
};

// The JSON-RPC dispatcher shared by both transports. Tool calls run one at a time, so
// concurrent HTTP requests never interleave their load, change and save of the data file.
class McpServer
{
public:
    McpServer(const McpTools& tools, bool readOnly);

    // The reply to one request, or nothing (no id, or no method).
    std::optional<QJsonObject> handle(const QJsonObject& request);
    ToolResult callTool(const QString& name, const QJsonObject& args);

    // The seven tool descriptors, in catalogue order, and the names of those that write; both
    // read from one table, so a tool is named once.
    static QJsonArray toolCatalogue();
    static const QSet<QString>& writeTools();

private:
    QJsonArray listedTools() const;

    const McpTools& m_tools;
    bool m_readOnly;
    std::mutex m_toolMutex;
};

} // namespace kv::mcp

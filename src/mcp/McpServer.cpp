#include "McpServer.h"

#include <QJsonValue>

namespace kv::mcp {

namespace {

QJsonObject argument(const QString& type, const QString& description = {}, const QStringList& values = {})
{
    QJsonObject property{{QStringLiteral("type"), type}};
    if (!description.isEmpty()) {
        property.insert(QStringLiteral("description"), description);
    }
    if (!values.isEmpty()) {
        property.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    }
    return property;
}

QJsonObject descriptor(const QString& name, const QString& description, const QJsonObject& properties,
                       const QStringList& required = {})
{
    QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("additionalProperties"), false},
    };
    if (!required.isEmpty()) {
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    }
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("inputSchema"), schema},
    };
}

QJsonObject replyFor(const QJsonValue& id, const QJsonObject& result)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("result"), result}};
}

} // namespace

McpServer::McpServer(const McpTools& tools, bool readOnly)
    : m_tools(tools)
    , m_readOnly(readOnly)
{
}

const QSet<QString>& McpServer::writeTools()
{
    static const QSet<QString> names{QStringLiteral("add_transaction"), QStringLiteral("add_to_goal")};
    return names;
}

QJsonArray McpServer::toolCatalogue()
{
    const QString number = QStringLiteral("number");
    const QString string = QStringLiteral("string");
    QJsonArray tools;
    tools.append(descriptor(QStringLiteral("get_overview"),
                            QStringLiteral("Net worth, account balances, and this month's income/spending/net."), {}));
    tools.append(descriptor(
        QStringLiteral("list_transactions"), QStringLiteral("Recent transactions, newest first. Optional filters."),
        QJsonObject{
            {QStringLiteral("limit"), argument(number, QStringLiteral("max rows (default 20)"))},
            {QStringLiteral("type"), argument(string, {},
                                              {QStringLiteral("All"), QStringLiteral("Expense"),
                                               QStringLiteral("Income"), QStringLiteral("Transfer")})},
            {QStringLiteral("search"), argument(string, QStringLiteral("match payee or category"))},
            {QStringLiteral("days"), argument(number, QStringLiteral("only the last N days"))},
        }));
    tools.append(descriptor(QStringLiteral("spending_by_category"),
                            QStringLiteral("Total expense per category over the last N days (default 30)."),
                            QJsonObject{{QStringLiteral("days"), argument(number)}}));
    tools.append(descriptor(QStringLiteral("list_budgets"),
                            QStringLiteral("This month's budgets with amount spent and remaining."), {}));
    tools.append(descriptor(QStringLiteral("list_goals"), QStringLiteral("Savings goals with progress."), {}));
    tools.append(descriptor(
        QStringLiteral("add_transaction"), QStringLiteral("Log a new transaction into Quorb."),
        QJsonObject{
            {QStringLiteral("amount"), argument(number, QStringLiteral("positive amount"))},
            {QStringLiteral("payee"), argument(string, QStringLiteral("merchant (expense) or source (income)"))},
            {QStringLiteral("category"), argument(string)},
            {QStringLiteral("type"), argument(string, {}, {QStringLiteral("Expense"), QStringLiteral("Income")})},
            {QStringLiteral("currency"), argument(string, QStringLiteral("ISO code; defaults to base currency"))},
            {QStringLiteral("date"), argument(string, QStringLiteral("yyyy-MM-dd; defaults to today"))},
            {QStringLiteral("note"), argument(string)},
            {QStringLiteral("account"), argument(string, QStringLiteral("wallet name to attach to (optional)"))},
        },
        {QStringLiteral("amount")}));
    tools.append(descriptor(
        QStringLiteral("add_to_goal"), QStringLiteral("Add money to a savings goal by name."),
        QJsonObject{{QStringLiteral("goal"), argument(string)}, {QStringLiteral("amount"), argument(number)}},
        {QStringLiteral("goal"), QStringLiteral("amount")}));
    return tools;
}

QJsonArray McpServer::listedTools() const
{
    QJsonArray all = toolCatalogue();
    if (!m_readOnly) {
        return all;
    }
    QJsonArray listed;
    for (const QJsonValue tool : all) {
        if (!writeTools().contains(tool.toObject().value(u"name").toString())) {
            listed.append(tool);
        }
    }
    return listed;
}

std::optional<QJsonObject> McpServer::handle(const QJsonObject& request)
{
    const QJsonValue methodValue = request.value(u"method");
    if (!methodValue.isString()) {
        return std::nullopt;
    }
    const QString method = methodValue.toString();
    // Whether an id is present decides whether a reply goes out; null is a valid id.
    const bool hasId = request.contains(u"id");
    const QJsonValue id = request.value(u"id");
    const QJsonValue paramsValue = request.value(u"params");
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();

    QJsonObject result;
    if (method == u"initialize") {
        const QJsonValue version = params.value(u"protocolVersion");
        result = QJsonObject{
            {QStringLiteral("protocolVersion"), version.isString() ? version.toString() : QStringLiteral("2024-11-05")},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
            {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("quorb")},
                                                       {QStringLiteral("version"), QStringLiteral("1.0.0")}}},
        };
    } else if (method == u"ping") {
        result = QJsonObject();
    } else if (method == u"tools/list") {
        result = QJsonObject{{QStringLiteral("tools"), listedTools()}};
    } else if (method == u"tools/call") {
        const QJsonValue name = params.value(u"name");
        const QJsonValue args = params.value(u"arguments");
        // A tool call without an id still runs.
        const ToolResult tool =
            callTool(name.isString() ? name.toString() : QString(), args.isObject() ? args.toObject() : QJsonObject());
        result = QJsonObject{
            {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                               {QStringLiteral("text"), tool.text}}}},
            {QStringLiteral("isError"), tool.isError},
        };
    } else {
        if (!hasId) {
            return std::nullopt;
        }
        return QJsonObject{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("code"), -32601},
                         {QStringLiteral("message"), QStringLiteral("Method not found: ") + method}}},
        };
    }
    if (!hasId) {
        return std::nullopt;
    }
    return replyFor(id, result);
}

ToolResult McpServer::callTool(const QString& name, const QJsonObject& args)
{
    if (m_readOnly && writeTools().contains(name)) {
        return {QStringLiteral("This Quorb connector is read-only; ") + name + QStringLiteral(" is disabled."), true};
    }
    const std::lock_guard<std::mutex> oneAtATime(m_toolMutex);
    const std::optional<Result<QString>> outcome = runTool(name, args);
    if (!outcome) {
        return {QStringLiteral("Unknown tool: ") + name, true};
    }
    if (!outcome->ok()) {
        return {QStringLiteral("Error: ") + outcome->error(), true};
    }
    return {outcome->value(), false};
}

std::optional<Result<QString>> McpServer::runTool(const QString& name, const QJsonObject& args) const
{
    if (name == u"get_overview") {
        return m_tools.overview();
    }
    if (name == u"list_transactions") {
        return m_tools.listTransactions(args);
    }
    if (name == u"spending_by_category") {
        return m_tools.spendingByCategory(args);
    }
    if (name == u"list_budgets") {
        return m_tools.listBudgets();
    }
    if (name == u"list_goals") {
        return m_tools.listGoals();
    }
    if (name == u"add_transaction") {
        return m_tools.addTransaction(args);
    }
    if (name == u"add_to_goal") {
        return m_tools.addToGoal(args);
    }
    return std::nullopt;
}

} // namespace kv::mcp

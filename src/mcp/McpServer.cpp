/*
 * Answers JSON-RPC requests for the tool protocol. handle() dispatches on the method; tools/call
 * goes through callTool(), which looks the tool up in one static table, refuses writing tools in
 * read-only mode and runs the rest under a mutex. The same table feeds the full catalogue, the
 * list shown to clients and the set of writing tool names. Tool failures, whether returned or
 * thrown, come back as text with an error flag. Only an unknown method gets a JSON-RPC error
 * object.
 */
#include "McpServer.h"

#include <QJsonValue>
#include <QList>

#include <exception>
#include <functional>
#include <new>

namespace kv::mcp {

namespace {

// Builds one JSON Schema property. The description and enum keys are left out when empty, so
// argument(number) gives just {"type":"number"}.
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

// One tool: everything the catalogue lists, whether read-only mode hides it, and what runs it.
struct Tool
{
    QString name;
    QString description;
    QJsonObject properties;
    // Argument names the schema marks as required; when empty, the key is left out of the schema.
    QStringList required;
    // True for tools that change the data file; read-only mode hides them from tools/list and
    // callTool refuses them.
    bool writes = false;
    // Receives the arguments object; handle() has already replaced a non-object value with an
    // empty object.
    std::function<Result<QString>(const McpTools& tools, const QJsonObject& args)> run;
};

// Builds the descriptor a tools/list reply carries: name, description and an object schema that
// rejects any key not in `properties`.
QJsonObject descriptor(const Tool& tool)
{
    QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), tool.properties},
        {QStringLiteral("additionalProperties"), false},
    };
    if (!tool.required.isEmpty()) {
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(tool.required));
    }
    return QJsonObject{
        {QStringLiteral("name"), tool.name},
        {QStringLiteral("description"), tool.description},
        {QStringLiteral("inputSchema"), schema},
    };
}

// The seven tools, in catalogue order.
const QList<Tool>& toolTable()
{
    // Built once, on first use, by this immediately called lambda; function-local static
    // initialisation is thread-safe, so concurrent first requests share one table.
    static const QList<Tool> table = [] {
        // Type names shared by the argument schemas below.
        const QString number = QStringLiteral("number");
        const QString string = QStringLiteral("string");
        return QList<Tool>{
            {QStringLiteral("get_overview"),
             QStringLiteral("Net worth, account balances, and this month's income/spending/net."),
             {},
             {},
             false,
             [](const McpTools& tools, const QJsonObject&) { return tools.overview(); }},
            {QStringLiteral("list_transactions"),
             QStringLiteral("Recent transactions, newest first. Optional filters."),
             QJsonObject{
                 {QStringLiteral("limit"), argument(number, QStringLiteral("max rows (default 20)"))},
                 {QStringLiteral("type"), argument(string, {},
                                                   {QStringLiteral("All"), QStringLiteral("Expense"),
                                                    QStringLiteral("Income"), QStringLiteral("Transfer")})},
                 {QStringLiteral("search"), argument(string, QStringLiteral("match payee or category"))},
                 {QStringLiteral("days"), argument(number, QStringLiteral("only the last N days"))},
             },
             {},
             false,
             [](const McpTools& tools, const QJsonObject& args) { return tools.listTransactions(args); }},
            {QStringLiteral("spending_by_category"),
             QStringLiteral("Total expense per category over the last N days (default 30)."),
             QJsonObject{{QStringLiteral("days"), argument(number)}},
             {},
             false,
             [](const McpTools& tools, const QJsonObject& args) { return tools.spendingByCategory(args); }},
            {QStringLiteral("list_budgets"),
             QStringLiteral("This month's budgets with amount spent and remaining."),
             {},
             {},
             false,
             [](const McpTools& tools, const QJsonObject&) { return tools.listBudgets(); }},
            {QStringLiteral("list_goals"),
             QStringLiteral("Savings goals with progress."),
             {},
             {},
             false,
             [](const McpTools& tools, const QJsonObject&) { return tools.listGoals(); }},
            {QStringLiteral("add_transaction"),
             QStringLiteral("Log a new transaction into Quorb."),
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
             {QStringLiteral("amount")},
             true,
             [](const McpTools& tools, const QJsonObject& args) { return tools.addTransaction(args); }},
            {QStringLiteral("add_to_goal"),
             QStringLiteral("Add money to a savings goal by name."),
             QJsonObject{{QStringLiteral("goal"), argument(string)}, {QStringLiteral("amount"), argument(number)}},
             {QStringLiteral("goal"), QStringLiteral("amount")},
             true,
             [](const McpTools& tools, const QJsonObject& args) { return tools.addToGoal(args); }},
        };
    }();
    // Returned by reference; findTool hands out pointers into this table, which stay valid for the
    // life of the program.
    return table;
}

// Linear search by exact, case-sensitive name. Returns nullptr when no entry matches, which
// callTool reports as an unknown tool.
const Tool* findTool(const QString& name)
{
    for (const Tool& tool : toolTable()) {
        if (tool.name == name) {
            return &tool;
        }
    }
    return nullptr;
}

// The JSON-RPC 2.0 success envelope; `id` is echoed unchanged, whether it is a string, a number or
// null.
QJsonObject replyFor(const QJsonValue& id, const QJsonObject& result)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("result"), result}};
}

} // namespace

// `tools` is held by reference, so it must outlive the server.
McpServer::McpServer(const McpTools& tools, bool readOnly)
    : m_tools(tools)
    , m_readOnly(readOnly)
{
}

const QSet<QString>& McpServer::writeTools()
{
    // Collected once from the table's `writes` flags, so it matches what callTool refuses in
    // read-only mode.
    static const QSet<QString> names = [] {
        QSet<QString> writing;
        for (const Tool& tool : toolTable()) {
            if (tool.writes) {
                writing.insert(tool.name);
            }
        }
        return writing;
    }();
    return names;
}

// Lists every tool whatever the mode, unlike listedTools(), which filters by this server's mode.
QJsonArray McpServer::toolCatalogue()
{
    QJsonArray tools;
    for (const Tool& tool : toolTable()) {
        tools.append(descriptor(tool));
    }
    return tools;
}

QJsonArray McpServer::listedTools() const
{
    QJsonArray listed;
    for (const Tool& tool : toolTable()) {
        // In read-only mode the writing tools are left out, so a client sees only the tools it may
        // call.
        if (!m_readOnly || !tool.writes) {
            listed.append(descriptor(tool));
        }
    }
    return listed;
}

std::optional<QJsonObject> McpServer::handle(const QJsonObject& request)
{
    const QJsonValue methodValue = request.value(u"method");
    // A request without a string method gets no reply at all, even when it carries an id.
    if (!methodValue.isString()) {
        return std::nullopt;
    }
    const QString method = methodValue.toString();
    // Whether an id is present decides whether a reply goes out; null is a valid id.
    const bool hasId = request.contains(u"id");
    const QJsonValue id = request.value(u"id");
    const QJsonValue paramsValue = request.value(u"params");
    // Missing or non-object params are treated as empty, so each branch below reads its fields
    // without further checks.
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();

    QJsonObject result;
    if (method == u"initialize") {
        // initialize echoes the client's protocolVersion when it sent a string; otherwise it
        // answers with the fixed default.
        const QJsonValue version = params.value(u"protocolVersion");
        result = QJsonObject{
            {QStringLiteral("protocolVersion"), version.isString() ? version.toString() : QStringLiteral("2024-11-05")},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
            {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("quorb")},
                                                       {QStringLiteral("version"), QStringLiteral("1.0.0")}}},
        };
    } else if (method == u"ping") {
        // ping answers with an empty result object.
        result = QJsonObject();
    } else if (method == u"tools/list") {
        result = QJsonObject{{QStringLiteral("tools"), listedTools()}};
    } else if (method == u"tools/call") {
        // A missing or non-string name becomes the empty name, which matches no entry, so the call
        // ends as an unknown-tool error.
        const QJsonValue name = params.value(u"name");
        const QJsonValue args = params.value(u"arguments");
        // A tool call without an id still runs.
        const ToolResult tool =
            callTool(name.isString() ? name.toString() : QString(), args.isObject() ? args.toObject() : QJsonObject());
        // A tool failure travels inside a normal result with isError set; the JSON-RPC request
        // itself still succeeds.
        result = QJsonObject{
            {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                               {QStringLiteral("text"), tool.text}}}},
            {QStringLiteral("isError"), tool.isError},
        };
    } else {
        // A notification naming an unknown method is dropped without a reply.
        if (!hasId) {
            return std::nullopt;
        }
        // -32601 is the JSON-RPC code for a method that does not exist.
        return QJsonObject{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"),
             QJsonObject{{QStringLiteral("code"), -32601},
                         {QStringLiteral("message"), QStringLiteral("Method not found: ") + method}}},
        };
    }
    // Notifications get no reply, though a tool call above has already run by this point.
    if (!hasId) {
        return std::nullopt;
    }
    return replyFor(id, result);
}

ToolResult McpServer::callTool(const QString& name, const QJsonObject& args)
{
    // Unknown names and read-only refusals are answered before the mutex is taken, so they never
    // wait behind a running tool.
    const Tool* tool = findTool(name);
    if (!tool) {
        return {QStringLiteral("Unknown tool: ") + name, true};
    }
    // The mode is checked again at call time, not only in the listing, so a client that names a
    // writing tool directly is still refused.
    if (m_readOnly && tool->writes) {
        return {QStringLiteral("This Quorb connector is read-only; ") + name + QStringLiteral(" is disabled."), true};
    }
    // Held until callTool returns, including through the catch branches, so a tool that throws
    // releases the lock.
    const std::lock_guard<std::mutex> oneAtATime(m_toolMutex);
    // A failure thrown inside a tool (an allocation for a data file far larger than memory) is
    // that call's error, never the end of the server: the lock is let go, no file was replaced
    // half-way (every write renames a finished file) and the next request is answered.
    try {
        const Result<QString> outcome = tool->run(m_tools, args);
        // A returned failure becomes "Error: " followed by its description, flagged as an error.
        if (!outcome.ok()) {
            return {QStringLiteral("Error: ") + outcome.error(), true};
        }
        return {outcome.value(), false};
    } catch (const std::bad_alloc&) {
        return {QStringLiteral("Error: There was not enough memory to run ") + name + u'.', true};
    } catch (const std::exception& thrown) {
        // what() is read as local 8-bit text and appended after the tool name.
        return {QStringLiteral("Error: ") + name + QStringLiteral(" failed unexpectedly: ") +
                    QString::fromLocal8Bit(thrown.what()),
                true};
    }
}

} // namespace kv::mcp

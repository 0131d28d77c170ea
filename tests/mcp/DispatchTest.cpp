/*
 * Tests the JSON-RPC dispatcher by feeding raw request text to McpServer::handle and comparing the
 * whole reply object. Each case uses a copy of the finance.json fixture at m_path. The Dispatch
 * fixture builds a new tool set and server for every request, so each call reads the data file as
 * it is on disk at that moment, and a write made by one call shows up in later reads of m_path.
 * handle gives the optional reply, which is empty when the server stays silent. result requires a
 * reply and takes its "result" member, and toolResult builds the expected shape of a tool answer.
 */
#include "McpServer.h"
#include "McpTestSupport.h"

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

class Dispatch : public DataFileFixture
{
protected:
    // The base set-up runs first, and then the finance.json fixture is selected; every case here
    // reads or writes that data through m_path.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        useFixture(QStringLiteral("finance.json"));
    }

    // Builds the tools and a server that honours readOnly afresh for each request, so nothing
    // carries over between calls except the data file itself.
    std::optional<QJsonObject> handle(const char* request, bool readOnly = false)
    {
        const McpTools toolSet = tools();
        McpServer server(toolSet, readOnly);
        return server.handle(json(request));
    }

    // EXPECT_TRUE does not stop the case, so a missing reply returns an empty object instead of
    // dereferencing the empty optional; the comparison after it then fails with the request text
    // attached.
    QJsonObject result(const char* request, bool readOnly = false)
    {
        const std::optional<QJsonObject> reply = handle(request, readOnly);
        EXPECT_TRUE(reply.has_value()) << request;
        return reply ? reply->value(u"result").toObject() : QJsonObject();
    }

    // A tool answer is a single text content item plus an isError flag, in that shape for success
    // and failure alike.
    static QJsonObject toolResult(const QString& text, bool isError)
    {
        return QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                           {"isError", isError}};
    }
};

} // namespace

// The request's protocolVersion comes back unchanged whenever it is a string, even free text; a
// number, missing params or params that are an array all give the same fixed fallback version. A
// request without "jsonrpc" still gets "2.0" in its reply.
TEST_F(Dispatch, Initialize)
{
    const struct
    {
        const char* request;
        const char* version;
    } cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})", "2025-06-18"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":"whatever it is"}})", "whatever it is"},
        {R"({"id":1,"method":"initialize","params":{"protocolVersion":5}})", "2024-11-05"},
        {R"({"id":1,"method":"initialize"})", "2024-11-05"},
        {R"({"id":1,"method":"initialize","params":[1]})", "2024-11-05"},
    };
    for (const auto& c : cases) {
        const std::optional<QJsonObject> reply = handle(c.request);
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(*reply,
                  QJsonObject(
                      {{"jsonrpc", "2.0"},
                       {"id", 1},
                       {"result", QJsonObject{{"protocolVersion", c.version},
                                              {"capabilities", QJsonObject{{"tools", QJsonObject()}}},
                                              {"serverInfo", QJsonObject{{"name", "quorb"}, {"version", "1.0.0"}}}}}}))
            << c.request;
    }
}

// An id of any JSON type is echoed unchanged, null and nested objects included. Whether the key is
// present, not its value, decides that a reply is sent, so "id":null is still answered; an unknown
// method with an id gets error -32601.
TEST_F(Dispatch, IdsAreEchoedAndDecideWhetherToReply)
{
    EXPECT_EQ(*handle(R"({"id":null,"method":"ping"})"), json(R"({"jsonrpc":"2.0","id":null,"result":{}})"));
    EXPECT_EQ(*handle(R"({"id":"abc","method":"ping"})"), json(R"({"jsonrpc":"2.0","id":"abc","result":{}})"));
    EXPECT_EQ(*handle(R"({"id":{"x":[1]},"method":"ping"})"), json(R"({"jsonrpc":"2.0","id":{"x":[1]},"result":{}})"));
    EXPECT_EQ(*handle(R"({"id":7,"method":"nope"})"),
              json(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":"Method not found: nope"}})"));
    // Each of these gets no reply: requests without an id (known, unknown or notification methods)
    // and requests whose method is missing or is not a string.
    for (const char* silent :
         {R"({"method":"ping"})", R"({"method":"nope"})", R"({"method":"notifications/initialized"})", R"({"id":1})",
          R"({"id":1,"method":5})", R"({"id":1,"method":null})"}) {
        EXPECT_FALSE(handle(silent).has_value()) << silent;
    }
    // A tool call without an id still runs, a write included.
    EXPECT_FALSE(
        handle(R"({"method":"tools/call","params":{"name":"add_to_goal","arguments":{"goal":"Trip","amount":1}}})"));
    // The fixture's Trip goal starts at 450 saved, so one silent add_to_goal of 1 leaves 451; a
    // notification is executed, only its reply is dropped.
    EXPECT_EQ(readObject(m_path).value(u"goals").toArray().at(0).toObject().value(u"saved").toDouble(), 451);
}

// The catalogue is compared as a whole, and QJsonArray equality depends on order, so the tool
// order and every schema field are fixed here.
TEST_F(Dispatch, ToolCatalogue)
{
    const QJsonObject expected = json(R"J({"tools":[
      {"name":"get_overview","description":"Net worth, account balances, and this month's income/spending/net.",
       "inputSchema":{"type":"object","properties":{},"additionalProperties":false}},
      {"name":"list_transactions","description":"Recent transactions, newest first. Optional filters.",
       "inputSchema":{"type":"object","additionalProperties":false,"properties":{
         "limit":{"type":"number","description":"max rows (default 20)"},
         "type":{"type":"string","enum":["All","Expense","Income","Transfer"]},
         "search":{"type":"string","description":"match payee or category"},
         "days":{"type":"number","description":"only the last N days"}}}},
      {"name":"spending_by_category","description":"Total expense per category over the last N days (default 30).",
       "inputSchema":{"type":"object","additionalProperties":false,"properties":{"days":{"type":"number"}}}},
      {"name":"list_budgets","description":"This month's budgets with amount spent and remaining.",
       "inputSchema":{"type":"object","properties":{},"additionalProperties":false}},
      {"name":"list_goals","description":"Savings goals with progress.",
       "inputSchema":{"type":"object","properties":{},"additionalProperties":false}},
      {"name":"add_transaction","description":"Log a new transaction into Quorb.",
       "inputSchema":{"type":"object","additionalProperties":false,"required":["amount"],"properties":{
         "amount":{"type":"number","description":"positive amount"},
         "payee":{"type":"string","description":"merchant (expense) or source (income)"},
         "category":{"type":"string"},
         "type":{"type":"string","enum":["Expense","Income"]},
         "currency":{"type":"string","description":"ISO code; defaults to base currency"},
         "date":{"type":"string","description":"yyyy-MM-dd; defaults to today"},
         "note":{"type":"string"},
         "account":{"type":"string","description":"wallet name to attach to (optional)"}}}},
      {"name":"add_to_goal","description":"Add money to a savings goal by name.",
       "inputSchema":{"type":"object","additionalProperties":false,"required":["goal","amount"],"properties":{
         "goal":{"type":"string"},"amount":{"type":"number"}}}}]})J");
    // An empty object here would mean the literal did not give a catalogue, and the equality below
    // would then prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(result(R"({"id":1,"method":"tools/list"})"), expected);

    // Read-only mode is expected to list the same tools minus the last two, add_transaction and
    // add_to_goal, so the write tools must stay at the end of the list; params that are not an
    // object are ignored.
    QJsonArray readOnlyTools = expected.value(u"tools").toArray();
    readOnlyTools.removeLast();
    readOnlyTools.removeLast();
    EXPECT_EQ(result(R"({"id":1,"method":"tools/list","params":"ignored"})", true),
              QJsonObject({{"tools", readOnlyTools}}));
}

// Arguments that are not an object act as none, and list_goals then answers exactly as calling the
// tool directly would. A limit of 1 shows only the newest of the fixture's 10 transactions. With
// params missing, the name is empty; tool names match case-sensitively. A refused argument comes
// back with isError false and text that starts with "Error:".
TEST_F(Dispatch, ToolCalls)
{
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call","params":{"name":"list_goals","arguments":[1]}})"),
              toolResult(answer(tools().listGoals()), false));
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call","params":{"name":"list_transactions","arguments":{"limit":1}}})"),
              toolResult(QStringLiteral("Showing 1 of 10:\n2025-04-02  \u2212USD 30.00  Future Shop [Food]"), false));
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call"})"), toolResult(QStringLiteral("Unknown tool: "), true));
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call","params":{"name":"Get_Overview"}})"),
              toolResult(QStringLiteral("Unknown tool: Get_Overview"), true));
    // A refused argument is an ordinary result.
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":-1}}})"),
              toolResult(QStringLiteral("Error: amount must be greater than zero."), false));
}

// The same arguments go to both write tools; add_transaction answers with the read-only refusal
// and not with a complaint about the unexpected "goal" argument, so the read-only check comes
// before any argument handling.
TEST_F(Dispatch, ReadOnlyRefusesWritesWithoutTouchingTheFile)
{
    const QByteArray before = readBytes(m_path);
    for (const char* name : {"add_to_goal", "add_transaction"}) {
        const QString request =
            QStringLiteral(
                R"({"id":1,"method":"tools/call","params":{"name":"%1","arguments":{"goal":"Trip","amount":5}}})")
                .arg(QString::fromLatin1(name));
        EXPECT_EQ(
            result(request.toUtf8().constData(), true),
            toolResult(
                QStringLiteral("This Quorb connector is read-only; %1 is disabled.").arg(QString::fromLatin1(name)),
                true));
    }
    // The file is compared byte for byte, so even rewriting the same content would fail this case.
    EXPECT_EQ(readBytes(m_path), before);
    // Read tools keep working in read-only mode and match the direct tool output.
    EXPECT_EQ(result(R"({"id":1,"method":"tools/call","params":{"name":"list_budgets"}})", true),
              toolResult(answer(tools().listBudgets()), false));
}

// A data file holding a top-level array cannot take a new transaction: the call reports isError
// true with "Error: " text, unlike the isError false of a refused amount, and leaves the two bytes
// untouched.
TEST_F(Dispatch, FailedWriteIsAnErrorResult)
{
    writeBytes(m_path, "[]");
    const QJsonObject reply =
        result(R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":5}}})");
    EXPECT_TRUE(reply.value(u"isError").toBool());
    EXPECT_TRUE(reply.value(u"content").toArray().at(0).toObject().value(u"text").toString().startsWith(u"Error: "));
    EXPECT_EQ(readBytes(m_path), QByteArray("[]"));
}

// A date at 23:30 on the last day of year 9999 at offset −05:00 is 04:30 the next day in UTC,
// which is past year 9999, so it is refused. A payee with an unpaired surrogate is refused too.
// Neither changes the file.
TEST_F(Dispatch, RefusedValuesAndDamagedFilesAreErrorResults)
{
    const QByteArray before = readBytes(m_path);
    EXPECT_EQ(
        result(
            R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":5,"date":"9999-12-31T23:30:00-05:00"}}})"),
        toolResult(
            QStringLiteral("Error: The date must fall within the years 1 to 9999 in UTC, so nothing was written."),
            true));
    EXPECT_EQ(
        result(
            R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":5,"payee":"\ud800x"}}})"),
        toolResult(QStringLiteral("Error: The payee is not valid Unicode text, so nothing was written."), true));
    EXPECT_EQ(readBytes(m_path), before);

    // The duplicate "transactions" key is found by every read tool. Byte 31 counts from 0: the
    // first key, its array and the comma take bytes 0 to 30, and the second key's opening quote is
    // byte 31.
    writeBytes(m_path, R"({"transactions":[{"amount":5}],"transactions":[]})");
    for (const char* name :
         {"get_overview", "list_transactions", "spending_by_category", "list_budgets", "list_goals"}) {
        const QString request =
            QStringLiteral(R"({"id":1,"method":"tools/call","params":{"name":"%1"}})").arg(QString::fromLatin1(name));
        EXPECT_EQ(result(request.toUtf8().constData()),
                  toolResult(QStringLiteral("Error: The data file could not be read as a Quorb data file: a key "
                                            "appears twice in one object at byte 31."),
                             true))
            << name;
    }
}

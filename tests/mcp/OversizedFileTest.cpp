// A data file far larger than any the application writes, and a tool whose work throws: each call
// ends with an error result that says why, the file stays as it was and the server goes on.
#include "DataFile.h"
#include "McpServer.h"
#include "McpTestSupport.h"

#include <new>
#include <sys/stat.h>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

const QString kTooLarge = QStringLiteral("The data file is 3.0 GB, larger than the 256 MB Quorb reads.");

struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class OversizedFile : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Sparse: three gigabytes that take no disk and, refused from their size, no time.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }

    QJsonObject call(const char* name, const char* arguments)
    {
        const McpTools toolSet = tools();
        McpServer server(toolSet, false);
        const std::optional<QJsonObject> reply =
            server.handle(json(QByteArray(R"({"id":1,"method":"tools/call","params":{"name":")") + name +
                               R"(","arguments":)" + arguments + "}}"));
        EXPECT_TRUE(reply.has_value());
        return reply ? reply->value(u"result").toObject() : QJsonObject();
    }

    static QString textOf(const QJsonObject& result)
    {
        return result.value(u"content").toArray().at(0).toObject().value(u"text").toString();
    }
};

} // namespace

TEST_F(OversizedFile, EveryToolSaysTheSizeAndLeavesTheFile)
{
    const struct stat before = statOf(m_path);
    const struct
    {
        const char* tool;
        const char* arguments;
        QString text;
    } cases[] = {
        {"get_overview", "{}", QStringLiteral("Error: ") + kTooLarge},
        {"list_transactions", "{}", QStringLiteral("Error: ") + kTooLarge},
        {"spending_by_category", "{}", QStringLiteral("Error: ") + kTooLarge},
        {"list_budgets", "{}", QStringLiteral("Error: ") + kTooLarge},
        {"list_goals", "{}", QStringLiteral("Error: ") + kTooLarge},
        {"add_transaction", R"({"amount":5,"payee":"Cafe"})",
         QStringLiteral("Error: ") + kTooLarge + QStringLiteral(" It was left untouched.")},
        {"add_to_goal", R"({"goal":"Trip","amount":5})",
         QStringLiteral("Error: ") + kTooLarge + QStringLiteral(" It was left untouched.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const QJsonObject result = call(c.tool, c.arguments);
        EXPECT_TRUE(result.value(u"isError").toBool());
        EXPECT_EQ(textOf(result), c.text);
        EXPECT_TRUE(sameFile(before, statOf(m_path)));
    }
}

// What a client saw: the server ended with std::bad_alloc on add_transaction and never answered.
TEST_F(OversizedFile, TheProgramAnswersAndGoesOn)
{
    const struct stat before = statOf(m_path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORB_DATA_FILE"), m_path);
    const ProgramRun run = runProgram(
        {},
        R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":2,"payee":"P"}}})"
        "\n"
        R"({"id":2,"method":"ping"})"
        "\n",
        env);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run.out.constData();
    const QJsonObject result = QJsonDocument::fromJson(lines.at(0)).object().value(u"result").toObject();
    EXPECT_TRUE(result.value(u"isError").toBool());
    EXPECT_EQ(textOf(result), QStringLiteral("Error: ") + kTooLarge + QStringLiteral(" It was left untouched."));
    EXPECT_EQ(lines.at(1), QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{}})"));
    EXPECT_TRUE(sameFile(before, statOf(m_path)));
}

// An allocation that fails inside a tool, wherever it is (here where the data file is looked up):
// that call's error result, and the next call is served.
TEST(ThrowingTool, IsAnErrorResultAndTheServerGoesOn)
{
    const McpTools toolSet([]() -> QString { throw std::bad_alloc(); }, pinnedTime());
    McpServer server(toolSet, false);
    for (const char* tool : {"add_transaction", "get_overview"}) {
        SCOPED_TRACE(tool);
        const ToolResult result = server.callTool(QString::fromLatin1(tool), json(R"({"amount":3})"));
        EXPECT_TRUE(result.isError);
        EXPECT_EQ(result.text, QStringLiteral("Error: There was not enough memory to run %1.").arg(tool));
    }
    EXPECT_EQ(server.handle(json(R"({"id":9,"method":"ping"})")),
              QJsonObject({{"jsonrpc", "2.0"}, {"id", 9}, {"result", QJsonObject()}}));
}

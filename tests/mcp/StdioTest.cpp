#include "DataFile.h"
#include "McpServer.h"
#include "McpTestSupport.h"
#include "StdioTransport.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

class Stdio : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        useFixture(QStringLiteral("finance.json"));
    }

    // Feeds `input` through runStdio and returns what it wrote.
    QByteArray serve(const QByteArray& input, qsizetype maxLine = kMaxStdioLine, bool readOnly = false)
    {
        const QString in = m_dir.filePath(QStringLiteral("in.txt"));
        const QString out = m_dir.filePath(QStringLiteral("out.txt"));
        writeBytes(in, input);
        const int inFd = ::open(QFile::encodeName(in).constData(), O_RDONLY);
        const int outFd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const McpTools toolSet = tools();
        McpServer server(toolSet, readOnly);
        runStdio(server, inFd, outFd, maxLine);
        ::close(inFd);
        ::close(outFd);
        return readBytes(out);
    }
};

} // namespace

TEST_F(Stdio, AnswersEachRequestOnItsOwnLineAndDropsTheRest)
{
    const QByteArray input = QByteArrayLiteral("\n"
                                               "not json\n"
                                               "[{\"id\":1,\"method\":\"ping\"}]\n"
                                               "{\"id\":2,\"method\":\"ping\"} {\"id\":3,\"method\":\"ping\"}\n"
                                               "\"just a string\"\n"
                                               "{\"id\":4,\"method\":\"ping\"}\r\n"
                                               "{\"method\":\"notifications/initialized\"}\n"
                                               "{\"id\":5,\"method\":\"nope\"}\n"
                                               "   \n"
                                               "{\"id\":6,\"method\":\"ping\"}");
    EXPECT_EQ(serve(input),
              QByteArrayLiteral("{\"id\":4,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
                                "{\"error\":{\"code\":-32601,\"message\":\"Method not found: nope\"},\"id\":5,"
                                "\"jsonrpc\":\"2.0\"}\n"
                                "{\"id\":6,\"jsonrpc\":\"2.0\",\"result\":{}}\n"));
}

TEST_F(Stdio, OverlongLinesAreDroppedWithBoundedMemory)
{
    // A 20 MB request (valid JSON) is over the cap and dropped like any unreadable line; the
    // requests around it are answered.
    QByteArray huge = QByteArrayLiteral("{\"id\":1,\"method\":\"ping\",\"pad\":\"");
    huge.append(QByteArray(qsizetype{20} * 1024 * 1024, 'x'));
    huge.append("\"}");
    const QByteArray input = "{\"id\":0,\"method\":\"ping\"}\n" + huge + "\n{\"id\":2,\"method\":\"ping\"}\n" + huge;
    EXPECT_EQ(serve(input), QByteArrayLiteral("{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
                                              "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n"));

    // Lines longer than one read chunk but under the cap are whole.
    QByteArray wide = QByteArrayLiteral("{\"id\":3,\"method\":\"ping\",\"pad\":\"");
    wide.append(QByteArray(qsizetype{300} * 1024, 'y'));
    wide.append("\"}\n");
    EXPECT_EQ(serve(wide + wide, qsizetype{400} * 1024),
              QByteArrayLiteral("{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
                                "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n"));
    EXPECT_EQ(serve(wide, qsizetype{200} * 1024), QByteArray());
}

// What the server said it waits for, for the client and the reader of this test to go on from.
class ServerWaits
{
public:
    ServerWaits(int input, int output)
        : m_input(input)
        , m_output(output)
    {
        setReadyWaitProbeForTesting([this](int fd, short events) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (fd == m_input && (events & POLLIN) != 0) {
                ++m_forInput;
            }
            if (fd == m_output && (events & POLLOUT) != 0) {
                ++m_forOutput;
            }
            m_changed.notify_all();
        });
    }
    ~ServerWaits() { setReadyWaitProbeForTesting({}); }
    ServerWaits(const ServerWaits&) = delete;
    ServerWaits& operator=(const ServerWaits&) = delete;

    // Until the server has found no input and waits for more; the limit only ends a broken build.
    bool untilWaitingForInput()
    {
        return until([this] { return m_forInput > 0; });
    }
    // Until the server has found the output full and waits for the client to read.
    bool untilWaitingForOutput()
    {
        return until([this] { return m_forOutput > 0; });
    }

private:
    bool until(const std::function<bool()>& seen)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(2), seen);
    }

    const int m_input;
    const int m_output;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_forInput = 0;
    int m_forOutput = 0;
};

TEST_F(Stdio, NonBlockingPipesWaitForTheClientInsteadOfEnding)
{
    // A client may hand over descriptors in non-blocking mode; a moment without input is not
    // the end of it, and a full output pipe is not a vanished client.
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    for (const int fd : {in[0], out[1]}) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    QByteArray request;
    for (int id = 1; id <= 3; ++id) {
        request += R"({"jsonrpc":"2.0","id":)" + QByteArray::number(id) + R"(,"method":"ping","pad":")" +
                   QByteArray(10, 'x') + "\"}\n";
    }
    // Replies larger than a pipe holds, read only once the server waits for them to be read.
    const QByteArray big = R"({"id":4,"method":"tools/list"})"
                           "\n";
    ServerWaits waits(in[0], out[1]);
    bool sawInputWait = false;
    bool sawOutputWait = false;
    std::thread client([&] {
        // Half a request, then the rest once the server has read that half and found nothing more.
        writeAll(in[1], request.left(20));
        sawInputWait = waits.untilWaitingForInput();
        writeAll(in[1], request.mid(20));
        for (int i = 0; i < 40; ++i) {
            writeAll(in[1], big);
        }
        ::close(in[1]);
    });
    QByteArray received;
    std::thread reader([&] {
        sawOutputWait = waits.untilWaitingForOutput();
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, got);
        }
    });
    const McpTools toolSet = tools();
    McpServer server(toolSet, false);
    runStdio(server, in[0], out[1]);
    ::close(out[1]);
    client.join();
    reader.join();
    ::close(in[0]);
    ::close(out[0]);
    EXPECT_TRUE(sawInputWait) << "the server never waited for input";
    EXPECT_TRUE(sawOutputWait) << "the server never waited for the output to drain";
    const QList<QByteArray> replies = received.split('\n');
    ASSERT_EQ(replies.size(), 44) << received.left(300).constData();
    EXPECT_EQ(replies.at(0), QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
    EXPECT_EQ(replies.at(2), QByteArray(R"({"id":3,"jsonrpc":"2.0","result":{}})"));
    EXPECT_TRUE(replies.at(42).startsWith(R"({"id":4,)"));
    EXPECT_TRUE(replies.at(43).isEmpty());
}

TEST_F(Stdio, ToolCallOverStdio)
{
    const QByteArray out = serve(R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"list_goals"}})"
                                 "\n");
    ASSERT_TRUE(out.endsWith('\n'));
    EXPECT_EQ(out.count('\n'), 1);
    const QJsonObject reply = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(reply.value(u"result").toObject().value(u"content").toArray().at(0).toObject().value(u"text").toString(),
              answer(tools().listGoals()));
}

TEST(StdioProgram, ServesUntilEndOfInputAndWritesNothingElse)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORB_DATA_FILE"), data);
    const ProgramRun run = runProgram(
        {QStringLiteral("--unknown"), QStringLiteral("--token"), QStringLiteral("t")},
        "garbage\n"
        R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":2,"payee":"P"}}})"
        "\n"
        R"({"method":"tools/call","params":{"name":"add_to_goal","arguments":{"goal":"x","amount":1}}})"
        "\n",
        env);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_EQ(run.out,
              QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Added: )"
                         "\xE2\x88\x92"
                         R"(USD 2.00 P [Other]. Reopen or refresh Quorb to see it.","type":"text"}],"isError":false}})"
                         "\n"));
    EXPECT_EQ(readObject(data).value(u"transactions").toArray().size(), 1);
}

TEST(DataLocation, UserDefaultsAreTheApplicationsNativeSettingsFile)
{
    // QSettings("com.local.kestrelvault") with no application name: <config>/com.local.kestrelvault.conf
    EXPECT_EQ(userDefaultsPath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                      QStringLiteral("/com.local.kestrelvault.conf"));
}

TEST(DataLocation, EnvironmentThenSyncFolderThenLocalDataFolder)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString share = dir.filePath(QStringLiteral("share"));
    const QString sync = dir.filePath(QStringLiteral("Sync Folder"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), share);
    env.insert(QStringLiteral("QUORB_DATA_FILE"), QString());

    const auto setSyncDir = [&](const QString& value) {
        // What QSettings("com.local.kestrelvault").setValue() writes in the application, with
        // XDG_CONFIG_HOME pointing here.
        QSettings settings(config + QStringLiteral("/com.local.kestrelvault.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("quorb.syncDir"), value);
        settings.sync();
    };
    const QByteArray add =
        R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":1}}})"
        "\n";
    const auto countIn = [](const QString& file) { return readObject(file).value(u"transactions").toArray().size(); };

    // No setting: the local data folder.
    EXPECT_EQ(runProgram({}, add, env).exitCode, 0);
    EXPECT_EQ(countIn(share + QStringLiteral("/Kestrelvault/data.json")), 1);

    // A sync folder (with a space in its name, not existing yet): its data.json.
    setSyncDir(sync);
    EXPECT_EQ(runProgram({}, add, env).exitCode, 0);
    EXPECT_EQ(countIn(sync + QStringLiteral("/data.json")), 1);

    // An empty setting falls through to the local data folder again.
    setSyncDir(QString());
    EXPECT_EQ(runProgram({}, add, env).exitCode, 0);
    EXPECT_EQ(countIn(share + QStringLiteral("/Kestrelvault/data.json")), 2);

    // QUORB_DATA_FILE wins over the sync folder.
    setSyncDir(sync);
    env.insert(QStringLiteral("QUORB_DATA_FILE"), dir.filePath(QStringLiteral("explicit.json")));
    EXPECT_EQ(runProgram({}, add, env).exitCode, 0);
    EXPECT_EQ(countIn(dir.filePath(QStringLiteral("explicit.json"))), 1);
    EXPECT_EQ(countIn(sync + QStringLiteral("/data.json")), 1);
}

// Ids went back as parsed: 18446744073709551617 came back as 18446744073709552000, which the
// client could not match to its request.
TEST_F(Stdio, IdsComeBackExactlyAsTheyCame)
{
    const char* const ids[] = {
        "18446744073709551617",
        "-18446744073709551617",
        "123456789012345678901234567890",
        "9007199254740993",
        "1.0",
        "1e2",
        "-0",
        "0.1000000000000000055511151231257827",
        R"("\u00e9t\u00e9")",
        R"("a\/b")",
        "[1, 2.50]",
        R"({"k": [true, null]})",
        "null",
        "7",
    };
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const QByteArray raw(id);
        EXPECT_EQ(serve(R"({"jsonrpc":"2.0","id":)" + raw +
                        R"(,"method":"ping"})"
                        "\n"),
                  R"({"id":)" + raw +
                      R"(,"jsonrpc":"2.0","result":{}})"
                      "\n");
    }
    // An error reply and a spelling of the key with an escape carry it too.
    EXPECT_EQ(serve(R"({"i\u0064" : 18446744073709551617 ,"method":"nope"})"
                    "\n"),
              QByteArrayLiteral(R"({"error":{"code":-32601,"message":"Method not found: nope"},)"
                                R"("id":18446744073709551617,"jsonrpc":"2.0"})"
                                "\n"));
    // A request the strict reader refuses (a key written twice) is answered as the parser read it.
    EXPECT_EQ(serve(R"({"id":1,"method":"ping","method":"ping"})"
                    "\n"),
              QByteArrayLiteral(R"({"id":1,"jsonrpc":"2.0","result":{}})"
                                "\n"));
}

// The kernel ended the server with SIGXFSZ halfway through its temporary file, leaving it behind,
// and the client got no answer.
TEST_F(Stdio, AWritePastTheFileSizeLimitIsAFailedSaveAndLeavesNoTemporaryFile)
{
    const QByteArray before = readBytes(m_path);
    ASSERT_GT(before.size(), 1024);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORB_DATA_FILE"), m_path);
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("xdg-data")));
    const ProgramRun run = runProgram(
        {},
        R"({"id":1,"method":"tools/call","params":{"name":"add_transaction","arguments":{"amount":2,"payee":"P"}}})"
        "\n",
        env, [] {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_EQ(run.exitCode, 0) << "the server did not end normally";
    const QJsonObject result = QJsonDocument::fromJson(run.out.trimmed()).object().value(u"result").toObject();
    EXPECT_TRUE(result.value(u"isError").toBool());
    const QString text = result.value(u"content").toArray().at(0).toObject().value(u"text").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error: Could not write the data file "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("File too large"))) << text.toStdString();
    EXPECT_EQ(readBytes(m_path), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral(".data.json.*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

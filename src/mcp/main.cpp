#include "CommandLine.h"
#include "DataFile.h"
#include "HttpServer.h"
#include "McpServer.h"
#include "McpTools.h"
#include "StdioTransport.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A client that goes away must not kill a write half-way through; writes report EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor must a write past the file-size limit (ulimit -f): it fails with EFBIG, as a full disk
    // fails, the temporary file is removed and the tool reports the failed save.
    std::signal(SIGXFSZ, SIG_IGN);

    // Standard output carries only replies and standard error only the HTTP start-up line, so
    // library diagnostics go nowhere.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QCoreApplication app(argc, argv);
    using namespace kv::mcp;

    std::optional<QString> environmentToken;
    if (qEnvironmentVariableIsSet("QUORB_MCP_TOKEN")) {
        environmentToken = qEnvironmentVariable("QUORB_MCP_TOKEN");
    }
    const ServerOptions options = parseCommandLine(QCoreApplication::arguments().mid(1), environmentToken);

    const McpTools tools(&dataFilePath);
    McpServer server(tools, options.readOnly);
    if (options.httpPort) {
        return runHttp(server, *options.httpPort, options.token);
    }
    runStdio(server, STDIN_FILENO, STDOUT_FILENO);
    return 0;
}

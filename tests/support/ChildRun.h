#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>

namespace kv::test {

// How a case run as a child process of this test program ended.
struct ChildRun
{
    bool ended = false; // false: it ran past the hang guard and was killed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out; // what it printed on standard output
};

// Runs the cases of this test program that `filter` names in a process of their own, with `env`
// added to the environment, and waits for it to end. The guard only ends a broken build: a case
// that quits the program ends its process long before.
inline ChildRun runAsChild(const QString& filter, const QList<std::pair<QString, QString>>& env,
                           int hangGuardMs = 120000)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    // Its warnings would fill the pipe while nobody reads it.
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    if (!child.waitForStarted())
        return run;
    run.ended = child.waitForFinished(hangGuardMs);
    run.out = child.readAllStandardOutput();
    if (!run.ended) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.status = child.exitStatus();
    run.code = child.exitCode();
    return run;
}

} // namespace kv::test

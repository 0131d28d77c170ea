// Several QuorbMCP processes adding transactions to one data file while this process plays the
// running application, editing and saving through its store every ~100 ms. Every call must land:
// none refused because the lock was busy, none lost to the application's saves.
//
// The sizes can be raised for a measurement (the defaults keep the suite quick):
//   KV_CONTENTION_WRITERS (8), KV_CONTENTION_CALLS (50 per writer),
//   KV_CONTENTION_TRANSACTIONS (500 in the file at the start; 5000 make it about 2.5 MB).
#include "EventLoop.h"

#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/QuitSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reads a positive integer from the environment. Unset, unparsable, zero or negative values give
// the fallback; for example, KV_CONTENTION_WRITERS=0 still gives 8 writers.
int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Seed rows are one hour apart, so each has its own date. The long note and the two tags pad the
// file toward a realistic size per row.
kv::AppData startingDocument(int transactions)
{
    kv::AppData data;
    kv::Account wallet;
    wallet.name = QStringLiteral("Checking");
    data.accounts.append(wallet);
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < transactions; ++i) {
        kv::Transaction tx;
        tx.date = start.addSecs(qint64(i) * 3600);
        tx.payee = QStringLiteral("Seed %1").arg(i);
        tx.category = QStringLiteral("Groceries");
        // Amounts cycle through 1 to 97.
        tx.amount = 1 + (i % 97);
        tx.note = QStringLiteral("a note long enough to make the file the size of a real one, row %1").arg(i);
        tx.accountID = wallet.id;
        tx.tags = {QStringLiteral("weekly"), QStringLiteral("family")};
        data.transactions.append(tx);
    }
    return data;
}

// Unique per writer and call: writer 3, call 7 gives "mcp-3-7". The final check counts each of
// these payees exactly once in the file.
QString writerPayee(int writer, int call)
{
    return QStringLiteral("mcp-%1-%2").arg(writer).arg(call);
}

// One session: initialize, then one add_transaction per call, each on its own line.
QByteArray sessionFor(int writer, int calls)
{
    // The initialize request uses id 0. Replies with an id below 1 are skipped when counting, so
    // only tool calls are tallied.
    QByteArray lines = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
                       "\n";
    for (int call = 1; call <= calls; ++call) {
        // The id equals the call number, from 1 to calls. The amount is the call number too.
        const QJsonObject request{
            {"jsonrpc", "2.0"},
            {"id", call},
            {"method", "tools/call"},
            {"params", QJsonObject{{"name", "add_transaction"},
                                   {"arguments", QJsonObject{{"amount", call}, {"payee", writerPayee(writer, call)}}}}},
        };
        // Compact encoding keeps each request on a single line, as the newline-separated session
        // needs.
        lines += QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

} // namespace

TEST(McpContention, WritersAndTheApplicationSavingAtOnceLoseNothing)
{
    const int writers = setting("KV_CONTENTION_WRITERS", 8);
    const int calls = setting("KV_CONTENTION_CALLS", 50);
    const int seeded = setting("KV_CONTENTION_TRANSACTIONS", 500);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Child processes get this directory as their data home, so everything they resolve stays
    // inside the temporary directory.
    const QString xdg = dir.filePath(QStringLiteral("xdg-data"));
    const QString local = xdg + QStringLiteral("/Kestrelvault");
    ASSERT_TRUE(QDir().mkpath(local));
    const QString dataFile = local + QStringLiteral("/data.json");
    {
        const kv::Result<QByteArray> bytes = kv::DataFile::encode(startingDocument(seeded));
        ASSERT_TRUE(bytes.ok());
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.value());
    }
    const qint64 startingSize = QFileInfo(dataFile).size();

    kv::AppStore::Options options;
    options.locations.dataDirectory = local;
    options.locations.userDefaultsFile = dir.filePath(QStringLiteral("defaults.ini"));
    options.singleInstance = false;
    // The save delay is long enough that only the timer's explicit saveNow() calls write the file.
    options.saveDelayMs = 60'000; // saved explicitly below
    kv::AppStore store(options);
    // The store and the children must contend over the same path, or the test would prove nothing.
    ASSERT_EQ(store.saves().dataFilePath(), dataFile);
    ASSERT_EQ(store.data().transactions.size(), seeded);

    int appSaves = 0;
    int appSavesFailed = 0;
    // Counted for the printed report only; failed application saves are not asserted.
    QObject::connect(&store.saves(), &kv::SaveQueue::saveFinished,
                     [&](bool ok) { ++(ok ? appSaves : appSavesFailed); });
    int appEdits = 0;
    QTimer editor;
    editor.setInterval(100);
    // Every 100 ms the application appends an "app-N" row and saves at once, racing the writers
    // for the file.
    QObject::connect(&editor, &QTimer::timeout, [&] {
        store.edit(kv::DocumentChange::Transactions, [&](kv::AppData& data) {
            kv::Transaction tx;
            tx.payee = QStringLiteral("app-%1").arg(++appEdits);
            tx.amount = 2;
            data.transactions.append(tx);
        });
        store.saves().saveNow();
    });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORB_DATA_FILE"), dataFile);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), xdg);
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer clock;
    clock.start();
    editor.start();
    for (int writer = 0; writer < writers; ++writer) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // The whole session is written and stdin is closed right away, so each process works
        // through its calls and exits at end of input.
        process->start(QStringLiteral(QUORB_MCP_BIN), {});
        ASSERT_TRUE(process->waitForStarted(10'000));
        process->write(sessionFor(writer, calls));
        process->closeWriteChannel();
        processes.push_back(std::move(process));
    }
    // Polls for up to ten minutes until every writer process has stopped.
    const bool finished = kv::test::waitUntil(
        [&] {
            for (const auto& process : processes) {
                if (process->state() != QProcess::NotRunning) {
                    return false;
                }
            }
            return true;
        },
        600'000);
    const qint64 writersMs = clock.elapsed();
    // The editor stops before the final save, so no new edit follows it; finishNow() completes the
    // pending save before the file is read.
    editor.stop();
    store.saves().quit().finishNow();
    // Asserted only after shutdown, so the store is finished even when the writers timed out.
    ASSERT_TRUE(finished) << "the writers did not finish";

    int answered = 0;
    int refused = 0;
    QStringList refusals;
    for (const auto& process : processes) {
        // Each stdout line is one JSON reply. A trailing empty line parses to an empty object with
        // id 0 and is skipped.
        for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
            const QJsonObject reply = QJsonDocument::fromJson(line).object();
            if (reply.value(u"id").toInt() < 1) {
                continue;
            }
            ++answered;
            const QJsonObject result = reply.value(u"result").toObject();
            // A refused call comes back as a result with isError set, and its text in
            // content[0].text is kept for the failure message.
            if (result.value(u"isError").toBool()) {
                ++refused;
                refusals << result.value(u"content").toArray().at(0).toObject().value(u"text").toString();
            }
        }
    }

    // Read fresh from disk after every process has stopped. An unopenable file yields empty bytes,
    // which the decode check then rejects.
    const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode([&] {
        QFile file(dataFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded.value().clean()) << decoded.value().faults.describe().toStdString();
    QHash<QString, int> payees;
    for (const kv::Transaction& tx : decoded.value().data.transactions) {
        ++payees[tx.payee];
    }
    int landed = 0;
    for (int writer = 0; writer < writers; ++writer) {
        for (int call = 1; call <= calls; ++call) {
            // Zero copies means the call was lost and two means it was duplicated; both fail this
            // call's check.
            const int copies = payees.value(writerPayee(writer, call));
            EXPECT_EQ(copies, 1) << writerPayee(writer, call).toStdString();
            landed += copies == 1 ? 1 : 0;
        }
    }
    // The application's own edits are reported but not asserted.
    int appLanded = 0;
    for (int edit = 1; edit <= appEdits; ++edit) {
        appLanded += payees.value(QStringLiteral("app-%1").arg(edit)) == 1 ? 1 : 0;
    }

    std::printf("contention: %d writers x %d calls on a %lld-byte file with the application saving every 100 ms: "
                "%d answered, %d refused, %d of %d in the file; writers done in %lld ms; application: %d edits, %d "
                "saves, %d failed saves, %d of its edits in the file\n",
                writers, calls, (long long)startingSize, answered, refused, landed, writers * calls,
                (long long)writersMs, appEdits, appSaves, appSavesFailed, appLanded);
    // These values are recorded in the test report, so a measurement run can be compared with
    // others.
    RecordProperty("refused", refused);
    RecordProperty("writers_ms", int(writersMs));
    // Every call must be answered, none refused, and each one present exactly once.
    EXPECT_EQ(answered, writers * calls);
    EXPECT_EQ(refused, 0) << refusals.join(u'\n').toStdString();
    EXPECT_EQ(landed, writers * calls);
}

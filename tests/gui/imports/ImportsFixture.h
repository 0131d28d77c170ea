#pragma once

#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/imports/ImportedAlert.h"
#include "gui/widgets/FilePanels.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace kv::test {

// Answers the file panel with a scripted path.
class ScriptedPanel : public FileDialogs
{
public:
    std::optional<QString> answer;
    int opened = 0;
    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&) override
    {
        ++opened;
        return answer;
    }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

// Records the "Imported" alerts instead of showing them; `dismiss()` closes the last one.
class RecordingAlerts : public AlertPresenter
{
public:
    QStringList titles;
    QStringList messages;
    std::function<void()> pending;

    void present(QWidget*, const QString& title, const QString& message, std::function<void()> dismissed) override
    {
        titles.append(title);
        messages.append(message);
        pending = std::move(dismissed);
    }
    void updateMessage(const QString&) override {}
    void dismiss()
    {
        if (auto d = std::exchange(pending, {}))
            d();
    }
};

// A stand-in that keeps every request waiting until the test releases it.
class HeldServer : public QObject
{
public:
    HeldServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    socket->readAll();
                    m_seen = true;
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_dropped; });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool seen() const { return m_seen; }
    int dropped() const { return m_dropped; }
    void release(const QByteArray& body)
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->flush();
        }
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_seen = false;
    int m_dropped = 0;
};

// An Anthropic reply whose text is `answer` as compact JSON.
inline QByteArray anthropicReply(const QJsonObject& answer)
{
    const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}).toJson();
}

inline QJsonObject statementRow(const QString& date, const QString& payee, double amount, const QString& type,
                                const QString& category = QStringLiteral("Groceries"))
{
    return {{"date", date}, {"payee", payee}, {"amount", amount},    {"currency", ""},
            {"type", type}, {"note", ""},     {"category", category}};
}

class ImportsFixture : public ::testing::Test
{
protected:
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    FakeHttpServer ai;
    FakeHttpServer sheets;
    ScriptedPanel panel;
    RecordingAlerts alerts;
    TempStore store;

    void SetUp() override
    {
        qputenv("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
        qputenv("QUORB_URL_SHEETS", sheets.baseUrl().toUtf8());
        FilePanels::setDialogsForTesting(&panel);
        ImportedAlertPresenter::setForTesting(&alerts);
        store->edit([](AppData& d) {
            d.settings.apiKey = QStringLiteral("sk-test");
            d.settings.defaultModel = QStringLiteral("claude-haiku-4-5");
            d.settings.baseCurrency = QStringLiteral("USD");
        });
    }
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        ImportedAlertPresenter::setForTesting(nullptr);
        qunsetenv("QUORB_URL_ANTHROPIC");
        qunsetenv("QUORB_URL_SHEETS");
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QString path = store.path(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    Account addWallet(const QString& name, bool archived = false)
    {
        Account a;
        a.id = QUuid::createUuid();
        a.name = name;
        a.archived = archived;
        store->edit([&](AppData& d) { d.accounts.append(a); });
        return a;
    }

    QJsonObject requestBody(const FakeHttpServer& server) const
    {
        return QJsonDocument::fromJson(server.lastRequest().body).object();
    }
};

} // namespace kv::test

#pragma once

#include "core/ai/AIMode.h"
#include "core/ai/AIService.h"
#include "core/model/ChatMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// The assistant's conversation while its screen lives: the chosen mode and model, the messages,
// the reply streaming in, and the one request that may run. Never saved.
//
// A reply's pieces are appended as they arrive; each costs time in proportion to the piece. A
// request still running when the conversation is cleared or the session is destroyed is aborted,
// and nothing of it arrives later.
class AssistantSession : public QObject
{
    Q_OBJECT

public:
    // What a request needs from outside, asked for when it is sent.
    struct Sources
    {
        std::function<AIService::Keys()> keys;
        // The system text of a request sent in the given mode (built anew for each request).
        std::function<QString(AIMode mode)> systemText;
    };

    explicit AssistantSession(Sources sources, QObject* parent = nullptr);
    ~AssistantSession() override;

    AIMode mode() const { return m_mode; }
    // A change of mode by the picker: over an empty conversation it may send the mode's
    // kick-off prompt (AssistantRequest::kickOff).
    void setMode(AIMode mode);

    const QString& model() const { return m_model; }
    void setModel(const QString& modelId) { m_model = modelId; }

    const QList<ChatMessage>& messages() const { return m_messages; }
    const QString& streamingText() const { return m_streaming; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

    // Appends `text` as the user's message and streams the reply in `mode`; nothing while busy.
    void send(const QString& text, AIMode mode);
    // Empties the conversation and aborts a running request. The error stays.
    void clear();
    // Replaces the conversation; for tests and benchmarks. Aborts a running request.
    void setMessagesForTesting(const QList<ChatMessage>& messages);

signals:
    void modeChanged(kv::AIMode mode);
    void messageAppended(const kv::ChatMessage& message);
    // The whole conversation was replaced (emptied by clear()).
    void messagesReset();
    // A piece was appended to the streaming reply.
    void streamingAppended(const QString& piece);
    // The streaming reply became empty (its end, a failure, or clear()).
    void streamingCleared();
    void busyChanged(bool busy);
    void errorChanged();

private:
    void abortRunning();
    void finish(Result<QString> result);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void clearStreaming();

    Sources m_sources;
    AIMode m_mode = AIMode::Chat;
    QString m_model;
    QList<ChatMessage> m_messages;
    QString m_streaming;
    bool m_busy = false;
    std::optional<QString> m_error;
    // The running request's context: destroying it aborts the request and drops what it would
    // still deliver.
    QPointer<QObject> m_request;
};

} // namespace kv

/*
 * Runs the assistant conversation. send appends the user's message, plans a request from the whole
 * history and streams the reply into m_streaming; finish then turns the result into an assistant
 * message or an error. Each request gets a fresh context object kept in m_request, and a
 * completion acts only while it still matches, so an aborted or replaced request delivers nothing.
 */
#include "core/ai/AssistantSession.h"

#include "core/ai/AssistantRequest.h"

namespace kv {

AssistantSession::AssistantSession(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

AssistantSession::~AssistantSession()
{
    abortRunning();
}

void AssistantSession::setMode(AIMode mode)
{
    // Choosing the current mode again does nothing, so no second kick-off is sent.
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
    const AIService::Keys keys = m_sources.keys ? m_sources.keys() : AIService::Keys{};
    const bool anyKey = !keys.anthropic.isEmpty() || !keys.openai.isEmpty() || !keys.google.isEmpty();
    if (const auto prompt = AssistantRequest::kickOff(mode, m_messages.isEmpty(), m_busy, anyKey))
        send(*prompt, mode);
}

void AssistantSession::send(const QString& text, AIMode mode)
{
    if (m_busy)
        return;
    // A suggestion sent in another mode moves the picker; the conversation is no longer empty by
    // the time anyone looks, so no kick-off follows.
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged(mode);
    }
    setError(std::nullopt);
    setBusy(true);
    m_messages.append(ChatMessage(QStringLiteral("user"), text));
    emit messageAppended(m_messages.constLast());
    clearStreaming();

    const QString system = m_sources.systemText ? m_sources.systemText(mode) : QString();
    const AIService::Keys keys = m_sources.keys ? m_sources.keys() : AIService::Keys{};
    // m_messages already holds the new user message, so the request carries it as the last turn.
    const AssistantRequest request = AssistantRequest::plan(m_messages, system, m_model, keys);

    // The context is a child of the session, so it goes when the session goes; deleting it is how
    // abortRunning stops the request.
    auto* context = new QObject(this);
    m_request = context;
    AssistantRequest::start(
        request, context,
        [this](const QString& piece) {
            m_streaming += piece;
            emit streamingAppended(piece);
        },
        [this, context](Result<QString> result) {
            // A completion whose context was already cleared by abortRunning is stale and is
            // ignored.
            if (m_request != context)
                return;
            m_request = nullptr;
            context->deleteLater();
            finish(std::move(result));
        });
}

void AssistantSession::finish(Result<QString> result)
{
    if (result.ok()) {
        m_messages.append(ChatMessage(QStringLiteral("assistant"), result.value()));
        emit messageAppended(m_messages.constLast());
    } else {
        setError(result.error().description());
    }
    clearStreaming();
    // Busy drops last, so a busyChanged listener already sees the final message or error and an
    // empty stream.
    setBusy(false);
}

void AssistantSession::clear()
{
    abortRunning();
    m_messages.clear();
    emit messagesReset();
    clearStreaming();
    setBusy(false);
}

void AssistantSession::setMessagesForTesting(const QList<ChatMessage>& messages)
{
    abortRunning();
    m_messages = messages;
    emit messagesReset();
    clearStreaming();
    setBusy(false);
}

void AssistantSession::abortRunning()
{
    if (QObject* context = m_request.data()) {
        // Cleared before the delete, so the completion check in send cannot match this context.
        m_request = nullptr;
        delete context;
    }
}

void AssistantSession::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void AssistantSession::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void AssistantSession::clearStreaming()
{
    if (m_streaming.isEmpty())
        return;
    m_streaming.clear();
    emit streamingCleared();
}

} // namespace kv

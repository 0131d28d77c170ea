#pragma once

#include "core/model/ChatMessage.h"

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace kv {

class ChatBubble;
class StreamingBubble;

// The conversation: one bubble per message, oldest first, and below them the streaming reply
// while it has text. The finished bubbles sit in a block of their own, so a streaming piece
// lays out the streaming bubble only. Any change scrolls to the bottom.
class MessageList : public QScrollArea
{
    Q_OBJECT

public:
    explicit MessageList(QWidget* parent = nullptr);

    void setMessages(const QList<ChatMessage>& messages);
    void appendMessage(const ChatMessage& message);
    void appendStreaming(const QString& piece);
    void clearStreaming();

    int bubbleCount() const;
    ChatBubble* bubble(int index) const;
    StreamingBubble* streamingBubble() const { return m_streaming; }

private:
    void scrollToBottom();

    QWidget* m_history;
    QVBoxLayout* m_historyLayout;
    StreamingBubble* m_streaming;
    bool m_followBottom = false;
};

} // namespace kv

#pragma once

#include "core/model/ChatMessage.h"

#include <QList>
#include <QScrollArea>
#include <QTimer>

#include <optional>

class QVBoxLayout;

namespace kv {

class StreamingBubble;

// The conversation: one bubble per message, oldest first, and below them the streaming reply
// while it has text. The finished bubbles sit in a block of their own, so a streaming piece
// lays out the streaming bubble only. Any change scrolls to the bottom.
//
// The streaming reply's pieces are gathered and shown once a frame: a burst of thousands of pieces
// costs one layout and one paint a frame, not one a piece, and the eye sees no difference.
//
// A long conversation opens with its newest bubbles; the older ones are built above them a batch
// at a time from the event loop, the view keeping its distance from the bottom meanwhile.
class MessageList : public QScrollArea
{
    Q_OBJECT

public:
    explicit MessageList(QWidget* parent = nullptr);

    void setMessages(const QList<ChatMessage>& messages);
    void appendMessage(const ChatMessage& message);
    void appendStreaming(const QString& piece);
    void clearStreaming();

    // Enough to fill the view at any window size with replies; each word-wrapped bubble costs a
    // few text layouts, so the rest waits for the event loop.
    static constexpr int kFirstBatch = 8;
    static constexpr int kBatch = 16;
    // How long pieces of the streaming reply wait to be shown together.
    static constexpr int kStreamFrameMs = 25;

private:
    void showPendingStream();
    void scrollToBottom();
    // Builds the next batch of older bubbles from the event loop, unless the messages are
    // replaced first.
    void scheduleOlderBatch();
    void buildOlderBatch();

    QWidget* m_history;
    QVBoxLayout* m_historyLayout;
    StreamingBubble* m_streaming;
    // Pieces that arrived since the last frame, and the frame that shows them.
    QString m_pendingStream;
    QTimer m_streamFrame;
    bool m_followBottom = false;
    // Older messages whose bubbles are not built yet, oldest first.
    QList<ChatMessage> m_pending;
    // While older bubbles go in above: the distance from the bottom to keep.
    std::optional<int> m_keepFromBottom;
    quint64 m_generation = 0;
};

} // namespace kv

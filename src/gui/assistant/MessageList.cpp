/*
 * Shows a conversation in a scroll area: finished messages become bubbles in a history block, and
 * one streaming bubble below it takes the reply as it arrives. setMessages builds only the newest
 * kFirstBatch bubbles at once and leaves the rest in m_pending, which the event loop turns into
 * bubbles kBatch at a time, inserted at the top; a generation counter drops batches queued for a
 * replaced conversation. Streaming pieces collect in m_pendingStream until a single-shot timer
 * hands them to the bubble. The view follows the bottom after each change, unless the reader has
 * scrolled by hand, in which case older bubbles go in without moving what is on screen.
 */
#include "gui/assistant/MessageList.h"

#include "gui/assistant/ChatBubble.h"
#include "gui/assistant/StreamingBubble.h"
#include "gui/widgets/ReadingOrder.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace kv {
namespace {

constexpr int kListGap = 14;
constexpr int kListPadding = 16;

} // namespace

MessageList::MessageList(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("messageList"));
    setAccessibleName(QStringLiteral("Conversation"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("messageListContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    column->setSpacing(kListGap);

    m_history = new QWidget;
    m_historyLayout = new QVBoxLayout(m_history);
    m_historyLayout->setContentsMargins(0, 0, 0, 0);
    m_historyLayout->setSpacing(kListGap);
    column->addWidget(m_history);

    m_streaming = new StreamingBubble;
    m_streaming->hide();
    column->addWidget(m_streaming);
    column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    m_streamFrame.setSingleShot(true);
    m_streamFrame.setInterval(kStreamFrameMs);
    connect(&m_streamFrame, &QTimer::timeout, this, &MessageList::showPendingStream);

    // The range only grows once the new content is laid out, after scrollToBottom has already set
    // its value, so the wanted position is applied again here. m_keepFromBottom is used once and
    // cleared on every range change. Example: maximum 1000 and value 600 give a distance of 400; a
    // batch raises the maximum to 1800, so the value becomes 1400.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followBottom)
            verticalScrollBar()->setValue(max);
        else if (m_keepFromBottom)
            verticalScrollBar()->setValue(max - *m_keepFromBottom);
        m_keepFromBottom.reset();
    });
    // Scrolling by hand lets the reader stay where they are until the conversation changes.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followBottom = false; });
}

void MessageList::setMessages(const QList<ChatMessage>& messages)
{
    // Deleting each widget destroys the old bubbles; the layout item is freed separately.
    while (QLayoutItem* item = m_historyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Any batch already queued for the previous messages sees a different generation and does
    // nothing.
    ++m_generation;
    // Example: 30 messages give firstBuilt 22, so messages 22 to 29 are built now and 0 to 21
    // wait; 5 messages give 0 and nothing waits.
    const qsizetype firstBuilt = qMax<qsizetype>(0, messages.size() - kFirstBatch);
    m_pending = messages.mid(0, firstBuilt);
    for (qsizetype i = firstBuilt; i < messages.size(); ++i)
        m_historyLayout->addWidget(new ChatBubble(messages.at(i)));
    // A hidden widget takes no room or spacing in the column, so an empty conversation leaves no
    // gap.
    m_history->setVisible(!messages.isEmpty());
    scrollToBottom();
    scheduleOlderBatch();
}

void MessageList::scheduleOlderBatch()
{
    if (m_pending.isEmpty())
        return;
    // Queued, so each batch runs on a later pass of the event loop and painting and input are
    // handled between batches.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            if (generation == m_generation)
                buildOlderBatch();
        },
        Qt::QueuedConnection);
}

void MessageList::buildOlderBatch()
{
    if (m_pending.isEmpty())
        return;
    // Takes the newest kBatch pending messages: with 22 pending, from is 6 and messages 21 down to
    // 6 are built.
    const qsizetype from = qMax<qsizetype>(0, m_pending.size() - kBatch);
    // Recorded only when the reader has scrolled away; when following the bottom, the range
    // handler jumps to the new maximum anyway.
    if (!m_followBottom)
        m_keepFromBottom = verticalScrollBar()->maximum() - verticalScrollBar()->value();
    // Inserting each at index 0, newest first, leaves the batch oldest first above the bubbles
    // already built.
    for (qsizetype i = m_pending.size() - 1; i >= from; --i)
        m_historyLayout->insertWidget(0, new ChatBubble(m_pending.at(i)));
    // Older messages go in above the newer ones made before them: read oldest first, as shown.
    a11y::followLayoutOrder(m_history);
    // The built messages are cut from the end, so m_pending stays oldest first.
    m_pending.remove(from, m_pending.size() - from);
    // Chains batch after batch until nothing is pending.
    scheduleOlderBatch();
}

void MessageList::appendMessage(const ChatMessage& message)
{
    m_historyLayout->addWidget(new ChatBubble(message));
    m_history->show();
    scrollToBottom();
}

void MessageList::appendStreaming(const QString& piece)
{
    if (piece.isEmpty())
        return;
    m_pendingStream += piece;
    // A running timer is not restarted: the first piece sets the deadline, so a steady stream is
    // still shown every kStreamFrameMs instead of being put off.
    if (!m_streamFrame.isActive())
        m_streamFrame.start();
}

void MessageList::showPendingStream()
{
    if (m_pendingStream.isEmpty())
        return;
    // std::exchange hands over the gathered text and empties the buffer in one step.
    m_streaming->text()->append(std::exchange(m_pendingStream, QString()));
    if (!m_streaming->isVisible())
        m_streaming->show();
    scrollToBottom();
}

void MessageList::clearStreaming()
{
    // The timer and buffer are dropped too, so no leftover piece of this reply shows up in the
    // next one.
    m_streamFrame.stop();
    m_pendingStream.clear();
    m_streaming->text()->reset();
    m_streaming->hide();
    scrollToBottom();
}

void MessageList::scrollToBottom()
{
    // The range grows once the new content is laid out; follow it there too.
    m_followBottom = true;
    // The range handler keeps following while m_followBottom stays true, until the reader moves
    // the scroll bar.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace kv

#pragma once

#include "core/model/ChatMessage.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kv {

// One message of the assistant chat as a row: the user's on the right, any other role on the
// left, each with at least 60 pixels of free room on its other side. The bubble holds who spoke
// ("You" or "Quorb") over the text, rendered with inline Markdown only and selectable.
class ChatBubble : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSideRoom = 60;

    explicit ChatBubble(const ChatMessage& message, QWidget* parent = nullptr);

    static bool isUser(const QString& role) { return role == QLatin1String("user"); }
    static QString speaker(const QString& role);

protected:
    // For the streaming bubble, whose text is another widget.
    ChatBubble(const QString& role, QWidget* body, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    void build(const QString& role, QWidget* body);

    QWidget* m_bubble = nullptr;
    QLabel* m_text = nullptr;
    bool m_user = false;
};

} // namespace kv

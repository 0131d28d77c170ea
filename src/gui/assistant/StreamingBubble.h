#pragma once

#include "gui/assistant/ChatBubble.h"

#include <QTextEdit>

class QTextCursor;

namespace kv {

// The text of the reply that is streaming in. A piece is added at the end of the document: the
// lines it finishes are rendered with inline Markdown once, the line still open shows as typed,
// each piece appended to it. So a reply costs time in proportion to its length: a piece lays out
// a block of bounded size, never the whole reply nor a whole long line.
class StreamingText : public QTextEdit
{
    Q_OBJECT

public:
    explicit StreamingText(QWidget* parent = nullptr);

    void append(const QString& piece);
    void reset();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    // Characters in the open line's last block before it is closed where a wrapped line begins,
    // and, for a block laid out on one line (a very wide view), before it is closed at its end.
    static constexpr int kOpenBlockLimit = 300;
    static constexpr int kOneLineBlockLimit = 4000;

    void closeOpenLine(QTextCursor& cursor);
    void capOpenBlock();
    void fitHeight();

    // The open line: its text, and where its provisional plain text (one block or more) begins
    // in the document.
    QString m_openLine;
    int m_openStart = 0;
    int m_height = 0;
};

// The assistant's bubble for the reply while it streams.
class StreamingBubble : public ChatBubble
{
    Q_OBJECT

public:
    explicit StreamingBubble(QWidget* parent = nullptr);

    StreamingText* text() const { return m_text; }

private:
    StreamingBubble(StreamingText* text, QWidget* parent);

    StreamingText* m_text;
};

} // namespace kv

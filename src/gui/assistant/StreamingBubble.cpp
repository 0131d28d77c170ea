#include "gui/assistant/StreamingBubble.h"

#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

namespace kv {

StreamingText::StreamingText(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("streamingText"));
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(Theme::font(Theme::TextStyle::Body));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setAccessibleName(QStringLiteral("Reply so far"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &StreamingText::fitHeight);
    fitHeight();
}

void StreamingText::append(const QString& piece)
{
    if (piece.isEmpty())
        return;
    m_received += piece;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // Take away the open line's provisional text; it comes back rendered or still open.
    cursor.setPosition(m_openStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setCharFormat(QTextCharFormat());

    m_openLine += piece;
    qsizetype from = 0;
    for (qsizetype at = m_openLine.indexOf(QLatin1Char('\n')); at >= 0;
         at = m_openLine.indexOf(QLatin1Char('\n'), from)) {
        const QString line = m_openLine.mid(from, at - from);
        if (!line.isEmpty())
            cursor.insertHtml(InlineMarkdown::toHtml(line));
        // Each line is a block of its own, so later pieces lay out their own line only.
        cursor.insertBlock();
        cursor.setCharFormat(QTextCharFormat());
        from = at + 1;
    }
    m_openLine = m_openLine.mid(from);
    m_openStart = cursor.position();
    cursor.insertText(m_openLine);
    cursor.endEditBlock();
}

void StreamingText::reset()
{
    m_received.clear();
    m_openLine.clear();
    m_openStart = 0;
    clear();
}

QSize StreamingText::sizeHint() const
{
    return QSize(QTextEdit::sizeHint().width(), m_height);
}

void StreamingText::fitHeight()
{
    const int height = qCeil(document()->size().height()) + 2 * frameWidth();
    if (height == m_height)
        return;
    m_height = height;
    setFixedHeight(height);
}

StreamingBubble::StreamingBubble(QWidget* parent)
    : StreamingBubble(new StreamingText, parent)
{
}

StreamingBubble::StreamingBubble(StreamingText* text, QWidget* parent)
    : ChatBubble(QStringLiteral("assistant"), text, parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("streamingBubble"));
}

} // namespace kv

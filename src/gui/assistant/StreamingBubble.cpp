#include "gui/assistant/StreamingBubble.h"

#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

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
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    qsizetype from = 0;
    for (qsizetype at = piece.indexOf(QLatin1Char('\n')); at >= 0; at = piece.indexOf(QLatin1Char('\n'), from)) {
        m_openLine += QStringView(piece).mid(from, at - from);
        closeOpenLine(cursor);
        from = at + 1;
    }
    if (from < piece.size()) {
        // The open line shows as typed until its break arrives: the piece goes on its end.
        m_openLine += QStringView(piece).mid(from);
        cursor.movePosition(QTextCursor::End);
        cursor.setCharFormat(QTextCharFormat());
        cursor.insertText(piece.mid(from));
    }
    cursor.endEditBlock();
    capOpenBlock();
}

void StreamingText::closeOpenLine(QTextCursor& cursor)
{
    // The line's provisional text (one block or more) gives way to its rendering, once per line.
    cursor.setPosition(m_openStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setCharFormat(QTextCharFormat());
    if (!m_openLine.isEmpty())
        cursor.insertHtml(InlineMarkdown::toHtml(m_openLine));
    // Each line is a block of its own, so later pieces lay out their own line only.
    cursor.insertBlock();
    cursor.setCharFormat(QTextCharFormat());
    m_openLine.clear();
    m_openStart = cursor.position();
}

void StreamingText::capOpenBlock()
{
    // A block is laid out whole on every change, so an open line that keeps growing without a
    // break would make each piece cost as much as the line. Past a bound, the block is closed
    // where its last wrapped line begins: the wrap breaks there anyway, so the text shows the
    // same, and later pieces lay out the short block after it.
    const QTextBlock block = document()->lastBlock();
    const int length = block.length() - 1;
    if (block.position() < m_openStart || length < kOpenBlockLimit)
        return;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return; // not laid out (no width yet): it costs nothing either
    const int lines = layout->lineCount();
    if (lines == 1 && length < kOneLineBlockLimit)
        return;
    const int at = lines > 1 ? layout->lineAt(lines - 1).textStart() : length;
    QTextCursor cursor(document());
    cursor.setPosition(block.position() + at);
    cursor.insertBlock();
}

void StreamingText::reset()
{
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

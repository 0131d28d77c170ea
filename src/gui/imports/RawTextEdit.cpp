#include "gui/imports/RawTextEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace kv {

namespace {

// The length of the line end at `at` in `text`, as the text document splits lines when the text is
// set (a CR LF pair is one end); 0 when no line ends there.
qsizetype lineEndAt(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c == u'\r')
        return at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
        return 1;
    return 0;
}

// The longest run without a space or line end that is still wrapped at word boundaries. Past it a
// line of the editor may break anywhere: looking for a word boundary scans the whole rest of an
// unbroken run for every line it lays out, so a long run costs time that grows with its square.
constexpr qsizetype kLongestWordRun = 2000;

bool hasLongRun(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWordRun)
            return true;
    }
    return false;
}

} // namespace

RawTextEdit::RawTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_wordWrap(wordWrapMode())
{
}

void RawTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText() && hasLongRun(source->text()))
        setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}

void RawTextEdit::setRawText(const QString& text)
{
    m_loaded = text;
    m_lines.clear();
    m_newLineEnd = QStringLiteral("\n");
    for (qsizetype at = 0; at < text.size(); ++at) {
        const qsizetype end = lineEndAt(text, at);
        if (end == 0)
            continue;
        if (m_lines.isEmpty())
            m_newLineEnd = text.mid(at, end);
        m_lines.append(Line{at, end});
        at += end - 1;
    }
    m_lines.append(Line{text.size(), 0});
    setWordWrapMode(hasLongRun(text) ? QTextOption::WrapAnywhere : m_wordWrap);
    setPlainText(text);

    // Each line's number in the loaded text, kept by the document through edits: a line split in
    // two keeps it on its first part, two lines joined keep the second's.
    qsizetype index = 0;
    qsizetype lineStart = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++index) {
        const bool matches = index < m_lines.size() &&
                             QStringView(m_loaded).mid(lineStart, m_lines.at(index).endAt - lineStart) == block.text();
        block.setUserState(matches ? int(index) : -1);
        if (index < m_lines.size())
            lineStart = m_lines.at(index).endAt + m_lines.at(index).endLength;
    }
    m_loadedRevision = document()->revision();
}

QString RawTextEdit::rawText() const
{
    const int revision = document()->revision();
    if (revision == m_loadedRevision)
        return m_loaded;
    if (revision == m_cachedRevision)
        return m_cached;
    QString text;
    text.reserve(m_loaded.size());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        text += block.text();
        if (!block.next().isValid())
            break;
        const int index = block.userState();
        if (index >= 0 && index < m_lines.size() && m_lines.at(index).endLength > 0)
            text += QStringView(m_loaded).mid(m_lines.at(index).endAt, m_lines.at(index).endLength);
        else
            text += m_newLineEnd;
    }
    m_cached = text;
    m_cachedRevision = revision;
    return text;
}

} // namespace kv

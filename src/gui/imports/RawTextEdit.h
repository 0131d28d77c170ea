#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTextOption>

namespace kv {

// The editor of an import's text, which hands the text back exactly as it was loaded. A
// QPlainTextEdit keeps lines, not line ends, and reads a non-breaking space back as a space, so a
// statement read from a file would reach the AI with its CR LF pairs turned into line feeds and its
// amounts' spaces changed. Here each line remembers where in the loaded text it came from: while
// nothing is edited the loaded text comes back whole; after an edit every line comes back as it
// now reads, ended as it was loaded, and a line the user adds ends as the loaded text's first line
// does (a line feed when it had none). A text with a run of thousands of characters and no space
// (a file of one line) wraps anywhere, so that it is laid out in time linear in its length.
class RawTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit RawTextEdit(QWidget* parent = nullptr);

    // Shows `text`; rawText() gives it back unchanged until the user edits it.
    void setRawText(const QString& text);
    QString rawText() const;

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct Line
    {
        qsizetype endAt = 0;     // where the line's end starts in the loaded text
        qsizetype endLength = 0; // 0 for the last line
    };

    QTextOption::WrapMode m_wordWrap;
    QString m_loaded;
    QList<Line> m_lines;
    QString m_newLineEnd = QStringLiteral("\n");
    int m_loadedRevision = -1;
    mutable int m_cachedRevision = -1;
    mutable QString m_cached;
};

} // namespace kv

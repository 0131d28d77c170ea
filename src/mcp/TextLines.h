#pragma once

#include <QString>
#include <QStringList>

namespace kv::mcp {

// Collects listing lines up to a line count and a size budget (UTF-16 units); what does not fit is counted.
class TextLines
{
public:
    TextLines(int maxLines, qsizetype maxChars)
        : m_maxLines(maxLines)
        , m_maxChars(maxChars)
    {
    }

    // False when the line did not fit (it is then only counted).
    bool add(const QString& line)
    {
        if (m_lines.size() >= m_maxLines || m_chars + line.size() > m_maxChars) {
            ++m_omitted;
            return false;
        }
        m_chars += line.size() + 1;
        m_lines.append(line);
        return true;
    }

    const QStringList& lines() const { return m_lines; }
    qsizetype omitted() const { return m_omitted; }
    // The lines, followed by "  … and N more" when some did not fit.
    QStringList withOmissionNote() const
    {
        QStringList all = m_lines;
        if (m_omitted > 0) {
            all.append(QStringLiteral("  \u2026 and %1 more").arg(m_omitted));
        }
        return all;
    }

private:
    int m_maxLines;
    qsizetype m_maxChars;
    qsizetype m_chars = 0;
    qsizetype m_omitted = 0;
    QStringList m_lines;
};

} // namespace kv::mcp

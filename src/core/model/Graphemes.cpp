/*
 * Counts grapheme clusters with QTextBoundaryFinder, one per boundary after the start, and stops
 * once atMost is reached.
 */
#include "core/model/Graphemes.h"

#include <QTextBoundaryFinder>

namespace kv {

int graphemeCount(const QString& text, int atMost)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < atMost && finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace kv

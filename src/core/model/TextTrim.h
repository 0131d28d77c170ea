#pragma once

#include <QChar>
#include <QString>

namespace kv {

// A space of any width or a tab; line breaks are not horizontal space.
inline bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Wherever user text is trimmed, only spaces and tabs go from both ends: line breaks stay.
QString trimSpacesAndTabs(const QString& text);

} // namespace kv

/*
 * Trims spaces and tabs from both ends; when none are found, the given string is returned as it is
 * rather than a new one.
 */
#include "core/model/TextTrim.h"

namespace kv {

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

} // namespace kv

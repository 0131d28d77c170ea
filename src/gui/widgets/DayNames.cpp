/*
 * Builds the words a screen reader speaks for one day of a date grid: its full date in the default
 * locale's long format, and its marks.
 */
#include "gui/widgets/DayNames.h"

#include <QLocale>

namespace kv::dayNames {

QString name(const QDate& day)
{
    return QLocale().toString(day, QLocale::LongFormat);
}

QStringList marks(bool today, bool selected)
{
    // Empty when neither flag is set; with both set, "Today" comes first.
    QStringList marks;
    if (today)
        marks << QStringLiteral("Today");
    if (selected)
        marks << QStringLiteral("Selected");
    return marks;
}

} // namespace kv::dayNames

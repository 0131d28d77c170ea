#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv::dayNames {

// How a screen reader names one day of a date grid (the Calendar page's month, a date field's
// popover), so every grid says a day alike: the whole date in the locale's long format
// ("Monday, December 14, 2026").
QString name(const QDate& day);

// What a day's cell marks beside its number, in words: "Today", "Selected".
QStringList marks(bool today, bool selected);

} // namespace kv::dayNames

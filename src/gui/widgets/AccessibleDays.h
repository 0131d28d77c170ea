#pragma once

class QAccessibleInterface;
class QCalendarWidget;
class QWidget;

namespace kv::a11y {

// Has a screen reader read the grid of days of `calendar` (Qt's calendar widget, in a date field's
// popover) as the Calendar page's grid is read: a group of days, each a button named by its whole
// date and described by its marks (dayNames), the day that holds the keyboard told focused as
// the grid takes the keyboard and as the arrows move. Qt reads the grid as a table of bare day
// numbers, whose arrows read whole week rows, and leaves the current cell focused once hidden.
void readDays(QCalendarWidget* calendar);

// The reading of a grid given to readDays, registered with the kit's readers.
void registerDaysReader();

} // namespace kv::a11y

#include "gui/calendar/CalendarPage.h"

#include "gui/calendar/CalendarView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerCalendarPage()
{
    PageRegistry::registerPage(Section::Calendar,
                               [](AppStore& store, QWidget* parent) { return new CalendarView(store, parent); });
}

} // namespace kv

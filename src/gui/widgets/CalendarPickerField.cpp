#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/FormRow.h"

#include "core/model/Clock.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleDays.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/ReadablePopup.h"
#include "gui/widgets/ReturnRouter.h"
#include "gui/widgets/Theme.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kv {

namespace {

// QCalendarWidget's own parts carry no names: its month arrows would be read as bare buttons.
void nameCalendarParts(QCalendarWidget* calendar)
{
    calendar->setAccessibleName(QStringLiteral("Calendar"));
    const std::pair<const char*, QString> parts[] = {
        {"qt_calendar_prevmonth", QStringLiteral("Previous month")},
        {"qt_calendar_nextmonth", QStringLiteral("Next month")},
        {"qt_calendar_calendarview", QStringLiteral("Days")},
    };
    for (const auto& [objectName, name] : parts) {
        if (auto* part = calendar->findChild<QWidget*>(QLatin1String(objectName)))
            part->setAccessibleName(name);
    }
    // The grid of days holds the keyboard (Qt made it the calendar's focus proxy); read as the group
    // around it, the calendar does not say it has the focus too.
    if (auto* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
        a11y::lendFocus(calendar, days, QAccessible::Grouping);
    // Each day read by its whole date, as the Calendar page's grid reads it.
    a11y::readDays(calendar);
}

} // namespace

QString CalendarPickerField::formatDate(const QDate& date, const QLocale& locale)
{
    // The locale's long date without the weekday and with the short month name. Worked out once
    // per locale: cards and rows format a date on every refresh.
    thread_local QHash<QString, QString> patterns;
    auto known = patterns.constFind(locale.name());
    if (known == patterns.constEnd()) {
        static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
        static const QRegularExpression longMonth(QStringLiteral("M{4}"));
        QString pattern = locale.dateFormat(QLocale::LongFormat);
        pattern.remove(weekday);
        pattern.replace(longMonth, QStringLiteral("MMM"));
        known = patterns.insert(locale.name(), pattern.trimmed());
    }
    return locale.toString(date, *known);
}

CalendarPickerField::CalendarPickerField(const QString& label, const QDateTime& date, QWidget* parent)
    : QWidget(parent)
    , m_date(date)
    , m_button(new QPushButton(this))
    , m_popup(new QFrame(this, ReadablePopup::windowFlags()))
    , m_calendar(new QCalendarWidget(m_popup))
{
    auto* row = captionedRow(this, label);
    m_button->setObjectName(QStringLiteral("dateButton"));
    m_button->setIcon(icons::icon(QStringLiteral("calendar")));
    m_button->setText(formatDate(m_date.toLocalTime().date()));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &CalendarPickerField::togglePopup);

    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    ReadablePopup::install(m_popup, label, m_button);
    auto* column = new QVBoxLayout(m_popup);
    column->setContentsMargins(Theme::margins(Theme::Spacing::M));
    column->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setFixedWidth(280);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    nameCalendarParts(m_calendar);
    column->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Today"), m_popup);
    today->setObjectName(QStringLiteral("todayButton"));
    today->setAutoDefault(false);
    auto* done = new QPushButton(QStringLiteral("Done"), m_popup);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    buttons->addWidget(today);
    buttons->addStretch(1);
    buttons->addWidget(done);
    column->addLayout(buttons);

    // A day picked by mouse or keyboard is written at once, keeping the time of day.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const QDateTime local = m_date.toLocalTime();
        setDate(QDateTime(m_calendar->selectedDate(), local.time()));
    });
    connect(m_calendar, &QCalendarWidget::activated, m_popup, &QWidget::hide);
    connect(today, &QPushButton::clicked, this, [this] { setDate(Clock::now()); });
    connect(done, &QPushButton::clicked, m_popup, &QWidget::hide);
    // Return closes the calendar, as "Done" does.
    auto* keys = new ReturnRouter(m_popup);
    keys->setDefaultButton(done);
}

void CalendarPickerField::setDate(const QDateTime& date)
{
    if (date == m_date)
        return;
    m_date = date;
    const QDate day = m_date.toLocalTime().date();
    m_button->setText(formatDate(day));
    if (m_calendar->selectedDate() != day)
        m_calendar->setSelectedDate(day);
    emit dateChanged(m_date);
}

void CalendarPickerField::togglePopup()
{
    if (m_popup->isVisible())
        m_popup->hide();
    else
        showPopup();
}

void CalendarPickerField::showPopup()
{
    m_calendar->setSelectedDate(m_date.toLocalTime().date());
    m_popup->adjustSize();
    // Below the button, its left edges lined up.
    m_popup->move(m_button->mapToGlobal(QPoint(0, m_button->height() + 4)));
    m_popup->show();
    m_popup->activateWindow();
    m_calendar->setFocus();
}

} // namespace kv

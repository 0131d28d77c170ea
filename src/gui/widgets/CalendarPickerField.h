#pragma once

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QPushButton;

namespace kv {

// A labelled row whose button shows a date (abbreviated, current locale) and opens a calendar
// below it with "Today" and "Done". Picking a day writes the date at once (the time of day stays).
class CalendarPickerField : public QWidget
{
    Q_OBJECT

public:
    CalendarPickerField(const QString& label, const QDateTime& date, QWidget* parent = nullptr);

    // The date in the abbreviated style of the locale, e.g. "Feb 3, 2026" in English (US).
    static QString formatDate(const QDate& date, const QLocale& locale = QLocale());

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);

public slots:
    void togglePopup();

signals:
    void dateChanged(const QDateTime& date);

private:
    void showPopup();

    QDateTime m_date;
    QPushButton* m_button;
    QFrame* m_popup;
    QCalendarWidget* m_calendar;
};

} // namespace kv

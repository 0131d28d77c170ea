#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class AppStore;
class DayDetail;
class DayGrid;
class LedgerFigures;
class MiniStat;

// The Calendar section: one month as a grid of day cells from the Sunday on or before its first day,
// the month's In / Out / Net (transfers in neither), and beside it the chosen day's panel, from which
// a transaction is added on that day or deleted. All of its state is view state.
class CalendarPage : public QWidget
{
    Q_OBJECT

public:
    CalendarPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);

    QDateTime month() const { return m_month; }

    void shift(int months);
    void goToToday();
    void selectDay(const QDateTime& day);
    // Opens the editor for a new transaction on the panel's day; null when no editor is installed.
    QDialog* openAddSheet();

private:
    QWidget* buildCalendarPane();
    void refresh();
    void refreshMonth();
    QDateTime panelDay() const;

    AppStore& m_store;
    LedgerFigures& m_ledgerFigures;
    QDateTime m_month;
    std::optional<QDateTime> m_selectedDay;
    QLabel* m_title = nullptr;
    MiniStat* m_in = nullptr;
    MiniStat* m_out = nullptr;
    MiniStat* m_net = nullptr;
    DayGrid* m_grid = nullptr;
    DayDetail* m_detail = nullptr;
};

// Registers the Calendar page with the main window's page registry.
void registerCalendarPage();

} // namespace kv

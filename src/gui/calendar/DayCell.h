#pragma once

#include "core/finance/CalendarFigures.h"

#include <QAbstractButton>
#include <QDate>

#include <optional>

namespace kv {

// One cell of the month grid: the day number (white on an accent circle for today), and for a day
// with transactions its absolute net, coloured by sign, and a dot for each of its first four. A
// button, so a click and a screen reader's press both select the day.
class DayCell : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 64;

    explicit DayCell(QWidget* parent = nullptr);

    // `netText` is the absolute net's money text, shown only when `figures` holds a transaction.
    void present(const QDate& day, bool inMonth, bool selected, bool today, const calendar::DayFigures& figures,
                 const QString& netText);
    // The blank cell of a day the calendar cannot represent.
    void showBlank();

    QDate day() const { return m_day; }
    bool inMonth() const { return m_inMonth; }
    bool isSelectedDay() const { return m_selected; }
    bool isToday() const { return m_today; }
    const calendar::DayFigures& figures() const { return m_figures; }
    QString netText() const { return m_figures.count > 0 ? m_netText : QString(); }
    // The net as drawn at the cell's width: one line, in a type shrunk to as little as 70 % of its
    // size to fit, ending in "…" where even that is too wide; empty for a day without transactions.
    QString shownNet() const;
    // The type the net is drawn in, and the width it is drawn into.
    QFont netFont() const;
    qreal netRoom() const;
    bool netIsNegative() const { return m_figures.net < 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleText();

    QDate m_day;
    bool m_inMonth = false;
    bool m_selected = false;
    bool m_today = false;
    calendar::DayFigures m_figures;
    QString m_netText;
};

} // namespace kv

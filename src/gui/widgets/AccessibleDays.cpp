#include "gui/widgets/AccessibleDays.h"

#include "core/model/Clock.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleCell.h"
#include "gui/widgets/AccessibleReaders.h"
#include "gui/widgets/DayNames.h"
#include "gui/widgets/KeptReadings.h"

#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QEvent>
#include <QTableView>
#include <QTimer>

namespace kv::a11y {
namespace {

constexpr char kDaysProperty[] = "kvAccessibleDays";

// The calendar whose grid `view` is.
QCalendarWidget* calendarOf(const QWidget* view)
{
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
        if (auto* calendar = qobject_cast<QCalendarWidget*>(up))
            return calendar;
    }
    return nullptr;
}

// The day a cell of the grid shows. The grid starts on the week of the shown month's first day,
// a week earlier where the first day falls on the first column, below the row of weekday names;
// a cell whose number is not that day's is not taken for it.
QDate dayOf(const QTableView* view, int row, int column)
{
    const QCalendarWidget* calendar = calendarOf(view);
    const QAbstractItemModel* model = view->model();
    if (!calendar || !model || row < 1 || column < 0)
        return {};
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    const int firstColumn = (first.dayOfWeek() - calendar->firstDayOfWeek() + 7) % 7;
    const int week = row - 1 - (firstColumn == 0 ? 1 : 0);
    const QDate day = first.addDays(7 * week + column - firstColumn);
    if (model->index(row, column).data(Qt::DisplayRole).toInt() != day.day())
        return {};
    return day;
}

// Qt numbers a table's children as its view does when it tells their focus: a row of headers and
// a column of headers before the cells, hidden or not.
int childIndex(const QAbstractItemModel* model, int row, int column)
{
    return (row + 1) * (model->columnCount() + 1) + column + 1;
}

class DayItem : public AccessibleCell
{
public:
    DayItem(QTableView* view, int row, int column)
        : AccessibleCell(view)
        , m_row(row)
        , m_column(column)
    {
    }

    QTableView* view() const { return static_cast<QTableView*>(host()); }
    QModelIndex index() const { return view()->model() ? view()->model()->index(m_row, m_column) : QModelIndex(); }
    QModelIndex cellIndex() const override { return index(); }
    QDate day() const { return dayOf(view(), m_row, m_column); }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        const QDate shown = day();
        switch (type) {
        case QAccessible::Name:
            // The weekday names above the days are read as they are drawn.
            return shown.isValid() ? dayNames::name(shown) : index().data(Qt::DisplayRole).toString();
        case QAccessible::Description: {
            if (!shown.isValid())
                return {};
            const QCalendarWidget* calendar = calendarOf(view());
            const bool today = shown == Clock::now().toLocalTime().date();
            return dayNames::marks(today, calendar && calendar->selectedDate() == shown).join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }

    QAccessible::Role role() const override { return day().isValid() ? QAccessible::Button : QAccessible::StaticText; }

    QAccessible::State state() const override
    {
        QAccessible::State state = placeState();
        if (state.invalid || !day().isValid())
            return state;
        if (!(index().flags() & Qt::ItemIsEnabled))
            state.disabled = true;
        state.focusable = true;
        state.focused = view()->isVisible() && view()->hasFocus() && view()->currentIndex() == index();
        state.selectable = true;
        state.selected = view()->selectionModel() && view()->selectionModel()->isSelected(index());
        return state;
    }

    QStringList actionNames() const override
    {
        return isValid() && day().isValid() ? QStringList{pressAction()} : QStringList();
    }

    // A press is a click on the day, as on the Calendar page's grid.
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && day().isValid())
            click();
    }

private:
    int m_row;
    int m_column;
};

// The grid: a group of its weekday names and days, in Qt's numbering of a table's children (its
// focus events name them so), the header places being none.
class DayGroup : public QAccessibleWidget
{
public:
    explicit DayGroup(QTableView* view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        return model ? (model->rowCount() + 1) * (model->columnCount() + 1) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || index < 0 || index >= childCount())
            return nullptr;
        const int row = index / (model->columnCount() + 1) - 1;
        const int column = index % (model->columnCount() + 1) - 1;
        if (row < 0 || column < 0)
            return nullptr;
        if (QAccessibleInterface* known = m_items.find(index))
            return known;
        return m_items.keep(index, new DayItem(view(), row, column));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const DayItem*>(child);
        if (!item || item->view() != view() || !item->isValid())
            return -1;
        return childIndex(view()->model(), item->index().row(), item->index().column());
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(childIndex(view()->model(), index.row(), index.column())) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid()
                   ? child(childIndex(view()->model(), current.row(), current.column()))
                   : nullptr;
    }

private:
    mutable KeptReadings m_items;
};

// Tells the day that holds the keyboard focused once the grid has taken it: Qt tells only the
// grid then, which the reader reads without a date.
class FocusedDay : public QObject
{
public:
    explicit FocusedDay(QTableView* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn && QAccessible::isActive())
            QTimer::singleShot(0, this, [this] { tell(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void tell()
    {
        const QModelIndex current = m_view->currentIndex();
        if (!m_view->hasFocus() || !current.isValid() || !m_view->model())
            return;
        QAccessibleEvent focus(m_view, QAccessible::Focus);
        focus.setChild(childIndex(m_view->model(), current.row(), current.column()));
        QAccessible::updateAccessibility(&focus);
    }

    QTableView* m_view;
};

} // namespace

void readDays(QCalendarWidget* calendar)
{
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!view || view->property(kDaysProperty).toBool())
        return;
    install();
    view->setProperty(kDaysProperty, true);
    new FocusedDay(view);
    // Qt may already have read the grid as its table (its name was set); that reading gives way.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(view);
    if (known && !dynamic_cast<DayGroup*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

namespace {

QAccessibleInterface* answerDays(QObject* object)
{
    auto* view = qobject_cast<QTableView*>(object);
    return view && view->property(kDaysProperty).toBool() ? new DayGroup(view) : nullptr;
}

} // namespace

void registerDaysReader()
{
    registerReader(ReaderRank::Days, &answerDays);
}

} // namespace kv::a11y

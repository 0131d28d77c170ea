/*
 * Builds the Calendar page: a header with Today, a month pane (arrows, title, In / Out / Net
 * stats, weekday names, the day grid) and the day detail pane, split by a divider. Its state is
 * m_month, the start of the shown month, and m_selectedDay, which when absent makes the panel
 * follow the current time. refresh redraws both panes inside one windowed call on the ledger
 * figures; shift redraws only the month, as the panel's day stays the same. Store changes that
 * touch transactions, exchange rates or settings trigger refresh. Adding opens a transaction
 * editor from the page registry, prefilled with the panel's day and the base currency.
 */
#include "gui/calendar/CalendarPage.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/CalendarFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/calendar/DayCell.h"
#include "gui/calendar/DayDetail.h"
#include "gui/calendar/DayGrid.h"
#include "gui/calendar/MiniStat.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kPaneMinWidth = 460;

// Builds a month arrow whose accessible name and tooltip are the same text.
QToolButton* chevron(const QString& symbol, const QString& name, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(symbol));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    tooltips::set(button, name);
    return button;
}

} // namespace

CalendarPage::CalendarPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_ledgerFigures(figures)
    , m_month(dates::startOfMonth(Clock::now()))
{
    setObjectName(QStringLiteral("calendarPage"));
    auto* frame = new PageFrame(this, tr("Calendar"));
    PageHeader* header = frame->header();
    auto* today = new QPushButton(tr("Today"));
    today->setObjectName(QStringLiteral("calendarToday"));
    connect(today, &QPushButton::clicked, this, &CalendarPage::goToToday);
    header->addActionWidget(today);

    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(buildCalendarPane(), 1);
    panes->addWidget(new Divider(Qt::Vertical));
    m_detail = new DayDetail(store);
    // The returned sheet is not needed here; it deletes itself when closed.
    connect(m_detail, &DayDetail::addRequested, this, [this] { openAddSheet(); });
    panes->addWidget(m_detail);
    // The month and the day's detail are panes that reach the page's edges, split by a line.
    frame->addLayout(panes, 1);

    // Changes to other parts of the document leave the page as it is.
    connect(&m_store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        // The month and the day panel show transactions in the base currency, and nothing else.
        if (change.touches(DocumentChange::Transactions | DocumentChange::FxRates | DocumentChange::Settings))
            refresh();
    });
    refresh();
}

QWidget* CalendarPage::buildCalendarPane()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("calendarPane"));
    pane->setMinimumWidth(kPaneMinWidth);
    auto* column = new QVBoxLayout(pane);
    const int standard = Theme::spacing(Theme::Spacing::L);
    column->setContentsMargins(0, standard, 0, standard);
    column->setSpacing(12);

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(standard, 0, standard, 0);
    auto* previous = chevron(QStringLiteral("chevron.left"), tr("Previous month"), QStringLiteral("calendarPrevious"));
    auto* next = chevron(QStringLiteral("chevron.right"), tr("Next month"), QStringLiteral("calendarNext"));
    connect(previous, &QToolButton::clicked, this, [this] { shift(-1); });
    connect(next, &QToolButton::clicked, this, [this] { shift(1); });
    QFont titleFont = Theme::font(Theme::TextStyle::Title2);
    titleFont.setBold(true);
    m_title = Labels::make(QString(), Theme::TextStyle::Title2, QColor());
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("calendarMonthTitle"));
    headerRow->addWidget(previous);
    headerRow->addStretch(1);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(next);
    column->addLayout(headerRow);

    auto* stats = new StepGridLayout({3, 1}, nullptr, 10, 6);
    stats->setContentsMargins(standard, 0, standard, 0);
    m_in = new MiniStat(tr("In"));
    m_out = new MiniStat(tr("Out"));
    m_net = new MiniStat(tr("Net"));
    m_in->setObjectName(QStringLiteral("calendarIn"));
    m_out->setObjectName(QStringLiteral("calendarOut"));
    m_net->setObjectName(QStringLiteral("calendarNet"));
    for (MiniStat* stat : {m_in, m_out, m_net})
        stats->addWidget(stat, 1);
    column->addLayout(stats);

    auto* weekdays = new QHBoxLayout;
    weekdays->setContentsMargins(8, 0, 8, 0);
    weekdays->setSpacing(4);
    for (const QString& name : calendar::weekdayNames()) {
        QLabel* label = Labels::secondary(name, Theme::TextStyle::Caption2);
        label->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(label, 1);
    }
    column->addLayout(weekdays);

    m_grid = new DayGrid;
    // The grid hands over a date; it becomes the start of that day, the form m_selectedDay and the
    // detail panel use.
    connect(m_grid, &DayGrid::dayChosen, this, [this](const QDate& day) { selectDay(dates::startOfDay(day)); });
    column->addWidget(m_grid);
    column->addStretch(1);
    return pane;
}

void CalendarPage::shift(int months)
{
    // The chosen day stays as it was, even outside the new month; refreshMonth marks it only where
    // it appears in the grid.
    m_month = calendar::shiftMonth(m_month, months);
    refreshMonth();
}

void CalendarPage::goToToday()
{
    const QDateTime now = Clock::now();
    m_month = dates::startOfMonth(now);
    // Today is chosen explicitly, not left empty, so the panel stays on this day.
    m_selectedDay = now;
    refresh();
}

void CalendarPage::selectDay(const QDateTime& day)
{
    m_selectedDay = day;
    refresh();
}

QDateTime CalendarPage::panelDay() const
{
    // With no chosen day, the panel shows the current time, read afresh at each refresh.
    return m_selectedDay.value_or(Clock::now());
}

QDialog* CalendarPage::openAddSheet()
{
    SheetRequest request{m_store, this};
    request.transaction.date = panelDay();
    request.transaction.currency = m_store.data().settings.baseCurrency;
    QDialog* sheet = PageRegistry::createSheet(SheetKind::TransactionEditor, request);
    // Null when no transaction editor is registered.
    if (!sheet)
        return nullptr;
    // The sheet deletes itself on close, so the page keeps no pointer to it; open shows it and
    // returns at once.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void CalendarPage::refresh()
{
    // Both panes are redrawn inside a single windowed call on the ledger figures.
    m_ledgerFigures.windowed([this] {
        refreshMonth();
        m_detail->setDay(panelDay());
    });
}

void CalendarPage::refreshMonth()
{
    const AppData& data = m_store.data();
    const QString symbol = money::baseSymbol(data);
    const QDate shown = dates::localDate(m_month);
    m_title->setText(QLocale().toString(shown, QStringLiteral("MMMM yyyy")));

    const Totals totals = m_ledgerFigures.totalsInMonthOf(m_month);
    // Example: income 1200 and expenses 1500 give a net of -300, shown in red; a net of zero is
    // green.
    const double net = totals.income - totals.expenses;
    m_in->setValue(money::format(totals.income, symbol), Theme::green());
    m_out->setValue(money::format(totals.expenses, symbol), Theme::red());
    m_net->setValue(money::format(net, symbol), net < 0 ? Theme::red() : Theme::green());

    // One entry per grid cell; an empty entry is a blank cell.
    const QList<std::optional<QDateTime>> days = calendar::monthCells(m_month);
    QDateTime from;
    QDateTime to;
    // from ends up as the first cell's day and to as the last, so one query covers the whole grid,
    // including the days of the neighbouring months.
    for (const auto& day : days) {
        if (!day)
            continue;
        if (!from.isValid())
            from = *day;
        to = *day;
    }
    const QHash<QDate, calendar::DayFigures> figures =
        from.isValid() ? calendar::dayFigures(data, from, dates::addDays(to, 1)) : QHash<QDate, calendar::DayFigures>{};
    const QDate today = Clock::today();
    const std::optional<QDate> selected =
        m_selectedDay ? std::optional<QDate>(dates::localDate(*m_selectedDay)) : std::nullopt;
    const QList<DayCell*>& cells = m_grid->cells();
    // Bounded by both lists, so a grid and a month of different lengths never index past either.
    for (int i = 0; i < cells.size() && i < days.size(); ++i) {
        if (!days[i]) {
            cells[i]->showBlank();
            continue;
        }
        const QDate day = dates::localDate(*days[i]);
        // A day without transactions gets default figures, whose count is zero, so its cell shows
        // no net or dots.
        const calendar::DayFigures dayFigures = figures.value(day);
        // Days of the neighbouring months fail this test and are drawn dimmed.
        const bool inMonth = day.year() == shown.year() && day.month() == shown.month();
        cells[i]->present(day, inMonth, selected && *selected == day, day == today, dayFigures,
                          dayFigures.count > 0 ? money::format(std::abs(dayFigures.net), symbol) : QString());
    }
    m_grid->settle(m_title->text());
}

void registerCalendarPage()
{
    // The factory the page registry calls to create this page.
    PageRegistry::registerPage(Section::Calendar, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new CalendarPage(store, figures, parent);
    });
}

} // namespace kv

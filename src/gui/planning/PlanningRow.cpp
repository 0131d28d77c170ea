#include "gui/planning/PlanningRow.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CardActions.h"
#include "gui/widgets/GridMotion.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/Theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>

namespace kv {

PlanningRow::PlanningRow(QWidget* parent)
    : QFrame(parent)
{
    // A click on the row leaves the focus where it was.
    CardActions::install(this, {.edit = [this] { emit editRequested(); },
                                .menu = [this] { return makeMenu(); },
                                .doubleClickEdits = true,
                                .focus = Qt::TabFocus});
}

QMenu* PlanningRow::makeMenu()
{
    // The row may be dropped while its menu is open (the document changed meanwhile), and the menu,
    // its child, then simply goes with it.
    return CardActions::menuOnce(
        this, QStringLiteral("rowMenu"),
        {{QStringLiteral("Edit"), QStringLiteral("rowEditAction"), [this] { emit editRequested(); }},
         {QStringLiteral("Delete"), QStringLiteral("rowDeleteAction"), [this] { emit deleteRequested(); }}});
}

void PlanningRow::paintEvent(QPaintEvent*)
{
    // The inset list's rounded row background.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    p.drawPath(paint::roundedRect(QRectF(rect()), 10));
    if (hasFocus())
        paint::focusRing(p, QRectF(rect()), 10);
}

namespace {

// The pause before the rows past the filled screenful are made, so that screenful is painted and
// the first input served first. They are then made in one go: each return to the event loop in
// between costs a relayout and repaint of the page, more than the rows themselves.
constexpr int kIdleStartMs = 50;
// How far past the visible part rows are made ahead of the scrolling, in viewport heights.
constexpr double kAhead = 0.5;
// The visible height assumed before the column is shown in a sized view.
constexpr int kUnknownViewport = 600;
// The height a line is taken to have before any exists to measure.
constexpr int kUnknownLine = 60;

// The height the grid gives a row: its wish held to its own limits.
int heightOf(const QWidget* row)
{
    return std::clamp(row->sizeHint().height(), row->minimumHeight(), row->maximumHeight());
}

} // namespace

RowColumn::RowColumn(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_rest(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
    , m_idle(new QTimer(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_grid->setAlignment(Qt::AlignTop);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleStartMs);
    connect(m_idle, &QTimer::timeout, this, &RowColumn::buildMoreWhenIdle);
}

RowColumn::~RowColumn()
{
    // The spacer belongs to the grid only while rows are still to come.
    m_grid->removeItem(m_rest);
    delete m_rest;
}

void RowColumn::follow(QScrollArea* area)
{
    m_area = area;
    m_viewport = area->viewport();
    m_viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowColumn::fillView);
}

void RowColumn::setSpacing(int horizontal, int vertical)
{
    m_grid->setHorizontalSpacing(horizontal);
    m_grid->setVerticalSpacing(vertical);
}

void RowColumn::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    place(0);
    fillView();
}

void RowColumn::arrange(const QList<QUuid>& ids, Make make, Update update)
{
    // A repeated id (a damaged file can hold one) keys its second row apart from the first.
    QList<QString> keys;
    keys.reserve(ids.size());
    QHash<QUuid, int> seen;
    for (const QUuid& id : ids)
        keys.append(id.toString(QUuid::WithoutBraces) + QLatin1Char('#') + QString::number(seen[id]++));

    if (m_motion)
        m_motion->capture();
    QHash<QString, QWidget*> old;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        old.insert(m_keys.at(i), m_rows.at(i));

    m_make = std::move(make);
    m_update = std::move(update);
    m_keys = keys;

    // Every row that stays is kept, so the run of made rows reaches at least the last of them.
    int made = 0;
    for (int i = 0; i < int(keys.size()); ++i) {
        if (old.contains(keys.at(i)))
            made = i + 1;
    }
    QList<QWidget*> rows;
    rows.reserve(made);
    for (int i = 0; i < made; ++i) {
        QWidget* row = old.take(keys.at(i));
        if (!row) {
            row = m_make(i);
            row->setParent(this);
        }
        rows.append(row);
    }
    for (QWidget* gone : std::as_const(old)) {
        if (m_motion)
            m_motion->depart(gone);
        gone->deleteLater();
    }
    for (QWidget* gone : std::as_const(old))
        gone->hide();

    const bool sameOrder = rows == m_rows;
    m_rows = rows;
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_update(m_rows.at(i), i);
    if (sameOrder)
        reserveRest();
    else
        place(0);
    fillView();
    if (m_motion)
        m_motion->play();
}

QWidget* RowColumn::rowAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (index >= builtCount())
        buildThrough(index + 1);
    return m_rows.at(index);
}

void RowColumn::buildThrough(int total)
{
    total = std::min(total, count());
    const int first = builtCount();
    if (total <= first)
        return;
    while (builtCount() < total)
        makeNext();
    place(first);
}

QWidget* RowColumn::makeNext()
{
    const int index = builtCount();
    QWidget* row = m_make(index);
    row->setParent(this);
    m_rows.append(row);
    m_update(row, index);
    return row;
}

int RowColumn::wantedBottom() const
{
    if (!m_area || !m_area->widget())
        return int(kUnknownViewport * (1 + kAhead));
    const int view = m_area->isVisible() ? m_area->viewport()->height() : kUnknownViewport;
    const int top = m_area->verticalScrollBar()->value();
    // The column's own top inside the scrolled content (a page can put a card above it).
    const int offset = m_area->widget()->isAncestorOf(this) ? mapTo(m_area->widget(), QPoint(0, 0)).y() : 0;
    return top + int(view * (1 + kAhead)) - offset;
}

int RowColumn::builtHeight() const
{
    int height = 0;
    for (int line = 0; line * m_columns < builtCount(); ++line) {
        int tallest = 0;
        for (int c = 0; c < m_columns && line * m_columns + c < builtCount(); ++c)
            tallest = std::max(tallest, heightOf(m_rows.at(line * m_columns + c)));
        height += tallest + (line > 0 ? m_grid->verticalSpacing() : 0);
    }
    return height;
}

void RowColumn::fillView()
{
    const int first = builtCount();
    if (first < count()) {
        const int wanted = wantedBottom();
        int height = builtHeight();
        while (builtCount() < count() && height < wanted) {
            // One line at a time, measured as it is made.
            const int from = builtCount();
            const int to = std::min(count(), (from / m_columns + 1) * m_columns);
            int tallest = 0;
            while (builtCount() < to)
                tallest = std::max(tallest, heightOf(makeNext()));
            height += tallest + m_grid->verticalSpacing();
        }
        if (builtCount() > first)
            place(first);
    }
    if (builtCount() < count() && isVisible() && !m_idle->isActive())
        m_idle->start(kIdleStartMs);
}

void RowColumn::buildMoreWhenIdle()
{
    if (isVisible())
        buildThrough(count());
}

void RowColumn::place(int first)
{
    // Showing a row in a visible column lays the whole grid out at once, every row again: with the
    // grid off while rows are shown, it is laid out once, after the last.
    m_grid->setEnabled(false);
    m_grid->removeItem(m_rest);
    if (first == 0) {
        for (QWidget* row : std::as_const(m_rows))
            m_grid->removeWidget(row);
    }
    for (int i = first; i < int(m_rows.size()); ++i) {
        m_grid->addWidget(m_rows.at(i), i / m_columns, i % m_columns);
        m_rows.at(i)->show();
    }
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    reserveRest();
    m_grid->setEnabled(true);
    if (isVisible())
        m_grid->activate();
    // Kept rows that moved are read where they now show.
    a11y::followLayoutOrder(this);
}

void RowColumn::reserveRest()
{
    // The rows still to be made keep their room, so the scroll bar tells the list's length.
    m_grid->removeItem(m_rest);
    const int lines = (builtCount() + m_columns - 1) / m_columns;
    const int allLines = (count() + m_columns - 1) / m_columns;
    if (allLines <= lines)
        return;
    const int perLine = lines > 0 ? (builtHeight() + m_grid->verticalSpacing()) / lines : kUnknownLine;
    m_rest->changeSize(0, perLine * (allLines - lines) - m_grid->verticalSpacing(), QSizePolicy::Minimum,
                       QSizePolicy::Fixed);
    m_grid->addItem(m_rest, lines, 0, 1, m_columns);
}

bool RowColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is recognised by its address alone: it also reports while the area closes in its
    // own destructor, when calling the area is undefined.
    if (event->type() == QEvent::Resize && watched == m_viewport)
        fillView();
    return QWidget::eventFilter(watched, event);
}

void RowColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fillView();
}

} // namespace kv

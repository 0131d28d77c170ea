#include "gui/planning/PlanningRow.h"

#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

PlanningRow::PlanningRow(QWidget* parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void PlanningRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit editRequested();
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void PlanningRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    QAction* edit = menu.addAction(QStringLiteral("Edit"));
    QAction* remove = menu.addAction(QStringLiteral("Delete"));
    const QPointer<PlanningRow> self(this);
    QAction* chosen = menu.exec(event->globalPos());
    // The row may be gone once the menu returns (the document changed meanwhile).
    if (!self)
        return;
    if (chosen == edit)
        emit editRequested();
    else if (chosen == remove)
        emit deleteRequested();
}

void PlanningRow::paintEvent(QPaintEvent*)
{
    // The inset list's rounded row background.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    p.drawPath(paint::roundedRect(QRectF(rect()), 10));
}

RowColumn::RowColumn(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_grid->setAlignment(Qt::AlignTop);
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
    place();
}

void RowColumn::arrange(const QList<QUuid>& ids, const std::function<QWidget*(int index)>& make,
                        const std::function<void(QWidget* row, int index)>& update)
{
    // A repeated id (a damaged file can hold one) keys its second row apart from the first.
    QList<QString> keys;
    keys.reserve(ids.size());
    QHash<QUuid, int> seen;
    for (const QUuid& id : ids)
        keys.append(id.toString(QUuid::WithoutBraces) + QLatin1Char('#') + QString::number(seen[id]++));

    QHash<QString, QWidget*> old;
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        old.insert(m_keys.at(i), m_rows.at(i));

    QList<QWidget*> rows;
    rows.reserve(ids.size());
    for (int i = 0; i < int(keys.size()); ++i) {
        QWidget* row = old.take(keys.at(i));
        if (!row) {
            row = make(i);
            row->setParent(this);
        }
        rows.append(row);
    }
    for (QWidget* gone : std::as_const(old))
        gone->deleteLater();
    for (QWidget* gone : std::as_const(old))
        gone->hide();

    const bool sameOrder = rows == m_rows;
    m_rows = rows;
    m_keys = keys;
    for (int i = 0; i < int(m_rows.size()); ++i)
        update(m_rows.at(i), i);
    if (!sameOrder)
        place();
}

void RowColumn::place()
{
    for (QWidget* row : std::as_const(m_rows))
        m_grid->removeWidget(row);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        m_grid->addWidget(m_rows.at(i), i / m_columns, i % m_columns);
        m_rows.at(i)->show();
    }
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

} // namespace kv

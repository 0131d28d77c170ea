#include "gui/planning/goals/GoalRow.h"

#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Pill.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

namespace {

QColor statusColor(planning::GoalStatus::Kind kind)
{
    switch (kind) {
    case planning::GoalStatus::Kind::Reached:
        return Theme::positive();
    case planning::GoalStatus::Kind::Overdue:
        return Theme::negative();
    case planning::GoalStatus::Kind::PerMonth:
        break;
    }
    return Theme::indigo();
}

// The height of two lines of `font`: every row's description has the same font, and looking its
// metrics up costs more than the rest of the description's setup.
int twoLines(const QFont& font)
{
    static QString measured;
    static int height = -1;
    const QString key = font.key();
    if (height < 0 || key != measured) {
        measured = key;
        height = QFontMetrics(font).lineSpacing() * 2 + 2;
    }
    return height;
}

} // namespace

GoalRow::GoalRow(QWidget* parent)
    : PlanningRow(parent)
    , m_ring(new Ring(0, Theme::indigo(), 4, this))
    , m_name(Labels::oneLine(QString(), Theme::TextStyle::Body, QColor(), this))
    , m_amounts(Labels::oneLine(QString(), Theme::TextStyle::Body, Theme::secondaryLabel(), this))
    , m_bar(new ProgressBar(0, Theme::indigo(), 6, this))
{
    setObjectName(QStringLiteral("goalRow"));
    m_name->setObjectName(QStringLiteral("goalName"));
    m_amounts->setObjectName(QStringLiteral("goalAmounts"));
    m_ring->setObjectName(QStringLiteral("goalRing"));
    m_bar->setObjectName(QStringLiteral("goalBar"));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    // The name gives way to the amounts, which never lose a digit: a long name ends in "…".
    Labels::elideToFit(m_name);
    m_amounts->setFont(Theme::font(13, QFont::DemiBold));

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(Theme::spacing(Theme::Spacing::M), 6, Theme::spacing(Theme::Spacing::M), 6);
    line->setSpacing(12);
    m_ring->setFixedSize(34, 34);
    line->addWidget(m_ring, 0, Qt::AlignVCenter);
    m_column = new QVBoxLayout;
    m_column->setSpacing(3);
    m_top = new QHBoxLayout;
    m_top->setSpacing(4);
    m_top->addWidget(m_name);
    m_top->addStretch(1);
    m_top->addWidget(m_amounts);
    m_column->addLayout(m_top);
    m_column->addWidget(m_bar);
    // A layout, not a widget of its own: the date line is left out of the column whole while it
    // holds nothing shown, and every row spares a widget.
    m_dateLine = new QHBoxLayout;
    m_dateLine->setSpacing(6);
    m_dateLine->addStretch(1);
    m_column->addLayout(m_dateLine);
    line->addLayout(m_column, 1);
}

// The date, the status pill and the description are made the first time the row's goal has
// them: many goals have no date and most no description, and every widget a row makes costs its
// opening. Each takes the place (and the reading order) it would have had if made with the row.

QLabel* GoalRow::dateLabel()
{
    if (!m_date) {
        m_date = Labels::oneLine(QString(), Theme::TextStyle::Caption2, Theme::secondaryLabel(), this);
        m_date->setObjectName(QStringLiteral("goalDate"));
        m_dateLine->insertWidget(0, m_date);
        if (m_desc)
            m_date->stackUnder(m_desc);
    }
    return m_date;
}

Pill* GoalRow::pill()
{
    if (!m_pill) {
        m_pill = new Pill(QString(), Theme::indigo(), this);
        m_pill->setObjectName(QStringLiteral("goalStatus"));
        m_dateLine->insertWidget(m_date ? 1 : 0, m_pill);
        if (m_desc)
            m_pill->stackUnder(m_desc);
    }
    return m_pill;
}

QLabel* GoalRow::descriptionLabel()
{
    if (!m_desc) {
        m_desc = Labels::secondary(QString(), Theme::TextStyle::Caption2, this);
        m_desc->setObjectName(QStringLiteral("goalDescription"));
        QFont italic = m_desc->font();
        italic.setItalic(true);
        m_desc->setFont(italic);
        m_desc->setWordWrap(true);
        m_desc->setMaximumHeight(twoLines(italic));
        m_column->addWidget(m_desc);
    }
    return m_desc;
}

void GoalRow::setGoal(const SavingsGoal& goal, const QDate& today)
{
    // Every row is offered every change of the goals: an unchanged one is left as it is (its
    // texts and pill cost local-time conversions).
    if (m_goal == goal && m_today == today)
        return;
    m_goal = goal;
    m_today = today;
    const QString symbol = Currencies::symbol(goal.currency);
    const double progress = planning::goalProgress(goal);
    m_ring->setProgress(progress);
    m_bar->setFraction(progress);
    m_name->setText(goal.name);
    if (goal.recurring && !m_recurring) {
        // Made for the first recurring goal the row shows: most goals never need the mark.
        m_recurring = new IconLabel(this);
        m_recurring->setObjectName(QStringLiteral("goalRecurringMark"));
        m_recurring->setIcon(QStringLiteral("arrow.triangle.2.circlepath"), 10, Theme::secondaryLabel());
        m_recurring->setAccessibleName(QStringLiteral("Recurring goal"));
        m_recurring->setToolTip(QStringLiteral("Recurring goal"));
        m_top->insertWidget(1, m_recurring);
        // Read and stacked where it stands: between the name and the amounts.
        m_recurring->stackUnder(m_amounts);
    }
    if (m_recurring)
        m_recurring->setVisible(goal.recurring);
    const QString amounts =
        money::format(goal.saved, symbol) + QStringLiteral(" / ") + money::format(goal.target, symbol);
    m_amounts->setText(amounts);
    a11y::readWithCaption(m_amounts, goal.name);
    const std::optional<planning::GoalStatus> status =
        goal.targetDate ? planning::goalStatus(goal) : std::optional<planning::GoalStatus>();
    if (goal.targetDate || m_date)
        dateLabel()->setVisible(goal.targetDate.has_value());
    if (status || m_pill)
        pill()->setVisible(status.has_value());
    if (goal.targetDate) {
        m_date->setText(QStringLiteral("by ") + planning::abbreviatedDate(dates::localDate(*goal.targetDate)));
        if (status) {
            m_pill->setText(status->text);
            m_pill->setTint(statusColor(status->kind));
            m_pill->setAccessibleName(status->text);
        }
    }
    if (!goal.desc.isEmpty() || m_desc) {
        descriptionLabel()->setText(goal.desc);
        m_desc->setVisible(!goal.desc.isEmpty());
    }
    const QString percent = QString::number(int(std::clamp(progress, 0.0, 1.0) * 100)) + QStringLiteral("% saved");
    m_ring->setAccessibleName(goal.name);
    m_ring->setAccessibleDescription(percent);
    m_bar->setAccessibleName(goal.name);
    a11y::setValue(m_bar, std::clamp(progress, 0.0, 1.0) * 100);
    // Its figures, date and status are its own labels and its ring, read after its name; a
    // description saying them again had a screen reader read each twice.
    setAccessibleName(goal.name);
}

} // namespace kv

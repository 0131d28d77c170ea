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
    , m_name(Labels::body(QString(), this))
    , m_recurring(new IconLabel(this))
    , m_amounts(Labels::secondary(QString(), Theme::TextStyle::Body, this))
    , m_bar(new ProgressBar(0, Theme::indigo(), 6, this))
    , m_dateLine(new QWidget(this))
    , m_date(Labels::secondary(QString(), Theme::TextStyle::Caption2, m_dateLine))
    , m_pill(new Pill(QString(), Theme::indigo(), m_dateLine))
    , m_desc(Labels::secondary(QString(), Theme::TextStyle::Caption2, this))
{
    setObjectName(QStringLiteral("goalRow"));
    m_name->setObjectName(QStringLiteral("goalName"));
    m_amounts->setObjectName(QStringLiteral("goalAmounts"));
    m_date->setObjectName(QStringLiteral("goalDate"));
    m_pill->setObjectName(QStringLiteral("goalStatus"));
    m_desc->setObjectName(QStringLiteral("goalDescription"));
    m_ring->setObjectName(QStringLiteral("goalRing"));
    m_bar->setObjectName(QStringLiteral("goalBar"));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_amounts->setFont(Theme::font(13, QFont::DemiBold));
    m_recurring->setIcon(QStringLiteral("arrow.triangle.2.circlepath"), 10, Theme::secondaryLabel());
    m_recurring->setAccessibleName(QStringLiteral("Recurring goal"));
    m_recurring->setToolTip(QStringLiteral("Recurring goal"));
    QFont italic = m_desc->font();
    italic.setItalic(true);
    m_desc->setFont(italic);
    m_desc->setWordWrap(true);
    m_desc->setMaximumHeight(twoLines(italic));

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(Theme::spacing(Theme::Spacing::M), 6, Theme::spacing(Theme::Spacing::M), 6);
    line->setSpacing(12);
    m_ring->setFixedSize(34, 34);
    line->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_name);
    top->addWidget(m_recurring);
    top->addStretch(1);
    top->addWidget(m_amounts);
    column->addLayout(top);
    column->addWidget(m_bar);
    auto* dateLayout = new QHBoxLayout(m_dateLine);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(6);
    dateLayout->addWidget(m_date);
    dateLayout->addWidget(m_pill);
    dateLayout->addStretch(1);
    column->addWidget(m_dateLine);
    column->addWidget(m_desc);
    line->addLayout(column, 1);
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
    m_recurring->setVisible(goal.recurring);
    const QString amounts =
        money::format(goal.saved, symbol) + QStringLiteral(" / ") + money::format(goal.target, symbol);
    m_amounts->setText(amounts);
    m_dateLine->setVisible(goal.targetDate.has_value());
    QString spoken = amounts;
    if (goal.targetDate) {
        m_date->setText(QStringLiteral("by ") + planning::abbreviatedDate(dates::localDate(*goal.targetDate)));
        const std::optional<planning::GoalStatus> status = planning::goalStatus(goal);
        m_pill->setVisible(status.has_value());
        if (status) {
            m_pill->setText(status->text);
            m_pill->setTint(statusColor(status->kind));
            m_pill->setAccessibleName(status->text);
        }
        spoken += QStringLiteral(", ") + m_date->text() + (status ? QStringLiteral(", ") + status->text : QString());
    }
    m_desc->setText(goal.desc);
    m_desc->setVisible(!goal.desc.isEmpty());
    const QString percent = QString::number(int(std::clamp(progress, 0.0, 1.0) * 100)) + QStringLiteral("% saved");
    m_ring->setAccessibleName(goal.name);
    m_ring->setAccessibleDescription(percent);
    m_bar->setAccessibleName(goal.name);
    a11y::setValue(m_bar, std::clamp(progress, 0.0, 1.0) * 100);
    setAccessibleName(goal.name);
    setAccessibleDescription(spoken + QStringLiteral(", ") + percent);
}

std::optional<QString> GoalRow::pillText() const
{
    if (m_dateLine->isHidden() || m_pill->isHidden())
        return std::nullopt;
    return m_pill->text();
}

bool GoalRow::showsRecurringMark() const
{
    return !m_recurring->isHidden();
}

} // namespace kv

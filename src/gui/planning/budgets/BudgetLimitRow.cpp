#include "gui/planning/budgets/BudgetLimitRow.h"

#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

namespace {

QColor toneColor(planning::BudgetTone tone)
{
    switch (tone) {
    case planning::BudgetTone::Positive:
        return Theme::positive();
    case planning::BudgetTone::Warm:
        return Theme::warm();
    case planning::BudgetTone::Negative:
        break;
    }
    return Theme::negative();
}

QLabel* symbolLabel(const QString& symbol, const QColor& color, int size, const QString& spoken, QWidget* parent)
{
    auto* label = new IconLabel(symbol, size, color, parent);
    label->setAccessibleName(spoken);
    tooltips::set(label, spoken);
    return label;
}

} // namespace

BudgetLimitRow::BudgetLimitRow(QWidget* parent)
    : PlanningRow(parent)
    , m_badge(new CategoryBadge(QString(), 30, this))
    , m_name(Labels::body(QString(), this))
    , m_rollover(symbolLabel(QStringLiteral("arrow.clockwise"), Theme::secondaryLabel(), 11,
                             QStringLiteral("Rolls over unspent money"), this))
    , m_note(Labels::secondary(QString(), Theme::TextStyle::Caption2, this))
    , m_bar(new ProgressBar(0, Theme::positive(), 7, this))
    , m_amounts(Labels::secondary(QString(), Theme::TextStyle::Caption, this))
    , m_warning(symbolLabel(QStringLiteral("exclamationmark.triangle"), Theme::negative(), 12,
                            QStringLiteral("Limit reached"), this))
    , m_caption(Labels::caption(QString(), this))
{
    setObjectName(QStringLiteral("budgetRow"));
    m_name->setObjectName(QStringLiteral("budgetName"));
    m_amounts->setObjectName(QStringLiteral("budgetAmounts"));
    m_caption->setObjectName(QStringLiteral("budgetCaption"));
    m_bar->setObjectName(QStringLiteral("budgetBar"));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Theme::margins(Theme::Spacing::S));
    outer->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(m_badge);

    auto* labels = new QWidget(this);
    labels->setFixedWidth(170);
    auto* labelColumn = new QVBoxLayout(labels);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(4);
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_rollover);
    nameLine->addStretch(1);
    labelColumn->addLayout(nameLine);
    labelColumn->addWidget(m_note);
    line->addWidget(labels);

    line->addWidget(m_bar, 1);
    m_amounts->setFixedWidth(160);
    m_amounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_amounts);
    line->addWidget(m_warning);
    outer->addLayout(line);
    outer->addWidget(m_caption);
}

void BudgetLimitRow::setLine(const planning::BudgetLine& line, const QString& symbol)
{
    if (m_drawn && line == m_line && symbol == m_symbol)
        return;
    m_drawn = true;
    m_line = line;
    m_symbol = symbol;
    const Budget& b = line.budget;
    const QString name = b.subcategory.isEmpty() ? b.category : b.subcategory;
    m_badge->setCategory(b.category);
    m_name->setText(name);
    m_rollover->setVisible(b.rollover);
    m_note->setText(b.note);
    m_note->setVisible(!b.note.isEmpty());

    const double ratio = planning::budgetRatio(line.spent, line.limit);
    const planning::BudgetTone tone = planning::budgetTone(ratio);
    m_bar->setFraction(ratio);
    m_bar->setColor(toneColor(tone));
    m_bar->setAccessibleName(name);
    a11y::setValue(m_bar, std::clamp(ratio, 0.0, 1.0) * 100);
    const QString amounts =
        money::format(line.spent, symbol) + QStringLiteral(" / ") + money::format(line.limit, symbol);
    m_amounts->setText(amounts);
    m_warning->setVisible(tone == planning::BudgetTone::Negative);
    const planning::BudgetCaption caption = planning::budgetCaption(line.spent, line.limit, symbol);
    m_caption->setText(caption.text);
    Theme::setTextColor(m_caption, caption.over ? Theme::negative() : Theme::secondaryLabel());
    setAccessibleName(name);
    setAccessibleDescription(amounts + QStringLiteral(", ") + caption.text);
}

bool BudgetLimitRow::showsWarning() const
{
    return !m_warning->isHidden();
}

bool BudgetLimitRow::showsRolloverMark() const
{
    return !m_rollover->isHidden();
}

} // namespace kv

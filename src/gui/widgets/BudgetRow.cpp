#include "gui/widgets/BudgetRow.h"

#include "core/finance/DashboardFigures.h"
#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kLabelWidth = 170;
constexpr int kAmountsWidth = 160;

QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new IconLabel(symbol, size, colour, parent);
    label->setFixedSize(size, size);
    return label;
}

// One line cut to `width` with an ellipsis; the whole text stays readable as the name.
void elideInto(QLabel* label, const QString& text, int width)
{
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, width));
    label->setAccessibleName(text);
    if (label->text() != text)
        tooltips::set(label, text);
}

} // namespace

QColor BudgetRow::colourFor(double ratio)
{
    switch (DashboardFigures::budgetLevel(ratio)) {
    case BudgetLevel::Comfortable:
        return Theme::positive();
    case BudgetLevel::Close:
        return Theme::warm();
    case BudgetLevel::Over:
        break;
    }
    return Theme::negative();
}

BudgetRow::BudgetRow(const Budget& budget, double spent, double limit, const QString& baseSymbol, QWidget* parent)
    : QWidget(parent)
    , m_ratio(DashboardFigures::budgetRatio(spent, limit))
    , m_amounts(money::format(spent, baseSymbol) + QStringLiteral(" / ") + money::format(limit, baseSymbol))
{
    setObjectName(QStringLiteral("budgetRow"));
    const QString name = budget.subcategory.isEmpty() ? budget.category : budget.subcategory;
    const bool over = DashboardFigures::budgetLevel(m_ratio) == BudgetLevel::Over;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spacing(Theme::Spacing::M));
    row->addWidget(new CategoryBadge(budget.category, 30, this), 0, Qt::AlignVCenter);

    auto* labels = new QWidget(this);
    labels->setFixedWidth(kLabelWidth);
    auto* column = new QVBoxLayout(labels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(Theme::spacing(Theme::Spacing::XS));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    auto* nameLabel = Labels::make(QString(), Theme::TextStyle::Body, QColor(), labels);
    nameLabel->setObjectName(QStringLiteral("budgetName"));
    nameLabel->setFont(nameFont);
    const int rolloverRoom = budget.rollover ? 14 : 0;
    elideInto(nameLabel, name, kLabelWidth - rolloverRoom);
    nameLine->addWidget(nameLabel);
    if (budget.rollover) {
        auto* mark = symbolLabel(QStringLiteral("arrow.uturn.forward"), 10, Theme::secondaryLabel(), labels);
        mark->setObjectName(QStringLiteral("budgetRolloverMark"));
        mark->setAccessibleName(QStringLiteral("Rolls over"));
        nameLine->addWidget(mark, 0, Qt::AlignVCenter);
    }
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    if (!budget.note.isEmpty()) {
        auto* note = Labels::secondary(QString(), Theme::TextStyle::Caption2, labels);
        note->setObjectName(QStringLiteral("budgetNote"));
        elideInto(note, budget.note, kLabelWidth);
        column->addWidget(note);
    }
    row->addWidget(labels, 0, Qt::AlignVCenter);

    m_bar = new ProgressBar(m_ratio, colourFor(m_ratio), 7, this);
    m_bar->setObjectName(QStringLiteral("budgetBar"));
    m_bar->setAccessibleName(name);
    row->addWidget(m_bar, 1, Qt::AlignVCenter);

    auto* amounts = Labels::secondary(m_amounts, Theme::TextStyle::Caption, this);
    amounts->setObjectName(QStringLiteral("budgetAmounts"));
    amounts->setFixedWidth(kAmountsWidth);
    amounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(amounts, 0, Qt::AlignVCenter);

    if (over) {
        auto* warning = symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 12, Theme::negative(), this);
        warning->setObjectName(QStringLiteral("budgetWarning"));
        warning->setAccessibleName(QStringLiteral("Over budget"));
        m_warning = warning;
        row->addWidget(warning, 0, Qt::AlignVCenter);
    }

    // The colour alone says how full the budget is; a screen reader gets it in words.
    const QString state =
        over ? QStringLiteral("over budget")
             : (DashboardFigures::budgetLevel(m_ratio) == BudgetLevel::Close ? QStringLiteral("close to the limit")
                                                                             : QStringLiteral("within budget"));
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(name);
    setAccessibleDescription(m_amounts + QStringLiteral(", ") + state);
}

} // namespace kv

/*
 * Shows one budget as the shared BudgetRow with a caption label beneath it. setLine remembers the
 * last line, symbol and amounts column; a repeat of them after the first draw returns at once, and
 * anything new goes to the BudgetRow, sets the caption text and colour from budgetCaption, and
 * copies the budget's shown name and the row's state into the accessible name and description.
 */
#include "gui/planning/budgets/BudgetLimitRow.h"

#include "gui/widgets/BudgetRow.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

BudgetLimitRow::BudgetLimitRow(QWidget* parent)
    : PlanningRow(parent)
    , m_row(new BudgetRow(this))
    , m_caption(Labels::oneLine(QString(), Theme::TextStyle::Caption, Theme::secondaryLabel(), this))
{
    setObjectName(QStringLiteral("budgetLimitRow"));
    m_caption->setObjectName(QStringLiteral("budgetCaption"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Theme::margins(Theme::Spacing::S));
    outer->setSpacing(Theme::spacing(Theme::Spacing::XS));
    outer->addWidget(m_row);
    outer->addWidget(m_caption);
}

bool BudgetLimitRow::showsWarning() const
{
    return m_row->showsWarning();
}

bool BudgetLimitRow::showsRolloverMark() const
{
    return m_row->showsRolloverMark();
}

void BudgetLimitRow::setLine(const planning::BudgetLine& line, const QString& symbol, int amountsColumn)
{
    // The page refreshes every existing row on each change, so an unchanged line touches no widget
    // here; m_drawn makes the very first call draw even when its line equals the default one.
    if (m_drawn && line == m_line && symbol == m_symbol && amountsColumn == m_amountsColumn)
        return;
    m_drawn = true;
    m_line = line;
    m_symbol = symbol;
    m_amountsColumn = amountsColumn;
    m_row->setAmountsColumn(amountsColumn);
    m_row->setBudget(line.budget, line.spent, line.limit, symbol);
    const planning::BudgetCaption caption = planning::budgetCaption(line.spent, line.limit, symbol);
    m_caption->setText(caption.text);
    // A new palette is worked out and handed down only when the colour changes.
    const QColor captionColour = caption.over ? Theme::red() : Theme::secondaryLabel();
    // Without WA_SetPalette the label still inherits its parent's palette, so the first call sets
    // the colour even when it already matches.
    if (!m_caption->testAttribute(Qt::WA_SetPalette) ||
        m_caption->palette().color(QPalette::WindowText) != captionColour)
        Theme::setTextColor(m_caption, captionColour);
    setAccessibleName(BudgetRow::shownName(line.budget));
    // The caption is a label of the row, read with it: the description says only the state.
    setAccessibleDescription(m_row->accessibleDescription());
}

} // namespace kv

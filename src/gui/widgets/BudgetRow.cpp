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

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

constexpr int kLabelWidth = 170;
constexpr int kAmountsWidth = 160;
constexpr int kRolloverSize = 10;
constexpr int kWarningSize = 12;

// The width the amounts take on one line, measured as a label measures its text.
int amountsWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.boundingRect(QRect(0, 0, 4000, 100), Qt::AlignLeft | Qt::AlignVCenter, text).width();
}

QLabel* symbolLabel(const QString& symbol, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new IconLabel(symbol, size, colour, parent);
    label->setFixedSize(size, size);
    return label;
}

// One line cut to `width` at a character with an ellipsis, never through a word's letters; the
// whole text stays readable on hover.
void elideInto(QLabel* label, const QString& text, int width, const QString& tip)
{
    const QString shown = QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    tooltips::set(label, shown != text || tip != text ? tip : QString());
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

QString BudgetRow::shownName(const Budget& budget)
{
    return budget.subcategory.isEmpty() ? budget.category : budget.subcategory;
}

QString BudgetRow::fullName(const Budget& budget)
{
    if (budget.subcategory.isEmpty())
        return budget.category;
    return budget.subcategory + QStringLiteral(" (") + budget.category + QLatin1Char(')');
}

BudgetRow::BudgetRow(QWidget* parent)
    : QWidget(parent)
    , m_badge(new CategoryBadge(QString(), 30, this))
    , m_bar(new ProgressBar(0, Theme::positive(), 7, this))
    , m_amounts(Labels::oneLine(QString(), Theme::TextStyle::Caption, Theme::secondaryLabel(), this))
{
    // The name and note come after the amounts among the row's children, so a screen reader reads
    // the badge, the bar and the amounts (with the warning mark) first, then the name and note.
    m_name = Labels::oneLine(QString(), Theme::TextStyle::Body, QColor(), this);
    setObjectName(QStringLiteral("budgetRow"));
    m_name->setObjectName(QStringLiteral("budgetName"));
    m_bar->setObjectName(QStringLiteral("budgetBar"));
    m_amounts->setObjectName(QStringLiteral("budgetAmounts"));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(Theme::spacing(Theme::Spacing::M));
    m_row->addWidget(m_badge, 0, Qt::AlignVCenter);

    // The name line over the note, at a fixed width and centred as one: a layout with a strut of
    // that width rather than a widget of its own, one widget fewer for every row.
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(1);
    m_column->addSpacerItem(new QSpacerItem(kLabelWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_nameLine = new QHBoxLayout;
    m_nameLine->setSpacing(Theme::spacing(Theme::Spacing::XS));
    m_nameLine->addWidget(m_name);
    m_nameLine->addStretch(1);
    m_column->addLayout(m_nameLine);
    m_row->addLayout(m_column);
    m_row->setAlignment(m_column, Qt::AlignVCenter);

    m_row->addWidget(m_bar, 1, Qt::AlignVCenter);
    // Amounts are never cut: nine-digit limits take the room they need from the bar, the same
    // room in every row of a list (setAmountsColumn).
    m_amounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_row->addWidget(m_amounts, 0, Qt::AlignVCenter);
    a11y::setRole(this, QAccessible::Grouping);
}

// The rollover mark, the note and the warning mark are made the first time a budget needs them:
// most rows never show them, and every widget a row makes costs its opening. Each takes the place
// (and the reading order) it would have had if made with the row.

QLabel* BudgetRow::rolloverMark()
{
    if (!m_rollover) {
        m_rollover = symbolLabel(QStringLiteral("arrow.uturn.forward"), kRolloverSize, Theme::secondaryLabel(), this);
        m_rollover->setObjectName(QStringLiteral("budgetRolloverMark"));
        m_rollover->setAccessibleName(QStringLiteral("Rolls over"));
        tooltips::set(m_rollover, QStringLiteral("Rolls over unspent money"));
        m_nameLine->insertWidget(1, m_rollover, 0, Qt::AlignVCenter);
        if (m_note)
            m_rollover->stackUnder(m_note);
    }
    return m_rollover;
}

QLabel* BudgetRow::noteLabel()
{
    if (!m_note) {
        m_note = Labels::oneLine(QString(), Theme::TextStyle::Caption2, Theme::secondaryLabel(), this);
        m_note->setObjectName(QStringLiteral("budgetNote"));
        m_column->addWidget(m_note);
    }
    return m_note;
}

QLabel* BudgetRow::warningMark()
{
    if (!m_warning) {
        m_warning = symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), kWarningSize, Theme::negative(), this);
        m_warning->setObjectName(QStringLiteral("budgetWarning"));
        m_row->addWidget(m_warning, 0, Qt::AlignVCenter);
        m_warning->stackUnder(m_name);
    }
    return m_warning;
}

BudgetRow::BudgetRow(const Budget& budget, double spent, double limit, const QString& baseSymbol, QWidget* parent)
    : BudgetRow(parent)
{
    setBudget(budget, spent, limit, baseSymbol);
}

QString BudgetRow::amountsText(double spent, double limit, const QString& baseSymbol)
{
    return money::format(spent, baseSymbol) + QStringLiteral(" / ") + money::format(limit, baseSymbol);
}

int BudgetRow::amountsColumn(const QList<QString>& texts)
{
    const QFontMetrics metrics(Theme::font(Theme::TextStyle::Caption));
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, amountsWidth(metrics, text));
    return widest;
}

void BudgetRow::setAmountsColumn(int width)
{
    if (width == m_amountsColumn)
        return;
    m_amountsColumn = width;
    fitAmounts();
}

void BudgetRow::fitAmounts()
{
    // The amounts and the warning mark end every row: a row without the mark keeps its room, so
    // the bars and the amounts of a list end in one line each.
    const int own = amountsWidth(QFontMetrics(m_amounts->font()), m_amountsText);
    const int column = std::max({kAmountsWidth, m_amountsColumn, own});
    const int warningRoom = showsWarning() ? 0 : kWarningSize + m_row->spacing();
    m_amounts->setContentsMargins(0, 0, warningRoom, 0);
    m_amounts->setFixedWidth(column + warningRoom);
}

void BudgetRow::setBudget(const Budget& budget, double spent, double limit, const QString& baseSymbol)
{
    m_ratio = DashboardFigures::budgetRatio(spent, limit);
    m_amountsText = amountsText(spent, limit, baseSymbol);
    const BudgetLevel level = DashboardFigures::budgetLevel(m_ratio);
    const bool reached = level == BudgetLevel::Over;
    const QString full = fullName(budget);

    m_badge->setCategory(budget.category); // names the badge for a screen reader too
    m_nameText = shownName(budget);
    m_noteText = budget.note;
    m_name->setAccessibleName(full);
    if (budget.rollover || m_rollover)
        rolloverMark()->setVisible(budget.rollover);
    if (!budget.note.isEmpty() || m_note) {
        noteLabel()->setAccessibleName(budget.note);
        m_note->setVisible(!budget.note.isEmpty());
    }
    m_name->setProperty("kvFullName", full);
    elide();

    // The row's first figure is where its bar starts; only later changes fill or drain it.
    m_bar->setFraction(m_ratio, m_placed ? ProgressBar::Shown::Animated : ProgressBar::Shown::Placed);
    m_placed = true;
    m_bar->setColor(colourFor(m_ratio));
    m_bar->setAccessibleName(full);
    a11y::setValue(m_bar, std::clamp(m_ratio, 0.0, 1.0) * 100);
    m_amounts->setText(m_amountsText);
    // Read with the budget's name: a card of several budgets read "$106.65 / $200.00 $46.27 / $200.00"
    // with no name to any of them.
    a11y::readWithCaption(m_amounts, full);

    // The mark shows from the limit on; only past it is the budget over. Spending that exactly
    // meets the limit leaves nothing to spend but is not an overspend.
    const bool over = spent > limit;
    const QString mark = over ? QStringLiteral("Over budget") : QStringLiteral("Limit reached");
    if (reached || m_warning) {
        warningMark()->setVisible(reached);
        m_warning->setAccessibleName(mark);
        tooltips::set(m_warning, mark);
    }
    fitAmounts();

    // The colour alone says how full the budget is; a screen reader gets it in words.
    const QString state = reached ? mark.toLower()
                                  : (level == BudgetLevel::Close ? QStringLiteral("close to the limit")
                                                                 : QStringLiteral("within budget"));
    // A subcategory's row is named as it reads; its category comes first in the description, as
    // the badge shows it. The figures are the row's own labels, read after its name: the
    // description adds only what colour says, so they are not read twice.
    setAccessibleName(m_nameText);
    const QString category = budget.subcategory.isEmpty() ? QString() : budget.category + QStringLiteral(", ");
    setAccessibleDescription(category + state);
}

bool BudgetRow::showsWarning() const
{
    return m_warning && !m_warning->isHidden();
}

bool BudgetRow::showsRolloverMark() const
{
    return m_rollover && !m_rollover->isHidden();
}

void BudgetRow::elide()
{
    const QString full = m_name->property("kvFullName").toString();
    const int rolloverRoom = showsRolloverMark() ? kRolloverSize + Theme::spacing(Theme::Spacing::XS) : 0;
    elideInto(m_name, m_nameText, kLabelWidth - rolloverRoom, full);
    if (m_note)
        elideInto(m_note, m_noteText, kLabelWidth, m_noteText);
}

void BudgetRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

} // namespace kv

/*
 * Draws one horizontal bar per category inside a card that shows an empty hint instead when there
 * are no totals. SpendingCard::setTotals hands the list to SpendingBars, which keeps the first
 * DashboardFigures::kSpendingBars entries, formats their amounts once and fixes its height from
 * their count. paintEvent then measures names and amounts and splits the height into equal bands,
 * one per bar.
 */
#include "gui/dashboard/SpendingCard.h"

#include "core/finance/DashboardFigures.h"
#include "core/finance/Money.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Bars are at most this thick; a short band gets 70 % of its height instead.
constexpr qreal kBarThickness = 18;
constexpr qreal kCornerRadius = 5;
constexpr int kLabelGap = 8;

// The standard gradient of a colour: a little lighter at the start, the colour itself at the end.
QLinearGradient barGradient(const QRectF& bar, const QColor& colour)
{
    // Runs left to right across the bar, lighter(125) at the start.
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour);
    return g;
}

} // namespace

SpendingBars::SpendingBars(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spendingBars"));
    a11y::setRole(this, QAccessible::Chart);
    setAccessibleName(QStringLiteral("Spending by category"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SpendingBars::setTotals(const QList<CategoryTotal>& totals, const QString& symbol)
{
    const QList<CategoryTotal> shown = totals.mid(0, DashboardFigures::kSpendingBars);
    // Nothing is redone when the shown totals and symbol are unchanged; an empty m_amounts forces
    // the work, as on the first call.
    if (shown == m_totals && symbol == m_symbol && !m_amounts.isEmpty())
        return;
    m_totals = shown;
    m_symbol = symbol;
    m_amounts.clear();
    QStringList spoken;
    // m_amounts is built in step with m_totals, so paintEvent reads both at the same index.
    for (const CategoryTotal& t : std::as_const(m_totals)) {
        m_amounts << money::format(t.total, symbol);
        spoken << t.category + QStringLiteral(" ") + m_amounts.last();
    }
    setAccessibleDescription(spoken.join(QStringLiteral("; ")));
    setFixedHeight(DashboardFigures::spendingChartHeight(int(m_totals.size())));
    update();
}

QSize SpendingBars::sizeHint() const
{
    return QSize(300, DashboardFigures::spendingChartHeight(int(m_totals.size())));
}

void SpendingBars::paintEvent(QPaintEvent*)
{
    if (m_totals.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFont labelFont = Theme::font(Theme::TextStyle::Caption);
    const QFont amountFont = Theme::font(Theme::TextStyle::Caption2);
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics amountMetrics(amountFont);

    // Category names take at most a third of the width; amounts get the room they need.
    int labelWidth = 0;
    int amountWidth = 0;
    for (int i = 0; i < m_totals.size(); ++i) {
        labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(m_totals.at(i).category));
        amountWidth = std::max(amountWidth, amountMetrics.horizontalAdvance(m_amounts.at(i)));
    }
    // A pixel of slack: the longest name is measured and elided by the same metrics, which round.
    labelWidth = std::min(labelWidth + 2, width() / 3);
    const qreal barLeft = labelWidth + kLabelGap;
    // Continuing: with amounts 50 wide, bars start at 108 and have 300−108−8−50 = 134 to fill;
    // this is never negative on a narrow widget.
    const qreal barRoom = std::max<qreal>(0, width() - barLeft - kLabelGap - amountWidth);
    double largest = 0;
    for (const CategoryTotal& t : std::as_const(m_totals))
        largest = std::max(largest, t.total);

    // Bars share the height evenly, as a chart stretches its bands to the frame.
    const qreal band = qreal(height()) / m_totals.size();
    for (int i = 0; i < m_totals.size(); ++i) {
        const CategoryTotal& t = m_totals.at(i);
        const qreal centre = band * (i + 0.5);
        const qreal thickness = std::min(kBarThickness, band * 0.7);
        // Totals scale against the largest: 50 of 200 fills a quarter of barRoom. With no positive
        // largest or a non-finite ratio the fraction is 0, and negative totals clamp to 0; the bar
        // is then kept 1 pixel wide.
        const qreal fraction =
            largest > 0 && std::isfinite(t.total / largest) ? std::clamp(t.total / largest, 0.0, 1.0) : 0;
        const QRectF bar(barLeft, centre - thickness / 2, std::max<qreal>(fraction * barRoom, 1), thickness);

        p.setFont(labelFont);
        p.setPen(Theme::secondaryLabel());
        const QString name = labelMetrics.elidedText(t.category, Qt::ElideRight, labelWidth);
        p.drawText(QRectF(0, centre - band / 2, labelWidth, band), Qt::AlignRight | Qt::AlignVCenter, name);

        p.setPen(Qt::NoPen);
        p.fillPath(paint::roundedRect(bar, kCornerRadius), barGradient(bar, Theme::categoryTint(t.category)));

        p.setFont(amountFont);
        p.setPen(Theme::secondaryLabel());
        // The amount starts half a gap past its own bar's end, so it follows each bar rather than
        // sitting in a shared column.
        p.drawText(QRectF(bar.right() + kLabelGap / 2.0, centre - band / 2, amountWidth + kLabelGap, band),
                   Qt::AlignLeft | Qt::AlignVCenter, m_amounts.at(i));
    }
}

SpendingCard::SpendingCard(QWidget* parent)
    : Card(QStringLiteral("Spending by category"), QStringLiteral("this month"), parent)
    , m_empty(new EmptyHint(QStringLiteral("No expenses yet this month."), this))
    , m_bars(new SpendingBars(this))
{
    setObjectName(QStringLiteral("spendingCard"));
    m_empty->setObjectName(QStringLiteral("spendingEmpty"));
    m_empty->setFixedHeight(160);
    contentLayout()->addWidget(m_empty);
    contentLayout()->addWidget(m_bars);
    // The bars stay hidden until totals arrive; setTotals then shows exactly one of the hint and
    // the bars.
    m_bars->hide();
}

void SpendingCard::setTotals(const QList<CategoryTotal>& totals, const QString& symbol)
{
    m_bars->setTotals(totals, symbol);
    // Visibility follows the whole list given, while the bars keep only its first entries.
    m_empty->setVisible(totals.isEmpty());
    m_bars->setVisible(!totals.isEmpty());
}

} // namespace kv

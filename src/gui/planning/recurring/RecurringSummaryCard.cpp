/*
 * Builds the card of recurring figures shown above the recurring rows: five captioned values, a
 * next-due line and an insight line. The constructor lays out the value blocks through addStat,
 * which records each title with its value label. setSummary later looks each label up by that
 * title, fills and colours it, and composes one spoken reading for the whole row. The next-due and
 * insight lines sit beside a small symbol and hide themselves when they have nothing to say.
 */
#include "gui/planning/recurring/RecurringSummaryCard.h"

#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

namespace {

// Puts an icon before the given label and moves that label into the new row widget, wrapping it so
// that a long line grows downward rather than widening the card.
QWidget* symbolLine(const QString& symbol, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* icon = new IconLabel(symbol, 12, Theme::secondaryLabel(), row);
    layout->addWidget(icon);
    text->setParent(row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

RecurringSummaryCard::RecurringSummaryCard(QWidget* parent)
    : Surface(12, parent)
    , m_next(Labels::caption(QString()))
    , m_insight(Labels::caption(QString()))
{
    setObjectName(QStringLiteral("recurringSummary"));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(8);
    // Five figures in a row; where their amounts do not fit side by side, three and two, then one
    // under another, never losing a digit. The row is read as one label, each caption with its
    // figure ("Items, 3; Bills / mo, $912.00; …"): read as parts, the captions were read in a
    // run and the figures, each a label of one word, passed over.
    m_stats = new QWidget(this);
    m_stats->setObjectName(QStringLiteral("recurringFigures"));
    a11y::readAsOne(m_stats);
    auto* stats = new StepGridLayout({5, 3, 1}, m_stats, 12, 8);
    stats->setContentsMargins(0, 0, 0, 0);
    // The titles given here are the keys setSummary looks up later, so the two lists must match
    // exactly.
    addStat(stats, QStringLiteral("Items"), QStringLiteral("statItems"));
    addStat(stats, QStringLiteral("Bills / mo"), QStringLiteral("statBillsMonth"));
    addStat(stats, QStringLiteral("Income / mo"), QStringLiteral("statIncomeMonth"));
    addStat(stats, QStringLiteral("Net / mo"), QStringLiteral("statNetMonth"));
    addStat(stats, QStringLiteral("Bills / yr"), QStringLiteral("statBillsYear"));
    column->addWidget(m_stats);
    m_next->setObjectName(QStringLiteral("nextDue"));
    // m_next and m_insight were made without a parent; symbolLine gives them one.
    m_nextRow = symbolLine(QStringLiteral("clock"), m_next, this);
    column->addWidget(m_nextRow);
    m_insight->setObjectName(QStringLiteral("insight"));
    m_insightRow = symbolLine(QStringLiteral("info.circle"), m_insight, this);
    column->addWidget(m_insightRow);
}

QLabel* RecurringSummaryCard::addStat(StepGridLayout* row, const QString& title, const QString& objectName)
{
    auto* block = new QWidget(m_stats);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Labels::secondary(title, Theme::TextStyle::Caption2, block));
    QLabel* value = Labels::body(QString(), block);
    value->setObjectName(objectName);
    QFont font = Theme::font(Theme::TextStyle::Callout);
    font.setBold(true);
    value->setFont(font);
    layout->addWidget(value);
    row->addWidget(block, 1);
    // Recorded in insertion order; value() searches this list.
    m_values.append({title, value});
    return value;
}

QLabel* RecurringSummaryCard::value(const QString& title) const
{
    // A linear search over the recorded entries; an unknown title returns nullptr.
    for (const auto& [t, label] : m_values) {
        if (t == title)
            return label;
    }
    return nullptr;
}

void RecurringSummaryCard::setSummary(const RecurringSummary& summary, const QString& symbol)
{
    // Worked example: income 3000 and bills 912 a month give a net of 2088, shown green, and Bills
    // / yr of 10944; a net below zero turns red.
    const double net = summary.monthlyIn - summary.monthlyOut;
    struct Figure
    {
        QString title;
        QString text;
        QColor color;
    };
    const Figure figures[] = {
        {QStringLiteral("Items"), QString::number(summary.count), Theme::secondaryLabel()},
        {QStringLiteral("Bills / mo"), money::format(summary.monthlyOut, symbol), Theme::red()},
        {QStringLiteral("Income / mo"), money::format(summary.monthlyIn, symbol), Theme::green()},
        {QStringLiteral("Net / mo"), money::format(net, symbol), net >= 0 ? Theme::green() : Theme::red()},
        {QStringLiteral("Bills / yr"), money::format(summary.monthlyOut * 12, symbol), Theme::orange()},
    };
    QStringList reading;
    for (const Figure& f : figures) {
        // Every title here was added in the constructor, so the lookup finds a label.
        QLabel* label = value(f.title);
        label->setText(f.text);
        Theme::setTextColor(label, f.color);
        reading << f.title + QStringLiteral(", ") + f.text;
    }
    // Set on every call, so the spoken row always matches the figures just drawn.
    m_stats->setAccessibleName(reading.join(QStringLiteral("; ")));
    const std::optional<QString> next = planning::nextDueLine(summary);
    m_next->setText(next.value_or(QString()));
    // The clock line hides whenever nextDueLine gives no value, so no empty row is left in the
    // card.
    m_nextRow->setVisible(next.has_value());
    m_insight->setText(summary.insight);
    m_insightRow->setVisible(!summary.insight.isEmpty());
}

} // namespace kv

/*
 * Builds the "Heads up" card: a warm icon and title, then one row per anomaly text with a dot and
 * a wrapped label. setAnomalies shows the card only when there are lines, and rebuilds the rows
 * only when the texts differ from the last ones.
 */
#include "gui/dashboard/AlertsCard.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {
namespace {

// The 5 × 5 warm dot in front of each line.
class Dot : public QWidget
{
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(5, 5);
    }

protected:
    // Fills the widget's whole rect with a borderless, antialiased ellipse in the warm colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::warm());
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

AlertsCard::AlertsCard(QWidget* parent)
    : Surface(16, parent)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("alertsCard"));
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Heads up"));
    contentLayout()->setSpacing(Theme::spacing(Theme::Spacing::S));

    auto* header = new QHBoxLayout;
    header->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* icon = new IconLabel(QStringLiteral("exclamationmark.bubble.fill"), 13, Theme::warm(), this);
    header->addWidget(icon);
    // Built apart because the title's font is set after Labels::make, which gives it DemiBold
    // weight.
    QFont font = Theme::font(Theme::TextStyle::Subheadline);
    font.setWeight(QFont::DemiBold);
    auto* title = Labels::make(QStringLiteral("Heads up"), Theme::TextStyle::Subheadline, Theme::warm(), this);
    title->setObjectName(QStringLiteral("alertsTitle"));
    title->setFont(font);
    header->addWidget(title);
    header->addStretch(1);
    contentLayout()->addLayout(header);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(Theme::spacing(Theme::Spacing::S));
    contentLayout()->addLayout(m_rows);
}

void AlertsCard::setAnomalies(const QList<Anomaly>& anomalies)
{
    QStringList lines;
    for (const Anomaly& a : anomalies)
        lines << a.text;
    // Visibility is set first, so it is set even when the early return follows.
    setVisible(!lines.isEmpty());
    // Only the texts are compared. m_lines starts empty, so a first call with no anomalies builds
    // nothing.
    if (lines == m_lines)
        return;
    m_lines = lines;
    // Each old row widget is deleted together with its layout item.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
    for (const QString& line : std::as_const(m_lines)) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Theme::spacing(Theme::Spacing::S));
        auto* dotBox = new QVBoxLayout;
        // The 6 top margin lines the dot up with the first line of text. The stretch keeps it at
        // the top when the text wraps.
        dotBox->setContentsMargins(0, 6, 0, 0);
        dotBox->addWidget(new Dot(row));
        dotBox->addStretch(1);
        layout->addLayout(dotBox);
        auto* text = Labels::make(line, Theme::TextStyle::Callout, QColor(), row);
        text->setObjectName(QStringLiteral("alertLine"));
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        m_rows->addWidget(row);
    }
}

} // namespace kv

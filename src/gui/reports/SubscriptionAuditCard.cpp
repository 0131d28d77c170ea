/*
 * Shows the expenses detected as recurring charges. setSubscriptions compares the list and the
 * currency symbol with those last drawn. When either differs, it deletes every row and then shows
 * either the none-detected hint or a summary line followed by one row per subscription.
 * subscriptionRow builds each row: a recurring mark, the name, a caption and the monthly amount in
 * a fixed-pitch font.
 */
#include "gui/reports/SubscriptionAuditCard.h"

#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kAuditPadding = 6;
constexpr int kAuditRowSpacing = 8;
constexpr int kAuditSymbolSize = 16;

// The row is owned by parent. The stretch after the name pushes the caption and the amount to the
// right edge, so in every row the amount ends at the same place.
QWidget* subscriptionRow(const reports::DetectedSub& sub, const QString& symbol, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("subscriptionRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));

    auto* mark = new IconLabel(QStringLiteral("arrow.triangle.2.circlepath"), kAuditSymbolSize, Theme::violet(), row);
    // The icon alone gives a screen reader nothing to read, so it is given a name.
    mark->setAccessibleName(QStringLiteral("Recurring"));
    layout->addWidget(mark);

    QLabel* name = Labels::body(sub.name, row);
    name->setObjectName(QStringLiteral("subscriptionName"));
    layout->addWidget(name);
    layout->addStretch(1);

    QLabel* caption = Labels::secondary(reports::subscriptionCaption(sub), Theme::TextStyle::Caption, row);
    caption->setObjectName(QStringLiteral("subscriptionCaption"));
    layout->addWidget(caption);

    QLabel* monthly = Labels::body(reports::subscriptionMonthly(sub, symbol), row);
    monthly->setObjectName(QStringLiteral("subscriptionMonthly"));
    // Figures of equal width, so the amounts of the rows line up.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // systemFont comes at the platform's own size, so the pixel size is set to the Body text size,
    // matching the text around it.
    digits.setPixelSize(int(Theme::textSize(Theme::TextStyle::Body)));
    monthly->setFont(digits);
    layout->addWidget(monthly);
    return row;
}

} // namespace

SubscriptionAuditCard::SubscriptionAuditCard(QWidget* parent)
    : Card(QStringLiteral("Subscription audit"), std::nullopt, parent)
    , m_empty(Labels::secondary(QStringLiteral("No recurring subscription-like charges detected. Add subscriptions "
                                               "under Recurring, or import more history."),
                                Theme::TextStyle::Callout, this))
    , m_summary(Labels::make(QString(), Theme::TextStyle::Callout, QColor(), this))
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("subscriptionAudit"));
    m_empty->setObjectName(QStringLiteral("subscriptionAuditEmpty"));
    m_empty->setWordWrap(true);
    m_summary->setObjectName(QStringLiteral("subscriptionSummary"));
    m_summary->setWordWrap(true);
    m_list->setContentsMargins(kAuditPadding, kAuditPadding, kAuditPadding, kAuditPadding);
    m_list->setSpacing(kAuditRowSpacing);
    m_empty->setContentsMargins(kAuditPadding, kAuditPadding, kAuditPadding, kAuditPadding);
    // The summary sits first in m_list, so rows appended later fall below it. It is never deleted
    // along with the rows.
    m_list->addWidget(m_summary);
    contentLayout()->addWidget(m_empty);
    contentLayout()->addLayout(m_list);
    // Neither "none detected" nor an empty summary before the figures come.
    m_empty->hide();
    m_summary->hide();
}

void SubscriptionAuditCard::setSubscriptions(const QList<reports::DetectedSub>& subs, const QString& symbol)
{
    // A change of symbol alone also redraws, because the captions, the amounts and the summary all
    // carry the symbol. m_drawn forces the first call through even with an empty list, and that
    // call is what first reveals the hint.
    if (m_drawn && subs == m_shown && symbol == m_symbol)
        return;
    m_drawn = true;
    m_shown = subs;
    m_symbol = symbol;
    // A row's own button may be what asked for this redraw: its row goes once the click is over.
    for (QWidget* row : m_rows) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_empty->setVisible(subs.isEmpty());
    m_summary->setVisible(!subs.isEmpty());
    // With nothing to list, the summary stays hidden and keeps its old text.
    if (subs.isEmpty())
        return;
    m_summary->setText(reports::subscriptionSummary(subs, symbol));
    for (const reports::DetectedSub& sub : subs) {
        QWidget* row = subscriptionRow(sub, symbol, this);
        m_list->addWidget(row);
        m_rows << row;
    }
}

} // namespace kv

#include "gui/wallets/AccountSummaryCard.h"

#include "core/finance/WalletFigures.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/FlowLayout.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

constexpr int kIconSize = 11;

// A type chip: its text in the smallest caption on a capsule of the faintest fill.
class TypeChip : public QLabel
{
public:
    TypeChip(const QString& text, QWidget* parent)
        : QLabel(parent)
    {
        setObjectName(QStringLiteral("walletTypeChip"));
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(Theme::font(Theme::TextStyle::Caption2));
        setContentsMargins(6, 2, 6, 2);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::quaternaryFill());
            p.drawPath(paint::roundedRect(QRectF(rect()), height() / 2.0));
        }
        QLabel::paintEvent(event);
    }
};

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
}

} // namespace

AccountSummaryCard::AccountSummaryCard(QWidget* parent)
    : Card(QStringLiteral("Account summary"), std::nullopt, parent)
    , m_itemRow(new QWidget(this))
    , m_items(new QHBoxLayout(m_itemRow))
    , m_chips(nullptr)
    , m_chipRow(new QWidget(this))
    , m_insightRow(new QWidget(this))
    , m_insight(Labels::secondary(QString(), Theme::TextStyle::Caption, m_insightRow))
{
    setObjectName(QStringLiteral("accountSummaryCard"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(8);
    m_items->setSpacing(16);
    m_items->setContentsMargins(0, 0, 0, 0);
    // The items are read as one label, each caption with its figure ("Wallets, 4; Biggest, …"):
    // read as parts, "4" was a label of one word that a screen reader passes over.
    m_itemRow->setObjectName(QStringLiteral("walletSummaryItems"));
    a11y::readAsOne(m_itemRow);
    body->addWidget(m_itemRow);

    // Five types with nine-digit totals are wider than the page at its narrowest: the chips wrap.
    m_chips = new FlowLayout(m_chipRow, 8, 6);
    // One label too, each type with its total: a chip alone, "Cash: $80.00", is two words.
    m_chipRow->setObjectName(QStringLiteral("walletTypeTotals"));
    a11y::readAsOne(m_chipRow);
    body->addWidget(m_chipRow);

    auto* insightLayout = new QHBoxLayout(m_insightRow);
    insightLayout->setContentsMargins(0, 0, 0, 0);
    insightLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* bulb = new IconLabel(QStringLiteral("lightbulb"), 12, Theme::secondaryLabel(), m_insightRow);
    insightLayout->addWidget(bulb, 0, Qt::AlignTop);
    m_insight->setObjectName(QStringLiteral("walletInsight"));
    m_insight->setWordWrap(true);
    insightLayout->addWidget(m_insight, 1);
    body->addWidget(m_insightRow);
    contentLayout()->addLayout(body);
}

void AccountSummaryCard::setSummary(const AccountSummary& summary, const QString& baseSymbol)
{
    QList<Item> items{{QStringLiteral("wallet.pass"), QStringLiteral("Wallets"), QString::number(summary.count)}};
    // A wallet's name gives way to the figure after it.
    if (summary.biggest) {
        const QString text = WalletFigures::biggestText(summary, baseSymbol);
        items.append(
            {QStringLiteral("trophy"), QStringLiteral("Biggest"), text, text.size() - summary.biggest->name.size()});
    }
    if (summary.mostActive) {
        const QString text = WalletFigures::mostActiveText(summary);
        items.append({QStringLiteral("bolt"), QStringLiteral("Most active"), text,
                      text.size() - summary.mostActive->name.size()});
    }
    QStringList chips;
    for (qsizetype i = 0; i < summary.byType.size() && i < WalletFigures::kTypeChips; ++i)
        chips.append(WalletFigures::typeChipText(summary.byType.at(i), baseSymbol));

    // Most changes only move amounts: the same items and chips take their new texts in place,
    // without building their widgets and laying the card out anew.
    const auto sameItems =
        std::equal(items.cbegin(), items.cend(), m_shownItems.cbegin(), m_shownItems.cend(),
                   [](const Item& a, const Item& b) { return a.icon == b.icon && a.title == b.title; });
    if (sameItems) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            m_values.at(i)->setText(items.at(i).value);
            Labels::elideToFit(m_values.at(i), items.at(i).keptTail);
        }
    } else {
        clear(m_items);
        m_values.clear();
        for (const Item& item : std::as_const(items))
            addItem(item);
        m_items->addStretch(1);
    }
    m_shownItems = items;
    QStringList reading;
    for (const Item& item : std::as_const(items))
        reading << item.title + QStringLiteral(", ") + item.value;
    m_itemRow->setAccessibleName(reading.join(QStringLiteral("; ")));

    if (chips.size() == m_chipLabels.size()) {
        for (qsizetype i = 0; i < chips.size(); ++i)
            m_chipLabels.at(i)->setText(chips.at(i));
    } else {
        clear(m_chips);
        m_chipLabels.clear();
        for (const QString& text : std::as_const(chips)) {
            auto* chip = new TypeChip(text, m_chipRow);
            m_chips->addWidget(chip);
            m_chipLabels.append(chip);
        }
    }
    m_chipRow->setAccessibleName(chips.join(QStringLiteral("; ")));
    m_chipRow->setVisible(!summary.byType.isEmpty());

    m_insight->setText(summary.insight);
    m_insightRow->setVisible(!summary.insight.isEmpty());
}

void AccountSummaryCard::addItem(const Item& entry)
{
    const QString& icon = entry.icon;
    const QString& title = entry.title;
    const QString& value = entry.value;
    auto* item = new QWidget(m_itemRow);
    item->setObjectName(QStringLiteral("walletSummaryItem"));
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(3);
    auto* glyph = new IconLabel(icon, kIconSize, Theme::secondaryLabel(), item);
    head->addWidget(glyph);
    auto* caption = Labels::secondary(title, Theme::TextStyle::Caption2, item);
    caption->setObjectName(QStringLiteral("walletSummaryTitle"));
    head->addWidget(caption);
    head->addStretch(1);
    column->addLayout(head);
    auto* figure = Labels::make(value, Theme::TextStyle::Callout, QColor(), item);
    figure->setObjectName(QStringLiteral("walletSummaryValue"));
    QFont f = figure->font();
    f.setWeight(QFont::Medium);
    figure->setFont(f);
    // A long wallet name in "Biggest" ends in "…" rather than widening the page; the amount after
    // it stays whole.
    Labels::elideToFit(figure, entry.keptTail);
    column->addWidget(figure);
    m_items->addWidget(item);
    m_values.append(figure);
}

} // namespace kv

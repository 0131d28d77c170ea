#include "gui/investments/HoldingCard.h"

#include "core/finance/HoldingFigures.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CardActions.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/Theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStyle>

namespace kv {
namespace {

constexpr int kBandHeight = 52;
constexpr int kValueSize = 22;
constexpr int kArrowSize = 11;

} // namespace

HoldingCard::HoldingCard(const Holding& holding, QWidget* parent)
    : BandedSurface(tintFor(holding.kind), kBandHeight, parent)
    , m_iconRoom(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Preferred))
    , m_title(Labels::make(QString(), Theme::TextStyle::Headline, QColor(), this))
    , m_unit(Labels::secondary(QString(), Theme::TextStyle::Caption, this))
    , m_value(new FitLabel(QString(), this))
    , m_valueMotion(new NumericTransition(m_value))
    , m_arrowRoom(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Preferred))
    , m_gain(Labels::make(QString(), Theme::TextStyle::Caption, QColor(), this))
{
    setObjectName(QStringLiteral("holdingCard"));
    CardActions::install(this, {.edit = [this] { emit editRequested(m_holding); },
                                .menu = [this] { return makeMenu(); },
                                .doubleClickEdits = true});

    m_title->setObjectName(QStringLiteral("holdingTitle"));
    m_unit->setObjectName(QStringLiteral("holdingUnit"));
    QHBoxLayout* header = addHeader(m_title, m_unit);
    // A layout keeps no spacing beside a spacer: the room takes the gap to the titles in.
    const int iconSize = qRound(Theme::textSize(Theme::TextStyle::Title2));
    m_iconSize = iconSize;
    m_iconRoom->changeSize(iconSize + header->spacing(), iconSize, QSizePolicy::Fixed, QSizePolicy::Preferred);
    header->insertSpacerItem(0, m_iconRoom);

    m_value->setObjectName(QStringLiteral("holdingValue"));
    m_value->setFont(Theme::font(kValueSize, QFont::Bold));
    contentLayout()->addWidget(m_value);

    auto* gainRow = new QHBoxLayout;
    gainRow->setSpacing(4);
    m_arrowRoom->changeSize(kArrowSize + gainRow->spacing(), kArrowSize, QSizePolicy::Fixed, QSizePolicy::Preferred);
    gainRow->addSpacerItem(m_arrowRoom);
    m_gain->setObjectName(QStringLiteral("holdingGain"));
    QFont gainFont = Theme::font(Theme::TextStyle::Caption);
    gainFont.setWeight(QFont::DemiBold);
    m_gain->setFont(gainFont);
    gainRow->addWidget(m_gain);
    gainRow->addStretch(1);
    contentLayout()->addLayout(gainRow);
    contentLayout()->addStretch(1);

    setHolding(holding);
}

QColor HoldingCard::tintFor(HoldingKind kind)
{
    return kind == HoldingKind::Crypto ? Theme::warm() : Theme::violet();
}

void HoldingCard::setHolding(const Holding& holding)
{
    // Every card of the grid is handed its holding on each change of the holdings: one whose
    // holding is as shown keeps its texts and is not redrawn.
    if (m_filled && holding == m_holding)
        return;
    m_filled = true;
    // Another holding's figure, or one in another currency, is shown at once.
    if (holding.id != m_holding.id || holding.currency != m_holding.currency)
        m_valueMotion->setText(QString());
    m_holding = holding;
    const HoldingCardTexts t = HoldingFigures::card(holding);
    setTint(tintFor(holding.kind));
    m_symbol = t.kindSymbol;
    m_title->setText(t.title);
    m_unit->setText(t.unitLine);
    const QString symbol = Currencies::symbol(holding.currency);
    m_valueMotion->setValue(holding.value(), t.value, [symbol](double v) { return money::format(v, symbol); });
    const QColor tone = t.gainUp ? Theme::positive() : Theme::negative();
    m_arrowSymbol = t.gainUp ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right");
    if (tone != m_tone)
        Theme::setTextColor(m_gain, tone);
    m_tone = tone;
    update();
    m_gain->setText(t.gain);

    // Each figure is its own label, read after the card's name with what it is; the arrow and the
    // colour say gain or loss, a screen reader hears it in words. Alone, each figure was a label of
    // one or two words that a screen reader passes over, and the description said them all again.
    a11y::readWithCaption(m_unit, QStringLiteral("Units at price"));
    m_value->setSpokenCaption(QStringLiteral("Current value"));
    a11y::readWithCaption(m_gain, t.gainUp ? QStringLiteral("Gain so far") : QStringLiteral("Loss so far"));
    setAccessibleName(t.title);
    setAccessibleDescription(QString());
}

void HoldingCard::paintEvent(QPaintEvent* event)
{
    BandedSurface::paintEvent(event);
    // The kind's symbol and the gain's arrow are drawn in the room the layout keeps for them, as
    // a label would place its picture: at the start, centred in height.
    QPainter p(this);
    const auto drawIcon = [&](const QString& symbol, int size, const QSpacerItem* room, const QColor& color) {
        const QPixmap pixmap = icons::pixmap(symbol, size, color, devicePixelRatioF());
        const QSize logical = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
        const QRect at = QStyle::alignedRect(QGuiApplication::layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                             logical, room->geometry());
        p.drawPixmap(at.topLeft(), pixmap);
    };
    drawIcon(m_symbol, m_iconSize, m_iconRoom, Theme::brand());
    drawIcon(m_arrowSymbol, kArrowSize, m_arrowRoom, m_tone);
}

QMenu* HoldingCard::makeMenu()
{
    const Holding holding = m_holding;
    return CardActions::menuOnce(
        this, QStringLiteral("holdingMenu"),
        {{QStringLiteral("Edit"), QStringLiteral("holdingEditAction"),
          [this, holding] { emit editRequested(holding); }},
         {QStringLiteral("Delete"), QStringLiteral("holdingDeleteAction"),
          [this, id = holding.id] { emit deleteRequested(id); }, icons::icon(QStringLiteral("trash"))}});
}

} // namespace kv

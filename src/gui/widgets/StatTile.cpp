/*
 * Builds a metric tile: a top row of tinted icon, upper-case title and change badge, then a large
 * value and a caption line, all inside margins that leave room for a hover-grown, shadowed panel
 * painted in paintEvent. Each setter updates its label and then calls refreshAccessibleName, which
 * rebuilds the tile's spoken name from the stored title, value, subtitle and badge and emits
 * readingChanged only when that name differs. readInRow listens to that signal to keep a whole
 * row's combined name current. The hover spring drives both the panel's scale and the blend of its
 * stroke and shadow.
 */
#include "gui/widgets/StatTile.h"

#include "core/finance/Money.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace kv {
namespace {

constexpr qreal kTileRadius = 14;
constexpr int kTileMinHeight = 104;
// Room around the panel for its hover growth and shadow.
const QMargins kShadowRoom{6, 4, 6, 8};
// Shadow offsets at rest and fully hovered; paintEvent blends between them by the hover progress.
const QPointF kRestOffset{0, 3};
const QPointF kHoverOffset{0, 6};

} // namespace

std::optional<StatTile::DeltaBadge> StatTile::badgeFor(double delta)
{
    if (!std::isfinite(delta))
        return std::nullopt;
    // Cut toward zero: 0.129 gives 12.9, then 12 and "12%"; -0.057 gives -5.7, then -5 and "5%".
    const double percent = std::trunc(delta * 100.0);
    // 2^63 is exactly representable; anything at or beyond it has no 64-bit whole number.
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0)
        return std::nullopt;
    const auto whole = static_cast<qint64>(percent);
    // Negating in unsigned arithmetic gives -2^63 its magnitude 2^63 without signed overflow.
    const quint64 magnitude = whole < 0 ? 0ull - static_cast<quint64>(whole) : static_cast<quint64>(whole);
    DeltaBadge badge;
    // The sign comes from delta, not from the cut value, so -0.001 shows a down arrow with "0%";
    // -0.0 counts as positive.
    badge.positive = delta >= 0;
    badge.symbol = badge.positive ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right");
    badge.text = QString::number(magnitude) + QLatin1Char('%');
    return badge;
}

StatTile::StatTile(const QString& title, const QString& value, const QString& icon, const QColor& tint,
                   const std::optional<QString>& subtitle, std::optional<double> delta, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_icon(new IconLabel(this))
    , m_title(new QLabel(title.toUpper(), this))
    , m_badge(new QWidget(this))
    , m_badgeIcon(new IconLabel(m_badge))
    , m_badgeText(new QLabel(m_badge))
    , m_value(new FitLabel(value, this))
    , m_subtitle(new QLabel(this))
    , m_transition(new NumericTransition(m_value))
    , m_hover(new motion::HoverSpring(this))
{
    setObjectName(QStringLiteral("statTile"));
    m_transition->setObjectName(QStringLiteral("tileCount"));
    // One label, its title with its figures: a screen reader passed over the bare figure.
    a11y::readAsOne(this);
    // The original-case title is kept for the spoken name, while the label shows it upper-cased.
    m_titleText = title;
    // The panel itself, not the widget with its shadow room, is at least this high.
    setMinimumHeight(kTileMinHeight + kShadowRoom.top() + kShadowRoom.bottom());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    // Shadow room plus the large spacing, so the content sits inside the painted panel, not in the
    // shadow's margin.
    column->setContentsMargins(kShadowRoom + Theme::margins(Theme::Spacing::L));
    column->setSpacing(Theme::spacing(Theme::Spacing::S));

    auto* top = new QHBoxLayout;
    top->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_icon->setObjectName(QStringLiteral("tileIcon"));
    m_icon->setFixedSize(26, 26);
    m_icon->setAlignment(Qt::AlignCenter);
    top->addWidget(m_icon);

    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = Theme::font(10, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_title->setFont(titleFont);
    // One line in every tile: a narrow tile (four in a row beside the sidebar) ends its title in
    // "…" rather than breaking it onto a second line the tile has no room for.
    Labels::elideToFit(m_title);
    Theme::setTextColor(m_title, Theme::secondaryLabel());
    top->addWidget(m_title, 1);

    auto* badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(Theme::spacing(Theme::Spacing::XXS));
    m_badge->setObjectName(QStringLiteral("deltaBadge"));
    m_badgeIcon->setObjectName(QStringLiteral("deltaArrow"));
    m_badgeText->setObjectName(QStringLiteral("deltaText"));
    m_badgeText->setTextFormat(Qt::PlainText);
    m_badgeText->setFont(Theme::font(10, QFont::Bold));
    badgeRow->addWidget(m_badgeIcon);
    badgeRow->addWidget(m_badgeText);
    top->addWidget(m_badge);
    column->addLayout(top);

    m_value->setObjectName(QStringLiteral("tileValue"));
    m_value->setFont(Theme::font(22, QFont::Bold));
    m_value->setMinimumScale(0.6);
    // A figure never loses a digit: the tile asks for the room its value takes at that scale.
    m_value->setKeepsWhole(true);
    column->addWidget(m_value);

    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(Theme::font(Theme::TextStyle::Caption2));
    Labels::elideToFit(m_subtitle);
    column->addWidget(m_subtitle);
    // The stretch keeps the rows at the top when the tile is given more height than it needs.
    column->addStretch(1);

    // These run after the layout is built, so the badge's visibility and the spoken name are right
    // from the start.
    setLook(icon, tint);
    setSubtitle(subtitle);
    setDelta(delta);
}

void StatTile::setLook(const QString& icon, const QColor& tint)
{
    m_tint = tint;
    m_icon->setIcon(icon, 13, tint);
    update();
}

QString StatTile::icon() const
{
    return m_icon->symbol();
}

void StatTile::setTitle(const QString& title)
{
    m_title->setText(title.toUpper());
    m_titleText = title;
    refreshAccessibleName();
}

void StatTile::setValue(const QString& value)
{
    // The value reaches the label through the transition; refreshAccessibleName reads the label's
    // text.
    m_transition->setText(value);
    refreshAccessibleName();
}

void StatTile::setValue(double number, const QString& text, const std::function<QString(double)>& format)
{
    m_transition->setValue(number, text, format);
    refreshAccessibleName();
}

void StatTile::setMoney(double amount, const QString& symbol)
{
    // The symbol is captured by value, so the formatter stays valid for the transition after this
    // call returns.
    setValue(amount, money::format(amount, symbol), [symbol](double v) { return money::format(v, symbol); });
}

bool StatTile::isHovered() const
{
    return m_hover->isHovered();
}

void StatTile::refreshAccessibleName()
{
    // The tile read in one go, by its title ("Income this month, $3,000.00"); the change's sign,
    // told on screen by arrow and colour, in words.
    QStringList parts{m_titleText, m_value->text()};
    // With no subtitle, m_subtitleText is empty and skipped, although the label itself shows a
    // space.
    if (!m_subtitleText.isEmpty())
        parts << m_subtitleText;
    // Read as "Up 12%" or "Down 5%", using the word setDelta put on the arrow's accessible name.
    if (!m_badge->isHidden())
        parts << m_badgeIcon->accessibleName() + QLatin1Char(' ') + m_badgeText->text();
    // Drops empty parts, such as an empty title, so the join leaves no stray ", ".
    parts.removeAll(QString());
    const QString name = parts.join(QStringLiteral(", "));
    // Emitting only on a real change keeps readInRow's rejoin from running when nothing spoken
    // changed.
    if (name == accessibleName())
        return;
    setAccessibleName(name);
    emit readingChanged();
}

QString StatTile::value() const
{
    return m_value->text();
}

void StatTile::setSubtitle(const std::optional<QString>& subtitle)
{
    // Without a subtitle the line keeps a transparent space so every tile has the same height.
    m_subtitle->setText(subtitle ? *subtitle : QStringLiteral(" "));
    Theme::setTextColor(m_subtitle, subtitle ? Theme::tertiaryLabel() : QColor(Qt::transparent));
    m_subtitleText = subtitle.value_or(QString());
    refreshAccessibleName();
}

void StatTile::setDelta(std::optional<double> delta)
{
    // No delta, or one badgeFor rejects, hides the badge; the name is still refreshed so a former
    // badge's words drop out.
    const auto badge = delta ? badgeFor(*delta) : std::nullopt;
    m_badge->setVisible(badge.has_value());
    if (!badge) {
        refreshAccessibleName();
        return;
    }
    const QColor color = badge->positive ? Theme::positive() : Theme::negative();
    m_badgeIcon->setIcon(badge->symbol, 10, color);
    m_badgeIcon->setProperty("symbol", badge->symbol);
    m_badgeText->setText(badge->text);
    m_badgeIcon->setAccessibleName(badge->positive ? QStringLiteral("Up") : QStringLiteral("Down"));
    Theme::setTextColor(m_badgeText, color);
    refreshAccessibleName();
}

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(panelRect());

    // Grow slightly about the centre while hovered; the spring may swing the size a little past.
    const qreal scale = m_hover->mix(1.0, 1.012);
    // Translating to the centre, scaling, then translating back scales about the panel's centre,
    // not its corner.
    p.translate(shape.center());
    p.scale(scale, scale);
    p.translate(-shape.center());

    // The clamped progress keeps the shadow between its rest and hover values while the size
    // overshoots; at k = 0.5 the blur is 9.5, the offset (0, 4.5) and the opacity 0.075.
    const qreal k = m_hover->clampedProgress();
    paint::PanelStyle style;
    style.radius = kTileRadius;
    style.fill = Theme::controlBackground();
    style.stroke = m_hover->mixColor(Theme::label(0.06), Theme::withAlpha(m_tint, 0.45));
    style.shadowBlur = 7 + (12 - 7) * k;
    style.shadowOffset = kRestOffset + (kHoverOffset - kRestOffset) * k;
    style.shadowOpacity = 0.05 + 0.05 * k;
    paint::panel(p, shape, style);

    // Tinted square behind the icon.
    const QRectF iconBox = QRectF(m_icon->geometry());
    // The icon's geometry is in this widget's coordinates, and the box is drawn under the scale,
    // so it grows with the panel.
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(m_tint, 0.14));
    p.drawPath(paint::roundedRect(iconBox, 8));
}

QRect StatTile::panelRect() const
{
    // Removes the shadow room, the same margins the layout adds around the content.
    return rect().marginsRemoved(kShadowRoom);
}

void readInRow(QWidget* row, StatTile* tile)
{
    a11y::readAsOne(row);
    // Each rejoin walks the row's whole layout, so order follows the layout and hidden tiles or
    // tiles with empty names are left out; with no layout the row's name becomes empty.
    const auto rejoin = [row] {
        QStringList parts;
        const QLayout* layout = row->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            const auto* shown = qobject_cast<const StatTile*>(layout->itemAt(i)->widget());
            if (shown && !shown->isHidden() && !shown->accessibleName().isEmpty())
                parts << shown->accessibleName();
        }
        row->setAccessibleName(parts.join(QStringLiteral("; ")));
    };
    // One connection per call: each tile passed in triggers a rejoin of the whole row when its
    // reading changes.
    QObject::connect(tile, &StatTile::readingChanged, row, rejoin);
    rejoin();
}

// Passing no delta keeps the badge hidden.
StatCard::StatCard(const QString& title, const QString& value, const QString& icon, const QColor& tint,
                   const std::optional<QString>& subtitle, QWidget* parent)
    : StatTile(title, value, icon, tint, subtitle, std::nullopt, parent)
{
}

} // namespace kv

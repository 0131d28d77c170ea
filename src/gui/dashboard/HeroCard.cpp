#include "gui/dashboard/HeroCard.h"

#include "core/finance/Money.h"
#include "gui/dashboard/Sparkline.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

namespace kv {
namespace {

// The same room around the panel as the month tiles beside it keep, so their tops line up.
const QMargins kShadowRoom{6, 4, 6, 8};
constexpr qreal kRadius = 18;
constexpr int kPadding = 16;
// The foot's three figures, as the card captions them.
constexpr const char* kFootCaptions[] = {"Assets", "Liabilities", "Safe"};

QLabel* heroLabel(const QString& text, const QFont& font, qreal opacity, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    Theme::setTextColor(label, Theme::onHero(opacity));
    return label;
}

QFont tracked(qreal size, qreal tracking)
{
    QFont font = Theme::font(size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace

HeroPill::HeroPill(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heroPill"));
    setFont(Theme::font(11, QFont::Bold));
    a11y::setRole(this, QAccessible::StaticText);
}

void HeroPill::setChange(double change, const QString& symbol)
{
    m_rising = !(change < 0);
    m_text = money::format(std::fabs(change), symbol);
    // The arrow alone tells the direction on screen; a screen reader hears it.
    setAccessibleName((m_rising ? QStringLiteral("Up ") : QStringLiteral("Down ")) + m_text +
                      QStringLiteral(" over 6 months"));
    updateGeometry();
    update();
}

QSize HeroPill::sizeHint() const
{
    const QFontMetrics fm(font());
    const int icon = fm.height() - 2;
    return QSize(8 + icon + 3 + fm.horizontalAdvance(m_text) + 8, fm.height() + 6);
}

void HeroPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::onHero(0.22));
    p.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    const QFontMetrics fm(font());
    const int icon = fm.height() - 2;
    const QString symbol = m_rising ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right");
    p.drawPixmap(QRect(8, (height() - icon) / 2, icon, icon),
                 icons::pixmap(symbol, icon, Theme::onHero(), devicePixelRatioF()));
    p.setPen(Theme::onHero());
    p.setFont(font());
    p.drawText(QRect(8 + icon + 3, 0, width() - icon - 19, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

HeroCard::HeroCard(QWidget* parent)
    : QWidget(parent)
    , m_pill(new HeroPill(this))
    , m_amount(new FitLabel(QString(), this))
    , m_amountMotion(new NumericTransition(m_amount))
    , m_sparkline(new Sparkline(this))
{
    setObjectName(QStringLiteral("heroCard"));
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Net worth"));
    setFixedWidth(kWidth + kShadowRoom.left() + kShadowRoom.right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kShadowRoom + QMargins(kPadding, kPadding, kPadding, kPadding));
    column->setSpacing(Theme::spacing(Theme::Spacing::M));

    auto* header = new QHBoxLayout;
    header->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* icon = new IconLabel(QStringLiteral("chart.line.uptrend.xyaxis"), 11, Theme::onHero(0.85), this);
    header->addWidget(icon);
    auto* title = heroLabel(QStringLiteral("NET WORTH"), tracked(10, 0.8), 0.85, this);
    title->setObjectName(QStringLiteral("heroTitle"));
    // The amount says it with its figure: a screen reader passed over the bare amount, a short
    // label of its own, and read the caption alone.
    a11y::setDecorative(title);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_pill);
    column->addLayout(header);

    m_amount->setObjectName(QStringLiteral("heroAmount"));
    m_amount->setSpokenCaption(QStringLiteral("Net worth"));
    QFont amountFont = Theme::font(36, QFont::Black);
    m_amount->setFont(amountFont);
    m_amount->setColor(Theme::onHero());
    m_amount->setMinimumScale(0.5);
    m_amount->setKeepsWhole(true);
    column->addWidget(m_amount);

    column->addWidget(m_sparkline);

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("heroDivider"));
    divider->setFixedHeight(1);
    Theme::setFillColor(divider, Theme::onHero(0.25));
    column->addWidget(divider);

    // The three figures spread over the card's width: the first at the leading edge, the last at
    // the trailing one. Where the three do not fit side by side (ten-digit totals), they stand one
    // under another rather than losing digits.
    // The row is read as one label, each caption with its figure (setFigures names it): read as
    // parts, a screen reader passing over short loose labels heard none of the three figures, and
    // a caption of one word with its figure is still too short for it.
    m_footRow = new QWidget(this);
    m_footRow->setObjectName(QStringLiteral("heroFoot"));
    a11y::readAsOne(m_footRow);
    auto* foot =
        new StepGridLayout({3, 1}, m_footRow, Theme::spacing(Theme::Spacing::S), Theme::spacing(Theme::Spacing::XS));
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setLineAlignment(Qt::AlignVCenter);
    for (int i = 0; i < 3; ++i)
        foot->addWidget(miniMetric(QString::fromLatin1(kFootCaptions[i]), m_foot[i]), 0);
    column->addWidget(m_footRow);
}

QWidget* HeroCard::miniMetric(const QString& caption, FitLabel*& value)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("heroMetric"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLocale locale;
    auto* label = heroLabel(locale.toUpper(caption), tracked(9, 0.5), 0.7, box);
    label->setObjectName(QStringLiteral("heroMetricCaption"));
    column->addWidget(label);
    value = new FitLabel(QString(), box);
    value->setObjectName(QStringLiteral("heroMetricValue"));
    value->setFont(Theme::font(13, QFont::Bold));
    value->setColor(Theme::onHero());
    value->setMinimumScale(0.7);
    value->setKeepsWhole(true);
    column->addWidget(value);
    return box;
}

void HeroCard::setFigures(const HeroFigures& figures, const QString& symbol)
{
    // Most changes leave net worth as it was; the card is then left alone.
    if (m_shown && *m_shown == figures && symbol == m_symbol)
        return;
    m_shown = figures;
    m_symbol = symbol;
    m_pill->setVisible(figures.hasChange);
    m_pill->setChange(figures.change, symbol);
    m_amountMotion->setValue(figures.netWorth, money::format(figures.netWorth, symbol),
                             [symbol](double v) { return money::format(v, symbol); });
    m_sparkline->setVisible(figures.hasSparkline);
    QList<double> values;
    QStringList spoken;
    QLocale locale;
    for (const NetWorthPoint& point : figures.history) {
        values << point.value;
        spoken << locale.toString(point.month.toLocalTime().date(), QStringLiteral("MMM yyyy")) + QStringLiteral(" ") +
                      money::format(point.value, symbol);
    }
    m_sparkline->setValues(values, spoken);
    const double foot[] = {figures.assets, figures.liabilities, figures.safeToSpend};
    QStringList spokenFoot;
    for (int i = 0; i < 3; ++i) {
        m_foot[i]->setText(money::format(foot[i], symbol));
        spokenFoot << QString::fromLatin1(kFootCaptions[i]) + QStringLiteral(", ") + m_foot[i]->text();
    }
    m_footRow->setAccessibleName(spokenFoot.join(QStringLiteral("; ")));
    setAccessibleDescription(m_amount->text());
}

QRect HeroCard::panelRect() const
{
    return rect().marginsRemoved(kShadowRoom);
}

void HeroCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shadow, gradient and glow are the same on every paint of one size and look: drawn once
    // into a picture kept in the pixmap cache and copied, when the painter puts pixels one to one
    // on whole device pixels (a printed or transformed painter draws them straight).
    const QTransform device = p.deviceTransform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    const bool whole = device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), dpr) &&
                       qFuzzyCompare(device.m22(), dpr) && device.dx() == std::round(device.dx()) &&
                       device.dy() == std::round(device.dy());
    if (!raster || !whole) {
        drawPanel(p, panelRect());
        return;
    }
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    const QString key = QStringLiteral("kvhero:%1x%2@%3:%4")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr)
                            .arg(Theme::brand().rgba(), 0, 16);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing, true);
            drawPanel(ip, panelRect());
        }
        picture = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, picture);
    }
    p.drawPixmap(QPointF(0, 0), picture);
}

void HeroCard::drawPanel(QPainter& p, const QRectF& shape)
{
    // A soft shadow in the brand colour, fading outwards within the room the widget keeps.
    const int steps = 6;
    p.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        const qreal grow = 6 * t;
        p.setBrush(Theme::withAlpha(Theme::brand(), 0.35 * (1.0 - t * 0.85) / steps * 2.2));
        p.drawPath(paint::roundedRect(shape.translated(0, 4).adjusted(-grow, -grow, grow, grow), kRadius + grow));
    }
    const QPainterPath outline = paint::roundedRect(shape, kRadius);
    p.fillPath(outline, Theme::heroGradient(shape));
    QRadialGradient glow(shape.topRight(), 280);
    glow.setColorAt(5.0 / 280, Theme::onHero(0.18));
    glow.setColorAt(1, Theme::onHero(0));
    p.fillPath(outline, glow);
}

} // namespace kv

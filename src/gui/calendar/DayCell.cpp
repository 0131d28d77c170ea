/*
 * A focusable, clickable cell that paints one day: a rounded fill, lighter for days of other
 * months and accent-tinted when chosen, the day number, on an accent disc for today, then the
 * day's net figure and one dot per entry in its figures' dots. present stores the state and
 * returns early when nothing changed; showBlank clears it and disables the cell, which then paints
 * nothing. The accessible name and description are rebuilt from the same state, so a screen reader
 * hears what the cell shows.
 */
#include "gui/calendar/DayCell.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/DayNames.h"
#include "gui/widgets/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {
namespace {

constexpr qreal kRadius = 8;
constexpr int kPadding = 4;
constexpr int kDot = 4;
constexpr int kDotGap = 2;
// Nine points at 4/3 pixels per point is 12 pixels.
constexpr qreal kNetPixelSize = 9 * 4.0 / 3.0; // 9 points
constexpr qreal kNetMinScale = 0.7;
// The cells' fill: the platform grey at 18 % (a day of the month) and 6 % (another month's), as the
// label colour of that depth, so it stays put when the text colours change.
constexpr qreal kInMonthFill = 0.08;
constexpr qreal kOutOfMonthFill = 0.026;

QColor dotColor(TxType type)
{
    // Expense dots are red; every other type gets a green dot.
    return type == TxType::Expense ? Theme::withAlpha(Theme::red(), 0.6) : Theme::withAlpha(Theme::green(), 0.7);
}

} // namespace

DayCell::DayCell(QWidget* parent)
    : QAbstractButton(parent)
{
    a11y::install();
    setObjectName(QStringLiteral("dayCell"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void DayCell::present(const QDate& day, bool inMonth, bool selected, bool today, const calendar::DayFigures& figures,
                      const QString& netText)
{
    // isEnabled is part of the test, so a cell disabled by showBlank is always enabled again here.
    if (m_day == day && m_inMonth == inMonth && m_selected == selected && m_today == today && m_figures == figures &&
        m_netText == netText && isEnabled())
        return;
    m_day = day;
    m_inMonth = inMonth;
    m_selected = selected;
    m_today = today;
    m_figures = figures;
    m_netText = netText;
    setEnabled(true);
    updateAccessibleText();
    update();
}

void DayCell::showBlank()
{
    m_day = {};
    m_figures = {};
    m_netText.clear();
    // A blank cell carries no day, figures or marks, and its accessible texts become empty.
    m_selected = m_today = m_inMonth = false;
    setEnabled(false);
    updateAccessibleText();
    update();
}

void DayCell::updateAccessibleText()
{
    if (!m_day.isValid()) {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
        return;
    }
    // The screen reader reads the whole date, then what the cell paints.
    QString name = dayNames::name(m_day);
    if (m_figures.count > 0)
        name += QStringLiteral(", ") + (m_figures.net < 0 ? QStringLiteral("-") : QString()) + m_netText;
    setAccessibleName(name);
    QStringList notes = dayNames::marks(m_today, m_selected);
    if (m_figures.count > 0)
        notes << (m_figures.count == 1 ? tr("1 transaction") : tr("%1 transactions").arg(m_figures.count));
    setAccessibleDescription(notes.join(QStringLiteral(", ")));
}

QSize DayCell::sizeHint() const
{
    return {64, kHeight};
}

qreal DayCell::netRoom() const
{
    // The width left between the padding on both sides.
    return width() - 2 * kPadding;
}

QFont DayCell::netFont() const
{
    // Shrunk to as little as 70 % to fit the cell.
    const qreal available = netRoom();
    QFont font = Theme::font(kNetPixelSize, QFont::DemiBold);
    qreal scale = 1.0;
    // Each step recomputes from the base size: 12 px becomes 11, 11, 10, 10, 9 and finally 8 at 70
    // %. The loop stops there even if the text is still too wide; shownNet then elides it.
    while (scale > kNetMinScale && QFontMetricsF(font).horizontalAdvance(m_netText) > available) {
        scale = std::max(kNetMinScale, scale - 0.05);
        font.setPixelSize(std::max(1, qRound(kNetPixelSize * scale)));
    }
    return font;
}

QString DayCell::shownNet() const
{
    // A day without transactions shows no figure.
    if (m_figures.count <= 0)
        return {};
    // One line: past the smallest type a figure too wide for the cell ends in "…", never breaking
    // onto a second line (a screen reader hears it whole).
    return QFontMetricsF(netFont()).elidedText(m_netText, Qt::ElideRight, netRoom());
}

QSize DayCell::minimumSizeHint() const
{
    return {10, kHeight};
}

void DayCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 0.75 inset is half the 1.5 px selection pen, so the outline stays inside the cell.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // A blank cell paints nothing.
    if (!m_day.isValid())
        return;

    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill =
        m_selected ? Theme::withAlpha(accent, 0.15) : Theme::label(m_inMonth ? kInMonthFill : kOutOfMonthFill);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(frame, kRadius, kRadius);
    if (m_selected) {
        p.setPen(QPen(accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, kRadius, kRadius);
    }

    // Day number, on the accent circle for today.
    QFont numberFont = Theme::font(Theme::TextStyle::Caption);
    numberFont.setBold(true);
    p.setFont(numberFont);
    const QString number = QString::number(m_day.day());
    const QFontMetricsF fm(numberFont);
    // The side is the larger of the number's width and the line height, so the today disc is a
    // circle even for two digits.
    const qreal side = std::max(fm.horizontalAdvance(number), fm.height()) + 2 * kPadding;
    const QRectF numberRect(kPadding, kPadding, side, side);
    QColor numberColor;
    if (m_today) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(numberRect);
        // On the accent disc the number uses the colour for text on the accent, dimmer for a day
        // of another month.
        numberColor = Theme::onHero(m_inMonth ? 1.0 : 0.6);
    } else {
        numberColor = m_inMonth ? Theme::label() : Theme::tertiaryLabel();
    }
    p.setPen(numberColor);
    p.drawText(numberRect, Qt::AlignCenter, number);

    if (m_figures.count <= 0)
        return;

    // The net line starts just below the number's square, and the dots follow 2 px below it.
    qreal y = numberRect.bottom() + 2;
    const QFont netFont = this->netFont();
    p.setFont(netFont);
    p.setPen(m_figures.net < 0 ? Theme::red() : Theme::green());
    const QRectF netRect(kPadding, y, netRoom(), QFontMetricsF(netFont).height());
    p.drawText(netRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownNet());
    y = netRect.bottom() + 2;

    p.setPen(Qt::NoPen);
    qreal x = kPadding;
    // The dots run left to right, each 4 px wide with a 2 px gap.
    for (TxType type : m_figures.dots) {
        p.setBrush(dotColor(type));
        p.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
}

} // namespace kv

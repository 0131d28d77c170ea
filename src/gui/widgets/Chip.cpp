/*
 * Builds a removable pill: an optional symbol, a plain-text caption and a close button in a padded
 * row, over a capsule painted at 15 % of the tint. setText, setRemoveName and removeName keep the
 * accessible names and tooltips in step, so the close button reads "Remove " plus the text until a
 * name is given. refreshGlyphs recolours the symbol and close mark whenever the glyph colour
 * changes. The chip never removes itself: the button, or a left release inside a filter chip, only
 * emits removeRequested.
 */
#include "gui/widgets/Chip.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace kv {
namespace {

// Pixel size of both the symbol and the close mark.
constexpr int kGlyph = 10;

} // namespace

Chip::Chip(const QString& text, const QColor& tint, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_symbol(symbol)
    , m_text(new QLabel(this))
    , m_remove(new QToolButton(this))
{
    setObjectName(QStringLiteral("chip"));
    auto* row = new QHBoxLayout(this);
    const int padX = Theme::spacing(Theme::Spacing::S);
    const int padY = Theme::spacing(Theme::Spacing::XS);
    row->setContentsMargins(padX, padY, padX, padY);
    row->setSpacing(Theme::spacing(Theme::Spacing::XS));
    if (!symbol.isEmpty()) {
        m_icon = new IconLabel(this);
        m_icon->setObjectName(QStringLiteral("chipSymbol"));
        row->addWidget(m_icon);
    }
    m_text->setObjectName(QStringLiteral("chipText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Theme::font(Theme::TextStyle::Caption));
    row->addWidget(m_text);
    m_remove->setObjectName(QStringLiteral("chipRemove"));
    m_remove->setAutoRaise(true);
    m_remove->setIconSize(QSize(kGlyph, kGlyph));
    m_remove->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_remove);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_remove, &QToolButton::clicked, this, &Chip::removeRequested);
    // Runs after m_remove exists, because setText goes on to name the close button through
    // setRemoveName.
    setText(text);
    refreshGlyphs();
}

void Chip::elideText()
{
    Labels::elideToFit(m_text);
    // Maximum lets a layout shrink the chip below its hint; the constructor's Fixed keeps it at
    // its natural size.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString Chip::text() const
{
    return m_text->text();
}

void Chip::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
    // The default name follows the text; a given one stays.
    setRemoveName(m_removeName);
}

void Chip::setGlyphColor(const QColor& color)
{
    m_glyph = color;
    refreshGlyphs();
}

void Chip::setRemoveName(const QString& name)
{
    m_removeName = name;
    m_remove->setAccessibleName(removeName());
    // With no name given, the button's tooltip is plain "Remove" while its accessible name still
    // carries the text.
    tooltips::set(m_remove, name.isEmpty() ? QStringLiteral("Remove") : name);
    tooltips::set(this, name);
}

QString Chip::removeName() const
{
    // With text "March" and no name set, this gives "Remove March".
    return m_removeName.isEmpty() ? QStringLiteral("Remove ") + text() : m_removeName;
}

void Chip::refreshGlyphs()
{
    // A default-constructed m_glyph is invalid, which marks the colour as unset.
    const QColor ink = m_glyph.isValid() ? m_glyph : Theme::secondaryLabel();
    if (m_icon)
        m_icon->setIcon(m_symbol, kGlyph, ink);
    m_remove->setIcon(icons::tinted(QStringLiteral("xmark.circle.fill"), ink));
}

void Chip::setRemovesOnClick(bool on)
{
    m_removesOnClick = on;
    if (on)
        a11y::actAsClick(this, QAccessible::PushButton);
    else
        a11y::stopActingAsClick(this);
}

void Chip::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the chip, as after dragging off it, falls through and removes nothing.
    if (m_removesOnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit removeRequested();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(m_tint, 0.15));
    // The half-pixel inset keeps antialiased edges inside the widget, and a radius of half the
    // height makes both ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

} // namespace kv

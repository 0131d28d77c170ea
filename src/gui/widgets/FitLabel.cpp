/*
 * Draws one line of text that first shrinks its font toward m_minimumScale and only then elides,
 * while the accessible name keeps the real text and any caption. Painting goes through shownFont,
 * which starts from the ratio shownScale gives and then steps down a pixel at a time; shownText
 * elides at that same font. Transient text changes only what is drawn, never the size hints or the
 * name.
 */
#include "gui/widgets/FitLabel.h"

#include "gui/widgets/Accessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

FitLabel::FitLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Painted text: a screen reader reads it whole, also when the line is drawn elided.
    a11y::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

void FitLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refreshAccessibleName();
    updateGeometry();
    update();
}

void FitLabel::setSpokenCaption(const QString& caption)
{
    m_caption = caption;
    refreshAccessibleName();
}

void FitLabel::refreshAccessibleName()
{
    // A null caption means none; an empty but non-null caption still yields a name that starts
    // with ", ".
    setAccessibleName(m_caption.isNull() ? m_text : m_caption + QStringLiteral(", ") + m_text);
}

void FitLabel::setTransientText(const QString& text)
{
    // Nullness is compared too: an empty and a null string compare equal, but only a null one ends
    // the transient text.
    if (text == m_transient && text.isNull() == m_transient.isNull())
        return;
    m_transient = text;
    update();
}

QString FitLabel::drawnText() const
{
    return m_transient.isNull() ? m_text : m_transient;
}

void FitLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void FitLabel::setMinimumScale(qreal scale)
{
    m_minimumScale = scale;
    if (m_keepsWhole)
        updateGeometry();
}

void FitLabel::setKeepsWhole(bool whole)
{
    if (whole == m_keepsWhole)
        return;
    m_keepsWhole = whole;
    updateGeometry();
    update();
}

QFont FitLabel::scaledFont(qreal scale) const
{
    QFont f = font();
    f.setPixelSize(qMax(1, int(f.pixelSize() * scale)));
    return f;
}

qreal FitLabel::shownScale() const
{
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(drawnText());
    if (natural <= width() || natural <= 0)
        return 1.0;
    // Example: text 200 px wide in a 150 px label gives 0.75; in a 100 px label the 0.5 is raised
    // to the 0.6 minimum and the rest is left to elision.
    return qMax(m_minimumScale, width() / natural);
}

QFont FitLabel::shownFont() const
{
    QFont f = scaledFont(shownScale());
    // Glyphs of a smaller size are not quite in proportion: step down a pixel at a time while the
    // text is still too wide, as far as the minimum scale.
    const int smallest = scaledFont(m_minimumScale).pixelSize();
    while (f.pixelSize() > smallest && QFontMetricsF(f).horizontalAdvance(drawnText()) > width())
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

QString FitLabel::shownText() const
{
    return QFontMetricsF(shownFont()).elidedText(drawnText(), Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // The natural width of the real text plus 2, never below the keep-whole minimum, so a
    // kept-whole label is not asked to be narrower than it allows.
    return QSize(std::max(fm.horizontalAdvance(m_text) + 2, minimumSizeHint().width()), fm.height());
}

QSize FitLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    if (!m_keepsWhole || m_text.isEmpty())
        return QSize(0, fm.height());
    // The whole text at the minimum scale, as drawn.
    const qreal whole = QFontMetricsF(scaledFont(m_minimumScale)).horizontalAdvance(m_text);
    // Example: a 100.3 px advance at the minimum scale asks the layout for 103 px.
    return QSize(int(std::ceil(whole)) + 2, fm.height());
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = shownFont();
    p.setFont(f);
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    // The font set here and the elision in shownText both come from shownFont, so the text is cut
    // with the same metrics it is drawn with.
    p.drawText(rect(), int(m_alignment), shownText());
}

} // namespace kv

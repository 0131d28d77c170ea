#include "gui/widgets/FitLabel.h"

#include "gui/widgets/Accessibility.h"

#include <QFontMetricsF>
#include <QPainter>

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
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FitLabel::setTransientText(const QString& text)
{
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

qreal FitLabel::shownScale() const
{
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(drawnText());
    if (natural <= width() || natural <= 0)
        return 1.0;
    return qMax(m_minimumScale, width() / natural);
}

QString FitLabel::shownText() const
{
    QFont f = font();
    f.setPixelSize(qMax(1, int(f.pixelSize() * shownScale())));
    return QFontMetricsF(f).elidedText(drawnText(), Qt::ElideRight, width());
}

QSize FitLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_text) + 2, fm.height());
}

QSize FitLabel::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(qMax(1, int(f.pixelSize() * shownScale())));
    p.setFont(f);
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    p.drawText(rect(), int(m_alignment), shownText());
}

} // namespace kv

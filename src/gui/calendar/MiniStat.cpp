#include "gui/calendar/MiniStat.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

MiniStat::MiniStat(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    m_label = Labels::secondary(label, Theme::TextStyle::Caption2);
    m_label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_label);
    QFont valueFont = Theme::font(Theme::TextStyle::Callout);
    valueFont.setBold(true);
    // A month's total never loses a digit: it shrinks a little where the box is narrow, and the
    // boxes step down to one under another where even that does not fit.
    m_value = new FitLabel(QString(), this);
    m_value->setObjectName(QStringLiteral("miniStatValue"));
    m_value->setFont(valueFont);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setMinimumScale(0.75);
    m_value->setKeepsWhole(true);
    column->addWidget(m_value);
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(label);
}

void MiniStat::setValue(const QString& text, const QColor& color)
{
    m_color = color;
    m_value->setText(text);
    m_value->setAccessibleName(m_label->text() + QStringLiteral(": ") + text);
    m_value->setColor(color);
}

void MiniStat::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.4));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace kv

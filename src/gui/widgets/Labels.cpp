#include "gui/widgets/Labels.h"

#include <QLabel>

namespace kv {

QLabel* Labels::make(const QString& text, Theme::TextStyle style, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Theme::font(style));
    if (color.isValid())
        Theme::setTextColor(label, color);
    return label;
}

QLabel* Labels::title(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Title, QColor(), parent);
}

QLabel* Labels::heading(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Headline, QColor(), parent);
}

QLabel* Labels::body(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Body, QColor(), parent);
}

QLabel* Labels::caption(const QString& text, QWidget* parent)
{
    return secondary(text, Theme::TextStyle::Caption, parent);
}

QLabel* Labels::secondary(const QString& text, Theme::TextStyle style, QWidget* parent)
{
    return make(text, style, Theme::secondaryLabel(), parent);
}

} // namespace kv

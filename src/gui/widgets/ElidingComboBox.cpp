#include "gui/widgets/ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kv {

ElidingComboBox::ElidingComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Layout checks read this as "draws its own text to fit".
    setProperty("kvElides", true);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QSize ElidingComboBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QSize text(fontMetrics().horizontalAdvance(QStringLiteral("WWW…")), fontMetrics().height());
    if (!itemIcon(currentIndex()).isNull())
        text.rwidth() += iconSize().width() + 4;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

QString ElidingComboBox::shownText(int width) const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, width);
}

void ElidingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        field.adjust(option.iconSize.width() + 4, 0, 0, 0);
    option.currentText = shownText(field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kv

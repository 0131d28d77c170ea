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

QString ElidingComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        field.adjust(option.iconSize.width() + 4, 0, 0, 0);
    // The style draws the label a pixel inside the field at each side: a text measured against the
    // whole field loses the end of its last letter ("Euro" reads "Eurc").
    return shownText(field.adjusted(1, 0, -1, 0).width());
}

void ElidingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kv

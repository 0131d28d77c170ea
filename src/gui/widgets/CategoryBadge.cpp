/*
 * Paints a category's emoji over a rounded square tinted with that category's colour. The tooltip
 * and accessible name always carry the category name, so setCategory updates the picture and what
 * a screen reader hears together.
 */
#include "gui/widgets/CategoryBadge.h"

#include "core/model/Catalogues.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QPainter>

namespace kv {

CategoryBadge::CategoryBadge(const QString& category, int size, QWidget* parent)
    : QWidget(parent)
    , m_category(category)
    , m_size(size)
{
    setFixedSize(size, size);
    tooltips::set(this, category);
    a11y::setRole(this, QAccessible::Graphic);
    setAccessibleName(category);
}

void CategoryBadge::setCategory(const QString& category)
{
    m_category = category;
    tooltips::set(this, category);
    setAccessibleName(category);
    update();
}

QString CategoryBadge::emoji() const
{
    return Categories::emoji(m_category);
}

void CategoryBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The category tint at 16% opacity, under the emoji drawn in the window-text colour.
    p.setBrush(Theme::withAlpha(Theme::categoryTint(m_category), 0.16));
    const QRectF box(0, 0, m_size, m_size);
    // The corner radius is 0.3 of the side and the emoji 0.5: for the default 36, a radius of 10.8
    // and an 18-pixel emoji.
    p.drawPath(paint::roundedRect(box, cornerRadius()));
    paint::emoji(p, box, emoji(), Theme::font(emojiPixelSize()), palette().color(QPalette::WindowText));
}

} // namespace kv

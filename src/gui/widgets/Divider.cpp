#include "gui/widgets/Divider.h"

#include "gui/widgets/Theme.h"

#include <QPainter>

namespace kv {

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("divider"));
    setFocusPolicy(Qt::NoFocus);
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize Divider::sizeHint() const
{
    // One pixel across; the fixed direction of the size policy keeps it there.
    return QSize(1, 1);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::separator());
}

} // namespace kv

#include "gui/widgets/RetireLater.h"

#include <QLayout>
#include <QWidget>

namespace kv {

void retireLater(QWidget* widget, QLayout* layout)
{
    if (!widget)
        return;
    // Hidden on purpose: a grid's motion and a layout pass treat it as leaving, not as arriving.
    widget->hide();
    if (!layout && widget->parentWidget())
        layout = widget->parentWidget()->layout();
    if (layout)
        layout->removeWidget(widget);
    widget->deleteLater();
}

} // namespace kv

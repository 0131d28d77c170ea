#include "gui/widgets/PageScroll.h"

#include <QScrollArea>

namespace kv {

void setUpPageScroll(QScrollArea* scroll, const QString& objectName)
{
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace kv

/*
 * Sets up frameless scroll areas for parts of a page. setUpScrollingPart configures an area that
 * already exists, makeScrollingPart makes one in `parent` and gives it the content, and
 * makeScrollingStrip builds on that with the vertical bar also turned off.
 */
#include "gui/widgets/ScrollingPart.h"

#include "gui/widgets/Accessibility.h"

#include <QScrollArea>

namespace kv {

void setUpScrollingPart(QScrollArea* scroll, const QString& objectName)
{
    // Read as a named group (see Accessibility.h) from the first question on.
    a11y::install();
    scroll->setObjectName(objectName);
    // A resizable area with its sideways bar off keeps the content as wide as the viewport.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QScrollArea* makeScrollingPart(QWidget* content, const QString& objectName, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    setUpScrollingPart(scroll, objectName);
    scroll->setWidget(content);
    return scroll;
}

QScrollArea* makeScrollingStrip(QWidget* content, const QString& objectName, QWidget* parent)
{
    QScrollArea* strip = makeScrollingPart(content, objectName, parent);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return strip;
}

} // namespace kv

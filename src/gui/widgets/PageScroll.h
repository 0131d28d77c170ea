#pragma once

#include <QString>

class QScrollArea;

namespace kv {

// The frame of a page that scrolls: a scrolling part (setUpScrollingPart) as wide as the page, which
// a screen reader names after the page's title once the page shows, unless its owner named it.
void setUpPageScroll(QScrollArea* scroll, const QString& objectName);

} // namespace kv

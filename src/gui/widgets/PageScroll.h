#pragma once

#include <QString>

class QScrollArea;

namespace kv {

// The frame of a page that scrolls: no frame of its own, the content as wide as the page (so never
// a horizontal bar) and as tall as it needs.
void setUpPageScroll(QScrollArea* scroll, const QString& objectName);

} // namespace kv

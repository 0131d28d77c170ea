#pragma once

#include <QString>

class QScrollArea;
class QWidget;

namespace kv {

// A part of a page, sheet or panel that scrolls up and down where its content is taller than the
// room it gets: no frame of its own, the content as wide as the viewport (so never a sideways bar)
// and as tall as it needs. The area is a Tab stop of its own (the arrow and page keys scroll it),
// read by a screen reader as a group named by its owner, else after its window (a sheet's
// heading); its viewport never claims the focus of what it holds.
void setUpScrollingPart(QScrollArea* scroll, const QString& objectName);
// `content` in such an area named `objectName`, made in `parent`. A sheet puts one in its body
// with SheetDialog::addScrollingBody.
QScrollArea* makeScrollingPart(QWidget* content, const QString& objectName, QWidget* parent);

// `content`, a row that may be wider than its room (a strip of chips), in an area that scrolls
// sideways without bars: the wheel and the focus moving along the row bring the rest into view.
// Its owner gives it the row's height.
QScrollArea* makeScrollingStrip(QWidget* content, const QString& objectName, QWidget* parent);

} // namespace kv

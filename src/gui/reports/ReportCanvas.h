#pragma once

#include "core/finance/ReportFigures.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>

#include <memory>

class QWidget;

namespace kv {

class ReportContentView;

// The report content as the PDF draws it: 760 wide in a frame with a 24 margin, laid out off
// screen, on the window's background, its symbols made at the page's two pixels per point. Built,
// laid out and painted in separate calls, so that an export can take each in an event of its own;
// painting block by block gives the same picture, pixel for pixel, as painting it all at once.
class ReportCanvas
{
public:
    // The page: the content's width, the frame's margin and the pixels per point.
    static constexpr int kContentWidth = 760;
    static constexpr int kMargin = 24;
    static constexpr int kPageWidth = kContentWidth + 2 * kMargin;
    static constexpr int kScale = 2;

    ReportCanvas(const reports::ReportContentFigures& figures, const QString& symbol);
    ~ReportCanvas();
    ReportCanvas(const ReportCanvas&) = delete;
    ReportCanvas& operator=(const ReportCanvas&) = delete;

    // Lays the frame out off screen, every chart settled at its final size with the dates it has
    // room to mark, then hides it so that only the page draws it; the page's size in points, empty
    // when there is nothing to draw.
    QSize layOut();
    // A page of `points` at two pixels per point filled with `background`; null when it cannot be
    // made. Touches no widget: safe on a worker, where a large page's memory is best taken.
    static QImage blankPage(QSize points, const QColor& background);
    QColor background() const { return m_background; }

    // The content's blocks (the tiles, the two charts, year over year) drawn where they stand, one
    // at a time or all together; `page` is one blankPage made for layOut's size.
    int blockCount() const;
    void paintBlock(QImage& page, int index) const;
    void paintAll(QImage& page) const;

    ReportContentView* content() const { return m_content; }

    // Test seam: sees the laid-out content (the frame) before it is hidden. Null removes it.
    static void setContentInspectorForTesting(std::function<void(QWidget*)> inspector);

private:
    std::unique_ptr<QWidget> m_frame;
    ReportContentView* m_content;
    QColor m_background;
};

} // namespace kv

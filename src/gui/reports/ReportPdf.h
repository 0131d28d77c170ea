#pragma once

#include "core/finance/ReportFigures.h"
#include "core/model/Result.h"
#include "gui/reports/ReportCanvas.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kv {

// The report content as a one-page PDF: the content drawn 760 wide with a 24 margin on the
// window's background (808 points across), rendered at two pixels per point into one image, and
// that image filling one page of exactly its size. No text layer. Never instantiated.
class ReportPdf
{
public:
    ReportPdf() = delete;

    // The page as the canvas lays it out.
    static constexpr int kContentWidth = ReportCanvas::kContentWidth;
    static constexpr int kMargin = ReportCanvas::kMargin;
    static constexpr int kPageWidth = ReportCanvas::kPageWidth;
    static constexpr int kScale = ReportCanvas::kScale;

    // The content for these figures as an image whose device pixel ratio is kScale; null when
    // nothing could be drawn.
    static QImage render(const reports::ReportContentFigures& figures, const QString& symbol);
    // One page the image's size in points with the image drawn once to fill it; empty when the
    // PDF could not be made (no image, or the writer refused).
    static QByteArray fromImage(const QImage& image);
    // Replaces `path` through a temporary file and a rename: a failure leaves what was there.
    // `cancelled` is asked once the bytes are out, just before the rename; a cancelled write leaves
    // what was there too.
    static Status write(const QString& path, const QByteArray& bytes, const std::function<bool()>& cancelled = {});
    // fromImage, then write; an image that gives no PDF is an error ("Could not create the report
    // PDF."), since an empty file would pass for a report that was saved. Safe on a worker thread.
    static Status save(const QImage& image, const QString& path, const std::function<bool()>& cancelled = {});

    // "Could not create the report PDF.": the content gave no picture, or the picture no PDF.
    static Error notCreated();

    // Test seam: asked after the bytes went into the temporary file; a text makes the write fail
    // with it before the rename, as a full disk would.
    using WriteFault = std::function<std::optional<QString>(const QString& path)>;
    static void setWriteFaultForTesting(WriteFault fault);
    // Test seam: shown the laid-out content just before it is drawn.
    static void setContentInspectorForTesting(std::function<void(QWidget*)> inspector)
    {
        ReportCanvas::setContentInspectorForTesting(std::move(inspector));
    }
};

} // namespace kv

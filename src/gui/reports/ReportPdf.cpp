#include "gui/reports/ReportPdf.h"

#include "gui/reports/ReportCanvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace kv {
namespace {

ReportPdf::WriteFault& writeFault()
{
    static ReportPdf::WriteFault fault;
    return fault;
}

Error fileError(const QString& message)
{
    return Error{QStringLiteral("ReportPdf"), 1, message};
}

Error pdfWriteCancelled()
{
    return Error{QStringLiteral("ReportPdf"), 3, QStringLiteral("Writing the report PDF was cancelled.")};
}

// The writer always adds a document information dictionary (producer, creation date), which the
// page is meant to go without. Its object becomes `null`, padded to its old length so that every
// offset of the cross-reference table still holds, and the trailer stops naming it. Anything not
// laid out as expected is left as it was.
QByteArray withoutDocumentInfo(QByteArray pdf)
{
    const qsizetype trailer = pdf.lastIndexOf("\ntrailer");
    if (trailer < 0)
        return pdf;
    static const QRegularExpression infoEntry(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R\\s*"));
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    const QRegularExpressionMatch info = infoEntry.match(tail);
    if (!info.hasMatch())
        return pdf;
    const QByteArray header = info.captured(1).toLatin1() + ' ' + info.captured(2).toLatin1() + " obj";
    const qsizetype start = pdf.indexOf("\n" + header + '\n');
    const qsizetype end = start < 0 ? -1 : pdf.indexOf("endobj", start);
    if (start < 0 || end < 0 || end > trailer)
        return pdf;
    const qsizetype length = end + qsizetype(sizeof("endobj")) - 1 - (start + 1);
    QByteArray blank = header + "\nnull\n";
    if (blank.size() + qsizetype(sizeof("endobj")) - 1 > length)
        return pdf;
    blank += QByteArray(length - blank.size() - qsizetype(sizeof("endobj")) + 1, ' ') + "endobj";
    pdf.replace(start + 1, length, blank);
    // The trailer follows the table, so shortening it moves no object.
    pdf.remove(trailer + info.capturedStart(), info.capturedLength());
    return pdf;
}

} // namespace

QImage ReportPdf::render(const reports::ReportContentFigures& figures, const QString& symbol)
{
    ReportCanvas canvas(figures, symbol);
    QImage page = ReportCanvas::blankPage(canvas.layOut(), canvas.background());
    if (!page.isNull())
        canvas.paintAll(page);
    return page;
}

QByteArray ReportPdf::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QSizeF points = image.deviceIndependentSize();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit of the painter is one point
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Stored without loss (Flate), not as JPEG: text and symbols stay crisp.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        if (!painter.end())
            return {};
    }
    return withoutDocumentInfo(buffer.data());
}

Status ReportPdf::write(const QString& path, const QByteArray& bytes, const std::function<bool()>& cancelled)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileError(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return fileError(message);
    }
    if (writeFault()) {
        if (const std::optional<QString> message = writeFault()(path)) {
            file.cancelWriting();
            return fileError(*message);
        }
    }
    if (cancelled && cancelled()) {
        file.cancelWriting();
        return pdfWriteCancelled();
    }
    if (!file.commit())
        return fileError(file.errorString());
    return Done{};
}

Error ReportPdf::notCreated()
{
    return Error{QStringLiteral("ReportPdf"), 2, QStringLiteral("Could not create the report PDF.")};
}

Status ReportPdf::save(const QImage& image, const QString& path, const std::function<bool()>& cancelled)
{
    const QByteArray pdf = fromImage(image);
    if (pdf.isEmpty())
        return notCreated();
    if (cancelled && cancelled())
        return pdfWriteCancelled();
    return write(path, pdf, cancelled);
}

void ReportPdf::setWriteFaultForTesting(WriteFault fault)
{
    writeFault() = std::move(fault);
}

} // namespace kv

#include "gui/reports/ReportPdf.h"

#include "gui/reports/ReportContentView.h"

#include <QApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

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

} // namespace

QImage ReportPdf::render(const reports::ReportContentFigures& figures, const QString& symbol)
{
    QWidget frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    const QColor background = QApplication::palette().color(QPalette::Window);
    auto* column = new QVBoxLayout(&frame);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* content = new ReportContentView(&frame);
    content->setFixedWidth(kContentWidth);
    content->setFigures(figures, symbol);
    column->addWidget(content);
    // Shown off screen so every layout and chart settles at its final size before it is drawn.
    frame.show();
    column->activate();
    const QSize size(kPageWidth, content->height() + 2 * kMargin);
    frame.resize(size);
    if (size.isEmpty())
        return {};

    QImage image(size * kScale, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(kScale);
    image.fill(background);
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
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
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        if (!painter.end())
            return {};
    }
    return buffer.data();
}

Status ReportPdf::write(const QString& path, const QByteArray& bytes)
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
    if (!file.commit())
        return fileError(file.errorString());
    return Done{};
}

void ReportPdf::setWriteFaultForTesting(WriteFault fault)
{
    writeFault() = std::move(fault);
}

} // namespace kv

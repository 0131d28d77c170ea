#include "gui/reports/ReportCanvas.h"

#include "gui/reports/ReportContentView.h"
#include "gui/widgets/Icons.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace kv {

namespace {

constexpr int kSettleRounds = 4;

std::function<void(QWidget*)>& contentInspector()
{
    static std::function<void(QWidget*)> inspector;
    return inspector;
}

// The content's blocks, top to bottom: the widgets its column holds.
QList<QWidget*> blocksOf(const ReportContentView* content)
{
    QList<QWidget*> blocks;
    for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            blocks << child;
    }
    return blocks;
}

// A chart lays itself out in an event of its own, and a date axis then marks as many dates as the
// new plot area has room for, which lays it out again. Off screen there is no event in between:
// each chart is laid out here until it holds still, as it would stand on the screen.
void settleCharts(const QWidget* frame)
{
    for (const QChartView* view : frame->findChildren<QChartView*>()) {
        QGraphicsLayout* layout = view->chart() ? view->chart()->layout() : nullptr;
        for (int round = 0; layout && !layout->isActivated() && round < kSettleRounds; ++round)
            layout->activate();
    }
}

} // namespace

ReportCanvas::ReportCanvas(const reports::ReportContentFigures& figures, const QString& symbol)
    : m_frame(std::make_unique<QWidget>())
    , m_background(QApplication::palette().color(QPalette::Window))
{
    // Symbols are made for the page's two pixels per point, not blown up from screen pictures.
    const icons::ScopedPixelRatio pageResolution(kScale);
    m_frame->setAttribute(Qt::WA_DontShowOnScreen);
    auto* column = new QVBoxLayout(m_frame.get());
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_content = new ReportContentView(m_frame.get());
    m_content->setFixedWidth(kContentWidth);
    m_content->setFigures(figures, symbol);
    column->addWidget(m_content);
}

ReportCanvas::~ReportCanvas() = default;

QSize ReportCanvas::layOut()
{
    const icons::ScopedPixelRatio pageResolution(kScale);
    m_frame->show();
    m_frame->layout()->activate();
    settleCharts(m_frame.get());
    if (contentInspector())
        contentInspector()(m_content);
    const QSize size(kPageWidth, m_content->height() + 2 * kMargin);
    m_frame->resize(size);
    // Shown off screen the frame would be painted whole once more, for a screen it never reaches,
    // in the next event: hidden, it keeps its layout and is drawn only onto the page.
    m_frame->hide();
    return size;
}

QImage ReportCanvas::blankPage(QSize points, const QColor& background)
{
    if (points.isEmpty())
        return {};
    QImage page(points * kScale, QImage::Format_RGB32);
    if (page.isNull())
        return {};
    page.setDevicePixelRatio(kScale);
    page.fill(background);
    return page;
}

int ReportCanvas::blockCount() const
{
    return int(blocksOf(m_content).size());
}

void ReportCanvas::paintBlock(QImage& page, int index) const
{
    QWidget* block = blocksOf(m_content).value(index);
    if (!block)
        return;
    const icons::ScopedPixelRatio pageResolution(kScale);
    QPainter painter(&page);
    block->render(&painter, block->mapTo(m_frame.get(), QPoint(0, 0)), QRegion(), QWidget::DrawChildren);
}

void ReportCanvas::paintAll(QImage& page) const
{
    const icons::ScopedPixelRatio pageResolution(kScale);
    m_frame->render(&page, QPoint(), QRegion(), QWidget::DrawChildren);
}

void ReportCanvas::setContentInspectorForTesting(std::function<void(QWidget*)> inspector)
{
    contentInspector() = std::move(inspector);
}

} // namespace kv

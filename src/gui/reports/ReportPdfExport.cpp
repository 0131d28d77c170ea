#include "gui/reports/ReportPdfExport.h"

#include "core/model/WorkerTask.h"
#include "core/store/AppStore.h"
#include "gui/reports/ReportCanvas.h"
#include "gui/reports/ReportPdf.h"
#include "gui/widgets/BackgroundJob.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace kv {

ReportPdfExport* ReportPdfExport::start(AppStore& store, QWidget* anchor, const reports::ReportContentFigures& figures,
                                        const QString& symbol, const QString& path)
{
    auto* run = new ReportPdfExport(store, anchor, figures, symbol, path);
    run->then(&ReportPdfExport::build);
    return run;
}

ReportPdfExport::ReportPdfExport(AppStore& store, QWidget* anchor, const reports::ReportContentFigures& figures,
                                 QString symbol, QString path)
    : QObject(&store)
    , m_store(store)
    , m_anchor(anchor)
    , m_figures(figures)
    , m_symbol(std::move(symbol))
    , m_path(std::move(path))
{
}

ReportPdfExport::~ReportPdfExport() = default;

void ReportPdfExport::then(void (ReportPdfExport::*step)())
{
    QTimer::singleShot(0, this, step);
}

void ReportPdfExport::build()
{
    m_canvas = std::make_unique<ReportCanvas>(m_figures, m_symbol);
    then(&ReportPdfExport::layOut);
}

void ReportPdfExport::layOut()
{
    const QSize size = m_canvas->layOut();
    if (size.isEmpty()) {
        fail(ReportPdf::notCreated().message);
        return;
    }
    // The page's memory is taken and filled where it costs the window nothing, and comes home
    // whole: a page still shared would be copied, on this thread, by the first painter on it.
    WorkerTask::start<QImage>(
        nullptr, this,
        [size, background = m_canvas->background()](const WorkerTask::CancelCheck&) {
            return ReportCanvas::blankPage(size, background);
        },
        [this](QImage page) {
            m_page = std::move(page);
            if (m_page.isNull())
                fail(ReportPdf::notCreated().message);
            else
                paintNextBlock();
        },
        [this](const Error& error) { fail(error.message); });
}

void ReportPdfExport::paintNextBlock()
{
    m_canvas->paintBlock(m_page, m_painted++);
    then(m_painted < m_canvas->blockCount() ? &ReportPdfExport::paintNextBlock : &ReportPdfExport::write);
}

void ReportPdfExport::write()
{
    m_canvas.reset();
    const QImage page = std::exchange(m_page, QImage());
    BackgroundJob* job = BackgroundJob::start<Status>(
        &m_store, m_anchor,
        {QStringLiteral("Export PDF"), QStringLiteral("Writing \u201C%1\u201D\u2026").arg(QFileInfo(m_path).fileName()),
         QStringLiteral("reportExport")},
        [page, path = m_path](const BackgroundJob::CancelCheck& cancelled) {
            return ReportPdf::save(page, path, cancelled);
        },
        [store = &m_store](const Status& written) {
            if (!written)
                store->setLastError(written.error().message);
        });
    connect(job, &BackgroundJob::ended, this, &ReportPdfExport::finish);
}

void ReportPdfExport::fail(const QString& message)
{
    m_store.setLastError(message);
    finish();
}

void ReportPdfExport::finish()
{
    emit ended();
    deleteLater();
}

} // namespace kv

#include "gui/reports/ReportPdfExport.h"

#include "core/model/WorkerTask.h"
#include "core/store/AppStore.h"
#include "core/store/StoreJobs.h"
#include "gui/reports/ReportCanvas.h"
#include "gui/reports/ReportPdf.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/SheetDialog.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace kv {

ReportPdfExport* ReportPdfExport::start(AppStore& store, QWidget* anchor, const reports::ReportContentFigures& figures,
                                        const QString& symbol, const QString& path)
{
    auto* run = store.jobs().begin<ReportPdfExport>(
        StoreJob::ReportExport, [&] { return new ReportPdfExport(store, anchor, figures, symbol, path); });
    if (!run)
        return nullptr;
    QTimer::singleShot(BackgroundJob::kProgressDelayMs, run, &ReportPdfExport::showProgress);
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

ReportPdfExport::~ReportPdfExport()
{
    // Only with the store itself, whose jobs are gone by then: an export ends through finish().
    m_task.cancel();
    if (m_progress) {
        m_progress->disconnect(this);
        m_progress->close();
    }
}

void ReportPdfExport::then(void (ReportPdfExport::*step)())
{
    // A step queued before a Cancel does not run after it.
    QTimer::singleShot(0, this, [this, step] {
        if (!m_over)
            (this->*step)();
    });
}

void ReportPdfExport::showProgress()
{
    if (m_over || !m_anchor)
        return;
    m_progress = BackgroundJob::openProgressSheet(
        m_anchor,
        {QStringLiteral("Export PDF"), QStringLiteral("Writing \u201C%1\u201D\u2026").arg(QFileInfo(m_path).fileName()),
         QStringLiteral("reportExport")});
    // Cancel, Escape and closing the window all stop the export, whatever step it is in.
    connect(m_progress, &QDialog::rejected, this, &ReportPdfExport::cancel);
}

SheetDialog* ReportPdfExport::progressSheet() const
{
    return m_progress && m_progress->isVisible() ? m_progress.data() : nullptr;
}

void ReportPdfExport::cancel()
{
    if (m_over)
        return;
    // The worker sees the cancel at its next check and hands nothing home; ReportPdf::save leaves
    // no file behind a cancel.
    m_task.cancel();
    if (m_writing)
        m_writing->cancel();
    finish();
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
    m_task = WorkerTask::start<QImage>(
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
    // No anchor: the busy sheet is this export's own, up since its first step.
    m_writing = BackgroundJob::start<Status>(
        this, nullptr, {},
        [page, path = m_path](const BackgroundJob::CancelCheck& cancelled) {
            return ReportPdf::save(page, path, cancelled);
        },
        [this](const Status& written) {
            if (!written)
                m_store.setLastError(written.error().message);
            finish();
        });
}

void ReportPdfExport::fail(const QString& message)
{
    m_store.setLastError(message);
    finish();
}

void ReportPdfExport::finish()
{
    if (m_over)
        return;
    m_over = true;
    if (m_progress) {
        // Closed without a rejected() that would cancel what is already over.
        m_progress->disconnect(this);
        m_progress->close();
        m_progress = nullptr;
    }
    m_store.jobs().end(StoreJob::ReportExport);
    emit ended();
    deleteLater();
}

} // namespace kv

#pragma once

#include "core/finance/ReportFigures.h"
#include "core/model/WorkerTask.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace kv {

class AppStore;
class BackgroundJob;
class ReportCanvas;
class SheetDialog;

// One export of the report PDF, taken in steps so that the window answers throughout: the content
// is built and laid out off screen, an event each; the page's memory (megabytes, slow to take the
// first time) is taken on a worker; the blocks are painted one per event; then the PDF is made and
// written on a worker. The picture is the one ReportPdf::render paints at once, pixel for pixel.
//
// It belongs to the store: the file the user asked for is written even when the page that started
// it goes meanwhile; a failure goes to the store's lastError. Its busy state and Cancel are the
// store's (StoreJob::ReportExport), so a page built meanwhile shows it busy, and one export runs
// at a time. If it still runs after BackgroundJob::kProgressDelayMs, a busy sheet with Cancel comes
// up over `anchor`; Cancel, from any step, stops it and writes nothing.
class ReportPdfExport : public QObject
{
    Q_OBJECT

public:
    // Null when an export runs already.
    static ReportPdfExport* start(AppStore& store, QWidget* anchor, const reports::ReportContentFigures& figures,
                                  const QString& symbol, const QString& path);
    ~ReportPdfExport() override;

    // Stops the export at whatever step it is in; nothing is written and nothing reported.
    void cancel();
    // The busy sheet once it shows; null otherwise.
    SheetDialog* progressSheet() const;

signals:
    // Written, failed or cancelled: the export is over and deletes itself.
    void ended();

private:
    ReportPdfExport(AppStore& store, QWidget* anchor, const reports::ReportContentFigures& figures, QString symbol,
                    QString path);
    void then(void (ReportPdfExport::*step)());
    void showProgress();
    void build();
    void layOut();
    void paintNextBlock();
    void write();
    void fail(const QString& message);
    void finish();

    AppStore& m_store;
    QPointer<QWidget> m_anchor;
    reports::ReportContentFigures m_figures;
    QString m_symbol;
    QString m_path;
    std::unique_ptr<ReportCanvas> m_canvas;
    QImage m_page;
    int m_painted = 0;
    WorkerTask m_task; // the page's memory
    QPointer<BackgroundJob> m_writing;
    QPointer<SheetDialog> m_progress;
    bool m_over = false;
};

} // namespace kv

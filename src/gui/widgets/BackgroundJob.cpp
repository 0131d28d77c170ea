#include "gui/widgets/BackgroundJob.h"

#include "gui/widgets/Labels.h"
#include "gui/widgets/SheetDialog.h"

#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {
namespace {

QMutex& jobProbeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void()>& jobProbe()
{
    static std::function<void()> probe;
    return probe;
}

} // namespace

BackgroundJob::BackgroundJob(QObject* context, QWidget* anchor, Sheet sheet)
    : QObject(context)
    , m_anchor(anchor)
    , m_sheet(std::move(sheet))
{
}

BackgroundJob::~BackgroundJob()
{
    // The worker holds only its own copies: it stops at its next check, and its result goes with
    // this job.
    if (m_running)
        m_task.cancel();
    if (m_progress) {
        m_progress->disconnect(this);
        m_progress->close();
    }
}

void BackgroundJob::watch(WorkerTask task)
{
    m_task = std::move(task);
    QTimer::singleShot(kProgressDelayMs, this, [this] {
        if (m_running)
            showProgress();
    });
}

void BackgroundJob::showProgress()
{
    if (!m_anchor)
        return;
    m_progress = openProgressSheet(m_anchor, m_sheet);
    // Cancel, Escape and closing the window all stop the work.
    connect(m_progress, &QDialog::rejected, this, &BackgroundJob::cancel);
}

SheetDialog* BackgroundJob::openProgressSheet(QWidget* anchor, const Sheet& sheet)
{
    auto* dialog = new SheetDialog(sheet.heading, QString(), anchor);
    dialog->setObjectName(sheet.name + QStringLiteral("Progress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->primaryButton()->hide();
    dialog->setPrimaryEnabled(false);
    dialog->cancelButton()->setObjectName(sheet.name + QStringLiteral("Cancel"));
    QLabel* text = Labels::body(sheet.line, dialog->body());
    text->setObjectName(sheet.name + QStringLiteral("File"));
    Labels::elideToFit(text);
    dialog->bodyLayout()->addWidget(text);
    dialog->setBusy(true);
    dialog->setInitialFocus(dialog->cancelButton());
    dialog->open();
    return dialog;
}

SheetDialog* BackgroundJob::progressSheet() const
{
    return m_progress && m_progress->isVisible() ? m_progress.data() : nullptr;
}

void BackgroundJob::cancel()
{
    if (!m_running)
        return;
    // The worker sees the cancel at its next check; nothing of it is handed over.
    m_task.cancel();
    emit cancelled();
    end();
}

void BackgroundJob::end()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_progress) {
        // Closed without a rejected() that would cancel what is already over.
        m_progress->disconnect(this);
        m_progress->close();
        m_progress = nullptr;
    }
    emit ended();
    deleteLater();
}

std::function<void()> BackgroundJob::currentProbe()
{
    QMutexLocker lock(&jobProbeMutex());
    return jobProbe();
}

void BackgroundJob::setWorkerProbeForTesting(std::function<void()> probe)
{
    QMutexLocker lock(&jobProbeMutex());
    jobProbe() = std::move(probe);
}

} // namespace kv

#include "gui/transactions/LedgerImportBar.h"

#include "core/store/AppStore.h"
#include "core/store/StoreJobs.h"
#include "gui/transactions/LedgerFileImport.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

LedgerImportBar::LedgerImportBar(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_busy(new BusyIndicator(this))
    , m_line(Labels::body(QString(), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ledgerImport"));
    Theme::setFillColor(this, Theme::withAlpha(Theme::brand(), 0.1));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S),
                            Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S));
    row->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_busy->setObjectName(QStringLiteral("ledgerImportBusy"));
    row->addWidget(m_busy, 0, Qt::AlignVCenter);
    m_line->setObjectName(QStringLiteral("ledgerImportFile"));
    Labels::elideToFit(m_line);
    row->addWidget(m_line, 1);
    m_cancel->setObjectName(QStringLiteral("ledgerImportCancel"));
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_store.jobs().cancel(StoreJob::LedgerImport); });
    connect(&m_store.jobs(), &StoreJobs::runningChanged, this, [this](StoreJob job) {
        if (job == StoreJob::LedgerImport)
            follow(true);
    });
    hide();
    // Built while one reads: shown at once, and not read out again.
    if (m_store.jobs().isRunning(StoreJob::LedgerImport))
        follow(false);
}

void LedgerImportBar::follow(bool started)
{
    const LedgerFileImport* run = m_store.jobs().running<LedgerFileImport>(StoreJob::LedgerImport);
    if (!run) {
        // Hidden without a word: the import's own end (the summary's alert or the error's) says
        // how it went, and a cancel the user asked for needs none. A "Done" of the busy state
        // would come before the alert.
        m_busy->stopSaidElsewhere();
        hide();
        return;
    }
    m_line->setText(run->line());
    m_busy->start();
    show();
    // Read out as words that stay until the next key: the bar itself goes as soon as a small file
    // is in, often before a screen reader has asked for its text, which left a bare
    // "notification".
    if (started)
        a11y::announce(this, run->line());
}

} // namespace kv

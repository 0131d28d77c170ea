#include "gui/transactions/LedgerImportBar.h"

#include "gui/widgets/Announcements.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

LedgerImportBar::LedgerImportBar(QWidget* parent)
    : QWidget(parent)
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
    connect(m_cancel, &QPushButton::clicked, this, &LedgerImportBar::cancelRequested);
    hide();
}

void LedgerImportBar::start(const QString& line)
{
    m_line->setText(line);
    m_busy->start();
    show();
    // Read out as words that stay until the next key: the bar itself goes as soon as a small file
    // is in, often before a screen reader has asked for its text, which left a bare
    // "notification".
    a11y::announce(this, line);
}

void LedgerImportBar::stop()
{
    // One message says how the import ended (the summary's alert or the error's); a cancel the
    // user asked for needs none. A "Done" of the busy state would come before the alert.
    m_busy->stopSaidElsewhere();
    hide();
}

} // namespace kv

#include "gui/reports/ReportsPage.h"

#include "gui/shell/Pages.h"

#include "core/ai/AIService.h"
#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/finance/Snapshot.h"
#include "core/model/Clock.h"
#include "core/store/AIOperations.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "core/store/StoreJobs.h"
#include "gui/reports/ReportContentView.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportPdfExport.h"
#include "gui/reports/ReportReaderSheet.h"
#include "gui/reports/SavedReportsCard.h"
#include "gui/reports/SubscriptionAuditCard.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kBlockSpacing = 18;
constexpr int kRangeRowSpacing = 10;
constexpr int kPickerMaxWidth = 520;

QStringList rangeNames()
{
    QStringList names;
    for (reports::ReportRange r : reports::allRanges())
        names << reports::rangeName(r);
    return names;
}

} // namespace

ReportsPage::ReportsPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_ledgerFigures(figures)
    , m_figuresWait(figures, this, [this] { refreshFigures(); })
{
    setObjectName(QStringLiteral("reportsPage"));
    auto* frame = new PageFrame(this, QStringLiteral("Reports"));
    PageHeader* header = frame->header();
    m_export = new BusyButton(icons::icon(QStringLiteral("square.and.arrow.down")), QStringLiteral("Export PDF"));
    m_export->setObjectName(QStringLiteral("reportsExportPDF"));
    connect(m_export, &QPushButton::clicked, this, &ReportsPage::exportPDF);
    header->addActionWidget(m_export);
    m_aiReport = new BusyButton(icons::icon(QStringLiteral("sparkles")), QStringLiteral("AI Monthly Report"));
    m_aiReport->setObjectName(QStringLiteral("reportsAIMonthlyReport"));
    connect(m_aiReport, &QPushButton::clicked, this, &ReportsPage::generateMonthlyReport);
    header->addActionWidget(m_aiReport);
    frame->addScrollingBody(buildBody(), QStringLiteral("reportsScroll"));

    connect(&m_store, &AppStore::documentChanged, this, &ReportsPage::refresh);
    connect(&m_store.ai(), &AIOperations::reportBusyChanged, this, &ReportsPage::updateAIButton);
    connect(&m_store.jobs(), &StoreJobs::runningChanged, this, [this](StoreJob job) {
        if (job == StoreJob::ReportExport)
            updateExportButton();
    });
    refreshContent();
    m_saved->setReports(reports::reportsNewestFirst(m_store.data()));
    updateAIButton();
    updateExportButton();
    // The audit groups every expense by payee, at 100k transactions a pass of its own the first
    // time: it comes after the page has been drawn, so the page shows at once. A drawing is asked
    // for at low priority; by the next event the page is shown and its drawing asked for, and the
    // audit queued behind it at the same priority comes after it.
    QTimer::singleShot(0, this,
                       [this] { QCoreApplication::postEvent(this, new QEvent(auditEvent()), Qt::LowEventPriority); });
}

QWidget* ReportsPage::buildBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reportsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(PageFrame::contentMargins());
    column->setSpacing(kBlockSpacing);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(kRangeRowSpacing);
    QLabel* rangeLabel = Labels::secondary(QStringLiteral("Range"), Theme::TextStyle::Subheadline, body);
    rangeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    rangeRow->addWidget(rangeLabel);
    m_picker = new SegmentedControl(QStringLiteral("Range"), rangeNames(), body);
    m_picker->setObjectName(QStringLiteral("reportsRange"));
    m_picker->setMaximumWidth(kPickerMaxWidth);
    m_picker->setCurrentIndex(int(reports::allRanges().indexOf(m_range)));
    connect(m_picker, &SegmentedControl::activated, this,
            [this](int index) { setRange(reports::allRanges().value(index, reports::ReportRange::Months12)); });
    rangeRow->addWidget(m_picker);
    rangeRow->addStretch(1);
    column->addLayout(rangeRow);

    m_content = new ReportContentView(body);
    connect(m_content, &ReportContentView::drilldownRequested, this, &ReportsPage::drilldown);
    column->addWidget(m_content);
    column->addWidget(new Divider(Qt::Horizontal, body));
    m_audit = new SubscriptionAuditCard(body);
    column->addWidget(m_audit);
    column->addWidget(new Divider(Qt::Horizontal, body));
    m_saved = new SavedReportsCard(body);
    connect(m_saved, &SavedReportsCard::readRequested, this, [this](const SavedReport& r) { openReport(r); });
    connect(m_saved, &SavedReportsCard::deleteRequested, this, &ReportsPage::deleteReport);
    column->addWidget(m_saved);
    column->addStretch(1);
    return body;
}

void ReportsPage::setRange(reports::ReportRange range)
{
    m_range = range;
    m_picker->setCurrentIndex(int(reports::allRanges().indexOf(range)));
    refreshContent();
}

void ReportsPage::refresh(const DocumentChange& change)
{
    const AppData& data = m_store.data();
    // Only transactions, rates and the base currency move a figure here; a saved report coming or
    // going, a wallet or a budget edited leave the passes over the ledger out.
    if (change.touches(DocumentChange::Transactions | DocumentChange::FxRates | DocumentChange::Settings))
        refreshFigures();
    if (change.touches(DocumentChange::Reports))
        m_saved->setReports(reports::reportsNewestFirst(data));
    // The AI keys are settings.
    if (change.touches(DocumentChange::Settings))
        updateAIButton();
}

void ReportsPage::refreshContent()
{
    const AppData& data = m_store.data();
    m_figures = m_ledgerFigures.reportContentFigures(m_range, Clock::now());
    m_content->setFigures(m_figures, money::baseSymbol(data));
}

QEvent::Type ReportsPage::auditEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ReportsPage::refreshFigures()
{
    if (m_figuresWait.later())
        return;
    refreshContent();
    refreshAudit();
}

void ReportsPage::customEvent(QEvent* event)
{
    // Grouped on a worker meanwhile, the subscriptions come with the figures.
    if (event->type() == auditEvent() && !m_figuresWait.later())
        refreshAudit();
    QWidget::customEvent(event);
}

void ReportsPage::refreshAudit()
{
    m_audit->setSubscriptions(m_ledgerFigures.detectSubscriptions(), money::baseSymbol(m_store.data()));
}

void ReportsPage::drilldown(TxType type)
{
    // The month as it was when the content was built, not when the tile was clicked.
    m_store.navigation().setTxDrilldown(
        TxDrilldown{type == TxType::Income ? QStringLiteral("Income") : QStringLiteral("Expense"),
                    m_figures.month.start, m_figures.month.end, m_figures.month.label});
}

void ReportsPage::exportPDF()
{
    // A second press while one runs (a screen reader's action reaches a button that is off, or the
    // page was built anew meanwhile) does not stack a second export.
    if (m_store.jobs().isRunning(StoreJob::ReportExport))
        return;
    const std::optional<QString> path = FilePanels::save(reports::pdfFileName(Clock::now()), {QStringLiteral("pdf")});
    if (!path)
        return;
    // The figures and range as they are at the click; drawn and written in steps from here.
    ReportPdfExport::start(m_store, this, m_ledgerFigures.reportContentFigures(m_range, Clock::now()),
                           money::baseSymbol(m_store.data()), *path);
}

void ReportsPage::generateMonthlyReport()
{
    m_store.ai().generateMonthlyReport();
}

void ReportsPage::updateAIButton()
{
    const bool busy = m_store.ai().reportBusy();
    m_aiReport->setBusy(busy);
    m_aiReport->setEnabled(!busy && m_store.secrets().anyAIKey());
}

void ReportsPage::updateExportButton()
{
    const bool busy = m_store.jobs().isRunning(StoreJob::ReportExport);
    m_export->setBusy(busy);
    m_export->setEnabled(!busy);
}

ReportReaderSheet* ReportsPage::openReport(const SavedReport& report)
{
    if (m_reader)
        m_reader->close();
    m_reader = new ReportReaderSheet(report, this);
    m_reader->setAttribute(Qt::WA_DeleteOnClose);
    m_reader->open();
    return m_reader;
}

void ReportsPage::deleteReport(const QUuid& id)
{
    m_store.edit(DocumentChange::Reports,
                 [&](AppData& d) { d.reports.removeIf([&](const SavedReport& r) { return r.id == id; }); });
}

void registerReportsPage()
{
    PageRegistry::registerPage(Section::Reports, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new ReportsPage(store, figures, parent);
    });
}

} // namespace kv

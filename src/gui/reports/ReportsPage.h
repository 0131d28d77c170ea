#pragma once

#include "core/figures/FiguresWait.h"
#include "core/finance/ReportFigures.h"
#include "core/model/SavedReport.h"
#include "core/model/Transaction.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kv {

class AppStore;
class BusyButton;
class DocumentChange;
class LedgerFigures;
class ReportContentView;
class ReportPdfExport;
class ReportReaderSheet;
class SavedReportsCard;
class SegmentedControl;
class SubscriptionAuditCard;

// The Reports section: the range row, the report content (month tiles that open the ledger, the
// averages, the two trend charts, year over year), the subscription audit and the saved AI reports.
// The toolbar exports the content as a one-page PDF and asks the AI for this month's report; both
// belong to the store, which keeps their busy state, so a page built while one runs shows it busy.
// The rest (range, open reader) is view state and starts afresh with each page.
class ReportsPage : public QWidget
{
    Q_OBJECT

public:
    ReportsPage(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);

    void setRange(reports::ReportRange range);

    // Asks where to save, then draws the content for the current range in steps and has a worker
    // make the PDF and write it (ReportPdfExport: the button busy meanwhile, Cancel on its busy
    // sheet from the first step), finishing even when the page is rebuilt meanwhile. Failures go to
    // the store's lastError. Nothing while an export runs.
    void exportPDF();
    // Starts the AI report on the month under way. The request belongs to the store, so leaving the
    // page neither cancels it nor loses its report.
    void generateMonthlyReport();
    // Opens the reader for a saved report; null when none is open.
    ReportReaderSheet* openReport(const SavedReport& report);
    void deleteReport(const QUuid& id);
    void drilldown(TxType type);

protected:
    void customEvent(QEvent* event) override;

private:
    static QEvent::Type auditEvent();
    QWidget* buildBody();
    void refresh(const DocumentChange& change);
    void refreshContent();
    void refreshAudit();
    // The content and the audit: now, or once the figures being summed on a worker are in.
    void refreshFigures();
    // Both read the store: the export and the AI report outlive the page that started them.
    void updateAIButton();
    void updateExportButton();

    AppStore& m_store;
    LedgerFigures& m_ledgerFigures;
    FiguresWait m_figuresWait;
    reports::ReportRange m_range = reports::ReportRange::Months12;
    reports::ReportContentFigures m_figures;
    SegmentedControl* m_picker = nullptr;
    ReportContentView* m_content = nullptr;
    SubscriptionAuditCard* m_audit = nullptr;
    SavedReportsCard* m_saved = nullptr;
    BusyButton* m_export = nullptr;
    BusyButton* m_aiReport = nullptr;
    QPointer<ReportReaderSheet> m_reader;
};

// Registers the Reports page with the main window's page registry.
void registerReportsPage();

} // namespace kv

/*
 * Assembles the spreadsheet assistant on AIImportSheet, with the source picker as its input page
 * and the result view as its review page. analyze either fetches a Google Sheet as CSV and then
 * asks the AI, or asks the AI about the picker's text; every step is tied to the one request
 * object from startRequest. onUnderstood fills the review and turns the page. performImport
 * commits the picked budgets, and the transactions if the checkbox is on, through the import
 * pipeline, and refreshPrimaryAction sets the footer button to Analyze or Import according to the
 * page.
 */
#include "gui/imports/ImportAssistantSheet.h"

#include "core/finance/Money.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/SecretsService.h"
#include "gui/imports/AssistantResultView.h"
#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/RawTextEdit.h"
#include "gui/imports/SuggestedBudgetModel.h"

#include <QPushButton>
#include <QStackedWidget>

namespace kv {

// pages() is usable in the member initializers because the base class is built first.
ImportAssistantSheet::ImportAssistantSheet(AppStore& store, QWidget* parent)
    : AIImportSheet(store, QStringLiteral("Make sense of a spreadsheet"), QStringLiteral("Analyze with AI"),
                    QStringLiteral("assistant"), QStringLiteral("wand.and.stars"), QSize(kWidth, kHeight), parent)
    , m_source(new AssistantSourcePicker(pages()))
    , m_result(new AssistantResultView(pages()))
{
    setObjectName(QStringLiteral("importAssistantSheet"));
    addBackAndKeyHint(QStringLiteral("build budgets from a spreadsheet"));
    m_source->setObjectName(QStringLiteral("assistantInput"));
    m_result->setObjectName(QStringLiteral("assistantResult"));
    addPages(m_source, m_result);

    claimReturn(m_source->pasteEditor()); // Return adds a line
    connect(m_source, &AssistantSourcePicker::changed, this, &ImportAssistantSheet::refreshPrimary);
    // Choosing a new file clears the error line left by an earlier failure.
    connect(m_source, &AssistantSourcePicker::fileChosen, this, [this] { setError(QString()); });
    connect(m_source, &AssistantSourcePicker::readFailed, this, &SheetDialog::setError);
    followFileRow(m_source->fileRow());
    connect(m_result, &AssistantResultView::changed, this, &ImportAssistantSheet::refreshPrimary);
    refreshPrimary();
}

ImportAssistantSheet::~ImportAssistantSheet() = default;

QString ImportAssistantSheet::nothingToAnalyzeText()
{
    return QStringLiteral("Nothing to analyze.");
}

bool ImportAssistantSheet::canAnalyze() const
{
    // Only on the input page and while no request runs; the picker then checks its own source.
    return currentPage() == InputPage && !isBusy() && m_source->canAnalyze();
}

void ImportAssistantSheet::analyze()
{
    if (!canAnalyze())
        return;
    // The sheet goes busy before startRequest, which aborts any earlier request.
    setBusy(true);
    setError(QString());
    QObject* request = startRequest();
    if (m_source->source() == AssistantSourcePicker::Source::Link) {
        // The link is read anew at every analysis and never before.
        if (const std::optional<QUrl> url = AIService::googleSheetCSVURL(m_source->link())) {
            // The fetch is tied to the request, so an abort also drops its answer. The fetched CSV
            // goes into the picker before analysis, so the paste editor shows what was sent.
            AIService::fetchText(*url, request, [this, request](const Result<QString>& text) {
                if (!text) {
                    failRequest(text.error().description());
                    return;
                }
                m_source->setRawText(text.value());
                analyzeText(text.value(), request);
            });
            refreshPrimary();
            return;
        }
    }
    // File and Paste arrive here with the picker's text; the request is already running, so the
    // primary refresh follows.
    analyzeText(m_source->rawText(), request);
    refreshPrimary();
}

void ImportAssistantSheet::analyzeText(const QString& text, QObject* request)
{
    // A fetched sheet of only spaces and tabs also ends here, failing with nothingToAnalyzeText.
    if (trimSpacesAndTabs(text).isEmpty()) {
        // Reported from the event loop like every other outcome.
        QMetaObject::invokeMethod(
            request, [this] { failRequest(nothingToAnalyzeText()); }, Qt::QueuedConnection);
        return;
    }
    const AppData& data = m_store.data();
    // The AI gets the store's expense categories, base currency, default model and AI keys, all
    // read when the request starts.
    AIService::makeSenseOfSheet(text, m_store.rules().expenseCategories(), data.settings.baseCurrency,
                                data.settings.defaultModel, m_store.secrets().aiKeys(), request,
                                [this](const Result<AIService::SheetUnderstanding>& result) { onUnderstood(result); });
}

void ImportAssistantSheet::onUnderstood(const Result<AIService::SheetUnderstanding>& result)
{
    // A failure keeps the input page; success finishes the request before the review is filled and
    // shown.
    if (!result) {
        failRequest(result.error().description());
        return;
    }
    finishRequest();
    m_result->setResult(result.value(), money::baseSymbol(m_store.data()));
    showPage(ResultPage);
    refreshPrimary();
}

void ImportAssistantSheet::performImport()
{
    // The guards mean a second call after a successful import, or one with nothing to import, does
    // nothing.
    if (!isReviewing() || hasImported() || !m_result->canImport())
        return;
    const QList<Transaction> transactions =
        m_result->importTransactions() ? m_result->result().transactions : QList<Transaction>();
    const importpipeline::AssistantOutcome outcome =
        importpipeline::commitAssistant(m_store, m_result->budgetModel()->pickedBudgets(), transactions);
    // Refused for the data file's size: nothing went in, and the rows stay for the user to trim.
    if (outcome.refused) {
        setError(outcome.refused->description());
        return;
    }
    presentImported(outcome.summary);
}

void ImportAssistantSheet::refreshPrimaryAction(bool keys)
{
    // On the review, Import stays disabled once the import is done; on the input, Analyze needs an
    // AI key and a source that can be analyzed.
    if (isReviewing()) {
        setPrimaryText(QStringLiteral("Import"));
        setPrimaryEnabled(m_result->canImport() && !hasImported());
    } else {
        setPrimaryText(QStringLiteral("Analyze with AI"));
        setPrimaryEnabled(keys && m_source->canAnalyze());
    }
}

} // namespace kv

#include "gui/imports/ImportAssistantSheet.h"

#include "core/finance/Money.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/ImportPipeline.h"
#include "core/store/SecretsService.h"
#include "gui/imports/AssistantResultView.h"
#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/ImportedAlert.h"
#include "gui/imports/SuggestedBudgetModel.h"
#include "gui/widgets/AISetupHint.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

enum Page
{
    KeyHintPage,
    InputPage,
    ResultPage,
};

} // namespace

ImportAssistantSheet::ImportAssistantSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Make sense of a spreadsheet"), QStringLiteral("Analyze with AI"), parent)
    , m_store(store)
    , m_stack(new QStackedWidget(body()))
    , m_source(new AssistantSourcePicker(m_stack))
    , m_result(new AssistantResultView(m_stack))
{
    setObjectName(QStringLiteral("importAssistantSheet"));
    setFixedSize(kWidth, kHeight);
    setHeadingSymbol(QStringLiteral("wand.and.stars"));
    setHeadingAlignment(Qt::AlignLeft);
    cancelButton()->setText(QStringLiteral("Close"));
    cancelButton()->setObjectName(QStringLiteral("assistantClose"));
    primaryButton()->setObjectName(QStringLiteral("assistantPrimary"));

    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("assistantBack"));
    m_back->setAutoDefault(false);
    addFooterWidget(m_back, FooterSide::Leading);
    connect(m_back, &QPushButton::clicked, this, &ImportAssistantSheet::back);

    auto* hint = new AISetupHint(QStringLiteral("build budgets from a spreadsheet"), m_stack);
    hint->setObjectName(QStringLiteral("assistantKeyHint"));
    m_stack->insertWidget(KeyHintPage, hint);
    m_source->setObjectName(QStringLiteral("assistantInput"));
    m_stack->insertWidget(InputPage, m_source);
    m_result->setObjectName(QStringLiteral("assistantResult"));
    m_stack->insertWidget(ResultPage, m_result);
    bodyLayout()->addWidget(m_stack, 1);

    claimReturn(m_source->pasteEditor()); // Return adds a line
    connect(m_source, &AssistantSourcePicker::changed, this, &ImportAssistantSheet::refreshPrimary);
    connect(m_source, &AssistantSourcePicker::fileChosen, this, [this] { setError(QString()); });
    connect(m_source, &AssistantSourcePicker::readFailed, this, &SheetDialog::setError);
    connect(m_result, &AssistantResultView::changed, this, &ImportAssistantSheet::refreshPrimary);
    connect(primaryButton(), &QPushButton::clicked, this, [this] {
        if (isReviewing())
            performImport();
        else
            analyze();
    });
    m_stack->setCurrentIndex(m_store.secrets().anyAIKey() ? InputPage : KeyHintPage);
    refreshPrimary();
}

ImportAssistantSheet::~ImportAssistantSheet() = default;

QString ImportAssistantSheet::nothingToAnalyzeText()
{
    return QStringLiteral("Nothing to analyze.");
}

bool ImportAssistantSheet::canAnalyze() const
{
    return m_stack->currentIndex() == InputPage && !isBusy() && m_source->canAnalyze();
}

bool ImportAssistantSheet::isReviewing() const
{
    return m_stack->currentIndex() == ResultPage;
}

void ImportAssistantSheet::analyze()
{
    if (!canAnalyze())
        return;
    setBusy(true);
    setError(QString());
    abortRequest();
    m_request = new QObject(this);
    if (m_source->source() == AssistantSourcePicker::Source::Link) {
        // The link is read anew at every analysis and never before.
        if (const std::optional<QUrl> url = AIService::googleSheetCSVURL(m_source->link())) {
            AIService::fetchText(*url, m_request, [this](const Result<QString>& text) {
                if (!text) {
                    fail(text.error().description());
                    return;
                }
                m_source->setRawText(text.value());
                analyzeText(text.value());
            });
            refreshPrimary();
            return;
        }
    }
    analyzeText(m_source->rawText());
    refreshPrimary();
}

void ImportAssistantSheet::analyzeText(const QString& text)
{
    if (trimSpacesAndTabs(text).isEmpty()) {
        // Reported from the event loop like every other outcome.
        QMetaObject::invokeMethod(
            m_request, [this] { fail(nothingToAnalyzeText()); }, Qt::QueuedConnection);
        return;
    }
    const AppData& data = m_store.data();
    AIService::makeSenseOfSheet(text, m_store.rules().expenseCategories(), data.settings.baseCurrency,
                                data.settings.defaultModel, m_store.secrets().aiKeys(), m_request,
                                [this](const Result<AIService::SheetUnderstanding>& result) { onUnderstood(result); });
}

void ImportAssistantSheet::onUnderstood(const Result<AIService::SheetUnderstanding>& result)
{
    if (!result) {
        fail(result.error().description());
        return;
    }
    finishRequest();
    m_result->setResult(result.value(), money::baseSymbol(m_store.data()));
    m_stack->setCurrentIndex(ResultPage);
    refreshPrimary();
}

void ImportAssistantSheet::fail(const QString& message)
{
    finishRequest();
    setError(message);
    refreshPrimary();
}

void ImportAssistantSheet::finishRequest()
{
    // The answer is in; the request's context goes once the delivery has returned.
    if (m_request)
        m_request->deleteLater();
    m_request = nullptr;
    setBusy(false);
}

void ImportAssistantSheet::back()
{
    if (!isReviewing() || m_imported)
        return;
    m_stack->setCurrentIndex(InputPage);
    refreshPrimary();
}

void ImportAssistantSheet::performImport()
{
    if (!isReviewing() || m_imported || !m_result->canImport())
        return;
    const QList<Transaction> transactions =
        m_result->importTransactions() ? m_result->result().transactions : QList<Transaction>();
    const importpipeline::AssistantOutcome outcome =
        importpipeline::commitAssistant(m_store, m_result->budgetModel()->pickedBudgets(), transactions);
    // From here the sheet only closes: however the alert goes away, nothing goes in twice.
    m_imported = true;
    refreshPrimary();
    QPointer<ImportAssistantSheet> self(this);
    ImportedAlertPresenter::current().present(this, QStringLiteral("Imported"), outcome.summary, [self] {
        if (self)
            self->accept();
    });
}

void ImportAssistantSheet::done(int result)
{
    abortRequest();
    SheetDialog::done(result);
}

void ImportAssistantSheet::abortRequest()
{
    delete m_request.data();
}

void ImportAssistantSheet::refreshPrimary()
{
    const bool keys = m_stack->currentIndex() != KeyHintPage;
    primaryButton()->setVisible(keys);
    m_back->setVisible(isReviewing());
    m_back->setEnabled(!m_imported);
    if (isReviewing()) {
        setPrimaryText(QStringLiteral("Import"));
        setPrimaryEnabled(m_result->canImport() && !m_imported);
    } else {
        setPrimaryText(QStringLiteral("Analyze with AI"));
        setPrimaryEnabled(keys && m_source->canAnalyze());
    }
}

} // namespace kv

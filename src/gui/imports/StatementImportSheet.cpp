#include "gui/imports/StatementImportSheet.h"

#include "core/finance/Balances.h"
#include "core/imports/StatementText.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/ImportPipeline.h"
#include "core/store/SecretsService.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/ImportedAlert.h"
#include "gui/imports/StatementResultView.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QFontDatabase>
#include <QLabel>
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

constexpr int kEditorMinHeight = 220;

} // namespace

StatementImportSheet::StatementImportSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Import bank statement"), QStringLiteral("Analyze statement"), parent)
    , m_store(store)
    , m_stack(new QStackedWidget(body()))
{
    setObjectName(QStringLiteral("statementImportSheet"));
    setFixedSize(kWidth, kHeight);
    setHeadingSymbol(QStringLiteral("building.columns"));
    setHeadingAlignment(Qt::AlignLeft);
    cancelButton()->setText(QStringLiteral("Close"));
    cancelButton()->setObjectName(QStringLiteral("statementClose"));
    primaryButton()->setObjectName(QStringLiteral("statementPrimary"));

    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("statementBack"));
    m_back->setAutoDefault(false);
    addFooterWidget(m_back, FooterSide::Leading);
    connect(m_back, &QPushButton::clicked, this, &StatementImportSheet::back);

    auto* hint = new AISetupHint(QStringLiteral("read your statements"), m_stack);
    hint->setObjectName(QStringLiteral("statementKeyHint"));
    m_stack->insertWidget(KeyHintPage, hint);
    m_stack->insertWidget(InputPage, buildInput());
    m_result = new StatementResultView(store, m_stack);
    m_result->setObjectName(QStringLiteral("statementResult"));
    m_stack->insertWidget(ResultPage, m_result);
    bodyLayout()->addWidget(m_stack, 1);

    connect(m_result, &StatementResultView::countsChanged, this, &StatementImportSheet::refreshPrimary);
    connect(primaryButton(), &QPushButton::clicked, this, [this] {
        if (isReviewing())
            performImport();
        else
            analyze();
    });
    m_stack->setCurrentIndex(m_store.secrets().anyAIKey() ? InputPage : KeyHintPage);
    refreshPrimary();
}

StatementImportSheet::~StatementImportSheet() = default;

QString StatementImportSheet::introText()
{
    return QStringLiteral("Upload a statement from any bank or mobile-money provider \u2014 PDF, Excel, or CSV (or "
                          "paste the rows). Works with MTN MoMo, Telecel Cash, AirtelTigo Money and bank statements. "
                          "Quorb's AI figures out which of your wallets it belongs to and extracts the transactions.");
}

QWidget* StatementImportSheet::buildInput()
{
    auto* page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("statementInput"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    QLabel* intro = Labels::secondary(introText(), Theme::TextStyle::Callout, page);
    intro->setObjectName(QStringLiteral("statementIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_file = new FileSourceRow(StatementText::acceptedExtensions(), page);
    m_file->setObjectName(QStringLiteral("statementFileRow"));
    layout->addWidget(m_file);
    connect(m_file, &FileSourceRow::fileChosen, this, [this] { setError(QString()); });
    connect(m_file, &FileSourceRow::textRead, this, &StatementImportSheet::setRawText);
    connect(m_file, &FileSourceRow::readFailed, this, &SheetDialog::setError);

    QLabel* pasteLabel = Labels::secondary(QStringLiteral("Or paste rows:"), Theme::TextStyle::Caption, page);
    layout->addWidget(pasteLabel);
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("statementText"));
    m_text->setAccessibleName(QStringLiteral("Statement text"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(qRound(Theme::textSize(Theme::TextStyle::Caption)));
    m_text->setFont(mono);
    m_text->setMinimumHeight(kEditorMinHeight);
    m_text->setTabChangesFocus(true);
    pasteLabel->setBuddy(m_text);
    layout->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, &StatementImportSheet::refreshPrimary);
    claimReturn(m_text); // Return adds a line; the analysis starts from its button
    return page;
}

QString StatementImportSheet::rawText() const
{
    return m_text->toPlainText();
}

void StatementImportSheet::setRawText(const QString& text)
{
    m_text->setPlainText(text);
}

bool StatementImportSheet::canAnalyze() const
{
    return m_store.secrets().anyAIKey() && !isBusy() && !trimSpacesAndTabs(rawText()).isEmpty();
}

bool StatementImportSheet::isReviewing() const
{
    return m_stack->currentIndex() == ResultPage;
}

void StatementImportSheet::analyze()
{
    if (!canAnalyze() || isReviewing())
        return;
    setBusy(true);
    setError(QString());
    const AppData& data = m_store.data();
    QStringList walletNames;
    for (const Account& account : Balances::activeAccounts(data))
        walletNames.append(account.name);
    abortRequest();
    m_request = new QObject(this);
    AIService::parseStatement(rawText(), walletNames, m_store.rules().expenseCategories(),
                              m_store.rules().incomeCategories(), data.settings.baseCurrency,
                              data.settings.defaultModel, m_store.secrets().aiKeys(), m_request,
                              [this](const Result<AIService::StatementRead>& read) { onRead(read); });
    refreshPrimary();
}

void StatementImportSheet::onRead(const Result<AIService::StatementRead>& read)
{
    // The answer is in; the request's context goes once the delivery has returned.
    if (m_request)
        m_request->deleteLater();
    m_request = nullptr;
    setBusy(false);
    if (!read) {
        setError(read.error().description());
        refreshPrimary();
        return;
    }
    const AppData& data = m_store.data();
    m_result->setResult(read.value().bankGuess,
                        importpipeline::buildRows(data, read.value().transactions, m_result->skipDuplicates()),
                        importpipeline::matchWallet(data, read.value().accountGuess));
    m_stack->setCurrentIndex(ResultPage);
    refreshPrimary();
}

void StatementImportSheet::back()
{
    if (!isReviewing() || m_imported)
        return;
    m_result->clearRows();
    m_stack->setCurrentIndex(InputPage);
    refreshPrimary();
}

void StatementImportSheet::performImport()
{
    if (!isReviewing() || m_imported || importpipeline::includedCount(m_result->model()->rows()) == 0)
        return;
    const importpipeline::StatementOutcome outcome =
        importpipeline::commitStatement(m_store, m_result->model()->rows(), m_result->chosenAccount());
    // From here the sheet only closes: however the alert goes away, the same rows cannot go in again.
    m_imported = true;
    refreshPrimary();
    QPointer<StatementImportSheet> self(this);
    ImportedAlertPresenter::current().present(this, QStringLiteral("Imported"), outcome.summary, [self] {
        if (self)
            self->accept();
    });
}

void StatementImportSheet::done(int result)
{
    abortRequest();
    SheetDialog::done(result);
}

void StatementImportSheet::abortRequest()
{
    delete m_request.data();
}

void StatementImportSheet::refreshPrimary()
{
    const bool keys = m_stack->currentIndex() != KeyHintPage;
    primaryButton()->setVisible(keys);
    m_back->setVisible(isReviewing());
    m_back->setEnabled(!m_imported);
    if (isReviewing()) {
        const int included = importpipeline::includedCount(m_result->model()->rows());
        setPrimaryText(QStringLiteral("Import ") + QString::number(included));
        setPrimaryEnabled(included > 0 && !m_imported);
    } else {
        setPrimaryText(QStringLiteral("Analyze statement"));
        setPrimaryEnabled(keys && !trimSpacesAndTabs(rawText()).isEmpty());
    }
}

} // namespace kv

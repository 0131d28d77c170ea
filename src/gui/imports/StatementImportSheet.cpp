/*
 * Drives the bank statement import. Text from a chosen file or the paste box goes to the AI
 * statement reader, and the transactions it returns become review rows on the result page. Import
 * then prepares the ticked rows in a background job before committing them to the store. Each
 * analysis or import runs between startRequest and finishRequest or failRequest, while setBusy and
 * refreshPrimary keep the primary button in step. The import captures the store's revision and a
 * copy of the data before its worker starts, and hands both on to the commit.
 */
#include "gui/imports/StatementImportSheet.h"

#include "core/finance/Balances.h"
#include "core/imports/StatementText.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/SecretsService.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/RawTextEdit.h"
#include "gui/imports/StatementResultView.h"
#include "gui/imports/StatementRowModel.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kStatementEditorMinHeight = 220;

} // namespace

// This is what the worker hands back: either the prepared statement or an error. When there is an
// error, the finishing step shows it in the error line and does not commit.
struct StatementImportSheet::Ready
{
    importpipeline::PreparedStatement prepared;
    std::optional<Error> error;

    Ready() = default;
    explicit Ready(Error failure)
        : error(std::move(failure))
    {
    }
};

// Builds the input page and then the review page into the base sheet's pages, in that order, and
// sets the primary button's state once so it is correct before any text arrives.
StatementImportSheet::StatementImportSheet(AppStore& store, QWidget* parent)
    : AIImportSheet(store, QStringLiteral("Import bank statement"), QStringLiteral("Analyze statement"),
                    QStringLiteral("statement"), QStringLiteral("building.columns"), QSize(kWidth, kHeight), parent)
{
    setObjectName(QStringLiteral("statementImportSheet"));
    addBackAndKeyHint(QStringLiteral("read your statements"));
    QWidget* input = buildInput();
    m_result = new StatementResultView(store, pages());
    m_result->setObjectName(QStringLiteral("statementResult"));
    addPages(input, m_result);

    // Ticking, unticking or editing rows changes the counts, and with them the number shown on the
    // Import button.
    connect(m_result, &StatementResultView::countsChanged, this, &StatementImportSheet::refreshPrimary);
    refreshPrimary();
}

StatementImportSheet::~StatementImportSheet()
{
    // Hidden while still whole: a cell editor left open hands its text to the rows as the focus
    // leaves it, and the counts and footer that this updates must still be there.
    hide();
}

QString StatementImportSheet::introText()
{
    return QStringLiteral("Upload a statement from any bank or mobile-money provider \u2014 PDF, Excel, or CSV (or "
                          "paste the rows). Works with MTN MoMo, Telecel Cash, AirtelTigo Money and bank statements. "
                          "Quorb's AI figures out which of your wallets it belongs to and extracts the transactions.");
}

QWidget* StatementImportSheet::buildInput()
{
    auto* page = new QWidget(pages());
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
    // Choosing a new file clears any earlier read error before its text arrives.
    connect(m_file, &FileSourceRow::fileChosen, this, [this] { setError(QString()); });
    // The file's text replaces the editor's content through setRawText, so rawText() later returns
    // it exactly as it was read.
    connect(m_file, &FileSourceRow::textRead, this, &StatementImportSheet::setRawText);
    connect(m_file, &FileSourceRow::readFailed, this, &SheetDialog::setError);
    followFileRow(m_file);

    QLabel* pasteLabel = Labels::secondary(QStringLiteral("Or paste rows:"), Theme::TextStyle::Caption, page);
    layout->addWidget(pasteLabel);
    m_text = new RawTextEdit(page);
    m_text->setObjectName(QStringLiteral("statementText"));
    m_text->setAccessibleName(QStringLiteral("Statement text"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(qRound(Theme::textSize(Theme::TextStyle::Caption)));
    m_text->setFont(mono);
    m_text->setMinimumHeight(kStatementEditorMinHeight);
    // Tab moves focus instead of inserting a tab character, so tabs reach the editor only through
    // loaded or pasted text.
    m_text->setTabChangesFocus(true);
    pasteLabel->setBuddy(m_text);
    layout->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, &StatementImportSheet::refreshPrimary);
    claimReturn(m_text); // Return adds a line; the analysis starts from its button
    return page;
}

QString StatementImportSheet::rawText() const
{
    return m_text->rawText();
}

void StatementImportSheet::setRawText(const QString& text)
{
    m_text->setRawText(text);
}

bool StatementImportSheet::canAnalyze() const
{
    // Analysis needs at least one AI key, no request in flight, and text that trimSpacesAndTabs
    // does not leave empty.
    return m_store.secrets().anyAIKey() && !isBusy() && !trimSpacesAndTabs(rawText()).isEmpty();
}

void StatementImportSheet::analyze()
{
    // Analysis is also ignored while the review page is showing, so a new read cannot replace the
    // rows under review.
    if (!canAnalyze() || isReviewing())
        return;
    setBusy(true);
    setError(QString());
    const AppData& data = m_store.data();
    QStringList walletNames;
    // Only active wallets are offered to the reader as names it may match the statement to.
    for (const Account& account : Balances::activeAccounts(data))
        walletNames.append(account.name);
    // The request object ties the reply to this sheet, and the callback passes the reader's result
    // to onRead.
    QObject* request = startRequest();
    AIService::parseStatement(rawText(), walletNames, m_store.rules().expenseCategories(),
                              m_store.rules().incomeCategories(), data.settings.baseCurrency,
                              data.settings.defaultModel, m_store.secrets().aiKeys(), request,
                              [this](const Result<AIService::StatementRead>& read) { onRead(read); });
    refreshPrimary();
}

void StatementImportSheet::onRead(const Result<AIService::StatementRead>& read)
{
    // A failed read ends the request with the reader's message and does not switch to the result
    // page.
    if (!read) {
        failRequest(read.error().description());
        return;
    }
    finishRequest();
    const AppData& data = m_store.data();
    // Rows are built against the current data using the duplicate toggle's present state. The
    // reader's account guess is matched to a wallet id, or to none, for the picker.
    m_result->setResult(read.value().bankGuess,
                        importpipeline::buildRows(data, read.value().transactions, m_result->skipDuplicates()),
                        importpipeline::matchWallet(data, read.value().accountGuess));
    showPage(ResultPage);
    refreshPrimary();
}

void StatementImportSheet::leaveReview()
{
    // Drops the review rows when the base sheet leaves the review page, so a later analysis starts
    // from an empty table.
    m_result->clearRows();
}

void StatementImportSheet::performImport()
{
    // Import runs only from the review page, only once per sheet, and never while another request
    // is running.
    if (!isReviewing() || hasImported() || isBusy())
        return;
    const QList<importpipeline::ImportRow> rows = m_result->model()->rows();
    const int included = importpipeline::includedCount(rows);
    // With nothing ticked there is nothing to import, so no job starts.
    if (included == 0)
        return;
    const std::optional<QUuid> account = m_result->chosenAccount();
    // This is the store's revision at the moment Import was pressed; it travels with the rows to
    // commitStatement.
    const quint64 revision = m_store.revision();
    // A copy shares the document's lists until either side changes them.
    const AppData snapshot = m_store.data();
    setBusy(true);
    // Closing the sheet deletes the request, which cancels the job: nothing goes in.
    QObject* request = startRequest();
    // The worker captures only copies (the data snapshot, the rows and the chosen wallet), so it
    // never reads the store. The progress text follows the count: 1 gives "Importing 1
    // transaction…" and 3 gives "Importing 3 transactions…".
    BackgroundJob* job = BackgroundJob::start<Ready>(
        request, this,
        {QStringLiteral("Import bank statement"),
         QStringLiteral("Importing %1 transaction%2\u2026").arg(included).arg(included == 1 ? "" : "s"),
         QStringLiteral("statementImport")},
        [snapshot, rows, account](const BackgroundJob::CancelCheck& cancelled) {
            Ready ready;
            std::optional<importpipeline::PreparedStatement> prepared =
                importpipeline::prepareStatement(snapshot, rows, account, cancelled);
            // The prepared statement moves into the result only when preparing and the merge both
            // succeed; otherwise it stays default-constructed.
            if (prepared && importpipeline::mergeAhead(*prepared, snapshot, cancelled))
                ready.prepared = std::move(*prepared);
            return ready;
        },
        [this, request = QPointer<QObject>(request), revision, rows, account](Ready ready) {
            // An error ends the request, shows its message in the error line and leaves the rows
            // under review.
            if (ready.error) {
                finishRequest();
                setError(ready.error->description());
                refreshPrimary();
                return;
            }
            // The revision, rows and wallet go along with the prepared statement, so the pipeline
            // can commit what was prepared or prepare it again.
            const std::optional<QString> summary = commit(std::move(ready.prepared), revision, rows, account);
            // A refusal has already ended the request and shown its error inside commit.
            if (!summary)
                return;
            // The rows went in with this event; the alert follows in one of its own, so the window
            // answers in between. The sheet stays busy until then, so nothing is imported twice.
            QTimer::singleShot(0, request, [this, text = *summary] {
                finishRequest();
                presentImported(text);
            });
        });
    // The busy sheet's Cancel: nothing went in, and the rows stay under review.
    connect(job, &BackgroundJob::cancelled, this, [this] {
        finishRequest();
        refreshPrimary();
    });
    refreshPrimary();
}

std::optional<QString> StatementImportSheet::commit(importpipeline::PreparedStatement prepared, quint64 revision,
                                                    const QList<importpipeline::ImportRow>& rows,
                                                    const std::optional<QUuid>& account)
{
    const importpipeline::StatementOutcome outcome =
        importpipeline::commitStatement(m_store, std::move(prepared), revision, rows, account);
    // Refused for the data file's size: nothing went in, and the rows stay for the user to trim.
    if (outcome.refused) {
        finishRequest();
        setError(outcome.refused->description());
        refreshPrimary();
        return std::nullopt;
    }
    // On success the request stays open, and the caller ends it only when the alert is presented.
    return outcome.summary;
}

void StatementImportSheet::refreshPrimaryAction(bool keys)
{
    if (isReviewing()) {
        const int included = importpipeline::includedCount(m_result->model()->rows());
        // The button shows the ticked count; for example, 12 ticked rows read "Import 12". It is
        // disabled at zero and after an import has gone in.
        setPrimaryText(QStringLiteral("Import ") + QString::number(included));
        setPrimaryEnabled(included > 0 && !hasImported());
    } else {
        setPrimaryText(QStringLiteral("Analyze statement"));
        // Before review, the button needs a key, which the base sheet passes in as keys, and some
        // text that is not blank.
        setPrimaryEnabled(keys && !trimSpacesAndTabs(rawText()).isEmpty());
    }
}

} // namespace kv

/*
 * Base for AI-backed import sheets: a stacked widget holding an input page, a result page and an
 * optional key-hint page. The primary button analyses on input and imports on review. addPages
 * picks the key hint when no AI key is stored. refreshPrimary uses m_back, so addBackAndKeyHint
 * must run before it. A running request is a QObject token owned by the sheet. Starting a new one,
 * finishing or closing deletes that token, which also drops any connections made on it.
 */
#include "gui/imports/AIImportSheet.h"

#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/widgets/AISetupHint.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

AIImportSheet::AIImportSheet(AppStore& store, const QString& heading, const QString& primaryText,
                             const QString& namePrefix, const QString& headingSymbol, QSize size, QWidget* parent)
    : SheetDialog(heading, primaryText, parent)
    , m_store(store)
    , m_namePrefix(namePrefix)
    , m_stack(new QStackedWidget(body()))
{
    setFixedSize(size);
    setHeadingSymbol(headingSymbol);
    setHeadingAlignment(Qt::AlignLeft);
    cancelButton()->setText(QStringLiteral("Close"));
    cancelButton()->setObjectName(namePrefix + QStringLiteral("Close"));
    moveCancelToHeading();
    primaryButton()->setObjectName(namePrefix + QStringLiteral("Primary"));
    // The same button means "analyze" on the input page and "import" on the result page.
    connect(primaryButton(), &QPushButton::clicked, this, [this] {
        if (isReviewing())
            performImport();
        else
            analyze();
    });
}

AIImportSheet::~AIImportSheet() = default;

void AIImportSheet::addBackAndKeyHint(const QString& hintPurpose)
{
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(m_namePrefix + QStringLiteral("Back"));
    m_back->setAutoDefault(false);
    addFooterWidget(m_back, FooterSide::Leading);
    connect(m_back, &QPushButton::clicked, this, &AIImportSheet::back);

    auto* hint = new AISetupHint(hintPurpose, m_stack);
    hint->setObjectName(m_namePrefix + QStringLiteral("KeyHint"));
    m_stack->insertWidget(KeyHintPage, hint);
}

void AIImportSheet::addPages(QWidget* input, QWidget* result)
{
    m_stack->insertWidget(InputPage, input);
    m_stack->insertWidget(ResultPage, result);
    bodyLayout()->addWidget(m_stack, 1);
    // No stored AI key opens on the hint page instead of the input.
    m_stack->setCurrentIndex(m_store.secrets().anyAIKey() ? InputPage : KeyHintPage);
}

void AIImportSheet::followFileRow(FileSourceRow* row)
{
    m_fileRow = row;
    connect(row, &FileSourceRow::readingChanged, this, [this] {
        refreshBusy();
        refreshPrimary();
    });
}

void AIImportSheet::refreshBusy()
{
    // Busy while a request token is alive or the file row is still reading.
    setBusy(m_request != nullptr || (m_fileRow && m_fileRow->isReading()));
}

int AIImportSheet::currentPage() const
{
    return m_stack->currentIndex();
}

void AIImportSheet::showPage(Page page)
{
    m_stack->setCurrentIndex(page);
}

bool AIImportSheet::isReviewing() const
{
    return m_stack->currentIndex() == ResultPage;
}

void AIImportSheet::back()
{
    // Ignored outside review, and after an import, so imported rows cannot be revisited.
    if (!isReviewing() || m_imported)
        return;
    leaveReview();
    m_stack->setCurrentIndex(InputPage);
    refreshPrimary();
}

QObject* AIImportSheet::startRequest()
{
    // A new request first discards the previous token, so at most one is alive.
    abortRequest();
    m_request = new QObject(this);
    return m_request;
}

void AIImportSheet::finishRequest()
{
    if (m_request)
        m_request->deleteLater();
    m_request = nullptr;
    refreshBusy();
}

void AIImportSheet::failRequest(const QString& message)
{
    finishRequest();
    setError(message);
    refreshPrimary();
}

void AIImportSheet::presentImported(const QString& summary)
{
    m_imported = true;
    refreshPrimary();
    // The QPointer lets the alert's callback tell when the sheet has already been destroyed.
    QPointer<AIImportSheet> self(this);
    // Whichever way the alert goes away, the sheet closes then, so the rows just imported can
    // never be imported a second time.
    Alert alert;
    alert.name = QStringLiteral("importedAlert");
    alert.title = QStringLiteral("Imported");
    alert.message = summary;
    alert.answer = QStringLiteral("Done");
    alert.answerName = QStringLiteral("importedDone");
    AlertPresenter::current().present(this, alert, [self] {
        if (self)
            self->accept();
    });
}

void AIImportSheet::done(int result)
{
    // Closing in any way abandons the pending request and any file read in progress.
    abortRequest();
    if (m_fileRow)
        m_fileRow->cancel();
    SheetDialog::done(result);
}

void AIImportSheet::abortRequest()
{
    delete m_request.data();
}

void AIImportSheet::refreshPrimary()
{
    // The primary button is hidden on the key-hint page, where there is nothing to analyze.
    const bool keys = m_stack->currentIndex() != KeyHintPage;
    primaryButton()->setVisible(keys);
    m_back->setVisible(isReviewing());
    m_back->setEnabled(!m_imported);
    refreshPrimaryAction(keys);
}

} // namespace kv

#pragma once

#include "core/ai/AIService.h"
#include "gui/widgets/SheetDialog.h"

#include <QPointer>

class QPlainTextEdit;
class QStackedWidget;

namespace kv {

class AppStore;
class FileSourceRow;
class StatementResultView;

// "Import bank statement": a statement file or pasted rows become one text, the AI statement
// reader turns it into transactions, the user reviews them (duplicate flags, wallet, signs,
// categories, amounts) and imports the ticked ones. Nothing reaches the store before "Import".
class StatementImportSheet : public SheetDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 600;

    explicit StatementImportSheet(AppStore& store, QWidget* parent = nullptr);
    ~StatementImportSheet() override;

    static QString introText();

    QString rawText() const;
    void setRawText(const QString& text);
    bool canAnalyze() const;
    void analyze();
    bool isReviewing() const;
    void back();
    void performImport();

    // Closing by any way aborts a running analysis; its answer is dropped.
    void done(int result) override;

    // For tests.
    FileSourceRow* fileRow() const { return m_file; }
    QPlainTextEdit* textEdit() const { return m_text; }
    StatementResultView* resultView() const { return m_result; }
    QPushButton* backButton() const { return m_back; }
    bool hasImported() const { return m_imported; }

private:
    QWidget* buildInput();
    void onRead(const Result<AIService::StatementRead>& read);
    void refreshPrimary();
    void abortRequest();

    AppStore& m_store;
    QStackedWidget* m_stack;
    FileSourceRow* m_file = nullptr;
    QPlainTextEdit* m_text = nullptr;
    StatementResultView* m_result = nullptr;
    QPushButton* m_back = nullptr;
    QPointer<QObject> m_request; // the running analysis; deleting it aborts it
    bool m_imported = false;
};

} // namespace kv

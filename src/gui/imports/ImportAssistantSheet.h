#pragma once

#include "core/ai/AIService.h"
#include "gui/widgets/SheetDialog.h"

#include <QPointer>

class QStackedWidget;

namespace kv {

class AppStore;
class AssistantResultView;
class AssistantSourcePicker;

// "Make sense of a spreadsheet": a file, a shared Google Sheet or pasted rows become one text that
// the AI turns into suggested budgets and transactions; the user picks what to keep and imports
// it. Nothing reaches the store before "Import".
class ImportAssistantSheet : public SheetDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 560;

    explicit ImportAssistantSheet(AppStore& store, QWidget* parent = nullptr);
    ~ImportAssistantSheet() override;

    static QString nothingToAnalyzeText();

    bool canAnalyze() const;
    void analyze();
    bool isReviewing() const;
    void back();
    void performImport();

    // Closing by any way aborts a running download or analysis; its answer is dropped.
    void done(int result) override;

    // For tests.
    AssistantSourcePicker* sourcePicker() const { return m_source; }
    AssistantResultView* resultView() const { return m_result; }
    QPushButton* backButton() const { return m_back; }
    bool hasImported() const { return m_imported; }

private:
    void analyzeText(const QString& text);
    void onUnderstood(const Result<AIService::SheetUnderstanding>& result);
    void fail(const QString& message);
    void finishRequest();
    void abortRequest();
    void refreshPrimary();

    AppStore& m_store;
    QStackedWidget* m_stack;
    AssistantSourcePicker* m_source;
    AssistantResultView* m_result;
    QPushButton* m_back;
    QPointer<QObject> m_request; // the running download or analysis; deleting it aborts it
    bool m_imported = false;
};

} // namespace kv

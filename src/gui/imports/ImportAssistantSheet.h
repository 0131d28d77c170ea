#pragma once

#include "core/ai/AIService.h"
#include "gui/imports/AIImportSheet.h"

namespace kv {

class AssistantResultView;
class AssistantSourcePicker;

// "Make sense of a spreadsheet": a file, a shared Google Sheet or pasted rows become one text that
// the AI turns into suggested budgets and transactions; the user picks what to keep and imports
// it. Nothing reaches the store before "Import".
class ImportAssistantSheet : public AIImportSheet
{
    Q_OBJECT

public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 560;

    explicit ImportAssistantSheet(AppStore& store, QWidget* parent = nullptr);
    ~ImportAssistantSheet() override;

    static QString nothingToAnalyzeText();

    // A shared Google Sheet is downloaded anew at every analysis; closing aborts the download too.
    bool canAnalyze() const override;
    void analyze() override;
    void performImport() override;

private:
    void analyzeText(const QString& text, QObject* request);
    void onUnderstood(const Result<AIService::SheetUnderstanding>& result);
    void refreshPrimaryAction(bool keys) override;

    AssistantSourcePicker* m_source;
    AssistantResultView* m_result;
};

} // namespace kv

#pragma once

#include "core/ai/AIService.h"
#include "gui/imports/AIImportSheet.h"

namespace kv {

class FileSourceRow;
class RawTextEdit;
class StatementResultView;

// "Import bank statement": a statement file or pasted rows become one text, the AI statement
// reader turns it into transactions, the user reviews them (duplicate flags, wallet, signs,
// categories, amounts) and imports the ticked ones. Nothing reaches the store before "Import".
class StatementImportSheet : public AIImportSheet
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
    bool canAnalyze() const override;
    void analyze() override;
    void performImport() override;

private:
    QWidget* buildInput();
    void onRead(const Result<AIService::StatementRead>& read);
    void refreshPrimaryAction(bool keys) override;
    void leaveReview() override;

    FileSourceRow* m_file = nullptr;
    RawTextEdit* m_text = nullptr;
    StatementResultView* m_result = nullptr;
};

} // namespace kv

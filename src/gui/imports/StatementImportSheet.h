#pragma once

#include "core/ai/AIService.h"
#include "core/ledgerio/ImportPipeline.h"
#include "gui/imports/AIImportSheet.h"

namespace kv {

class FileSourceRow;
class RawTextEdit;
class StatementResultView;

// "Import bank statement": a statement file or pasted rows become one text, the AI statement
// reader turns it into transactions, the user reviews them (duplicate flags, wallet, signs,
// categories, amounts) and imports the ticked ones. Nothing reaches the store before "Import".
//
// "Import" makes the ticked rows ready on a worker (rules, the stored ids, the ledger with them
// merged in, from a copy of the document) while the sheet shows it is busy, so at 100k
// transactions the window only swaps the new ledger in; closing the sheet meanwhile imports nothing.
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
    // What the worker made ready goes in (made ready again by the import pipeline when the document
    // changed meanwhile); the summary, or none when the data file's size refused it (the error line
    // says so).
    struct Ready;
    std::optional<QString> commit(importpipeline::PreparedStatement prepared, quint64 revision,
                                  const QList<importpipeline::ImportRow>& rows, const std::optional<QUuid>& account);
    void refreshPrimaryAction(bool keys) override;
    void leaveReview() override;

    FileSourceRow* m_file = nullptr;
    RawTextEdit* m_text = nullptr;
    StatementResultView* m_result = nullptr;
};

} // namespace kv

#pragma once

#include "core/model/Transaction.h"
#include "gui/widgets/SheetDialog.h"

#include <QPointer>
#include <QString>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AppStore;
class ErrorLine;
class MicButton;
class WorkingButton;

// One sentence in plain English, typed or dictated, becomes a transaction through the AI. The
// sheet shows what the AI understood and adds exactly that transaction on "Add Transaction".
//
// `speech` is the presenter's dictation service and outlives the sheet: a SpeechService, or any
// QObject with notifying `transcript`, `isRecording` and `errorMessage` properties and `start()` /
// `stop()` slots. The sheet follows changes of its transcript and ends dictation before parsing
// and on closing.
class QuickAddSheet : public SheetDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 520;

    QuickAddSheet(AppStore& store, QObject* speech, QWidget* parent = nullptr);
    ~QuickAddSheet() override;

    static QString title();
    static QString hintMarkdown();
    static QString placeholder();

    // Starts one AI parse of the sentence unless one is running.
    void parse();

    void done(int result) override;

private:
    void buildPreview();
    void tryAgain();
    void addParsed();
    void endDictation();
    void refreshPreview();

private slots:
    // Reached through the speech object's notify signals, whatever its exact type.
    void onTranscriptChanged();
    void refresh();

private:
    AppStore& m_store;
    QPointer<QObject> m_speech;
    bool m_busy = false;
    std::optional<Transaction> m_parsed;
    std::optional<QString> m_error;
    // Owns the running AI request: deleting it when the sheet closes drops a late reply.
    QPointer<QObject> m_request;

    QLineEdit* m_text = nullptr;
    MicButton* m_mic = nullptr;
    ErrorLine* m_speechError = nullptr;
    QGroupBox* m_preview = nullptr;
    QLabel* m_payee = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_category = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_noteCaption = nullptr;
    QLabel* m_note = nullptr;
    WorkingButton* m_parse = nullptr;
    WorkingButton* m_tryAgain = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace kv

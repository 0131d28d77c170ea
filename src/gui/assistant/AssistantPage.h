#pragma once

#include "core/ai/AIMode.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace kv {

class AISetupHint;
class AppStore;
class AssistantEmptyState;
class AssistantSession;
class ChatInputBar;
class ErrorLine;
class MessageList;
class ModelMenu;
class SegmentedControl;

// The AI Assistant section: a chat about the user's own money in four modes, with the model
// picker, the suggested questions, streamed replies and dictation. The conversation lives as long
// as the page; leaving the section ends it, and a reply still streaming then is aborted.
class AssistantPage : public QWidget
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("AI Assistant"); }
    static QString hintFeature()
    {
        return QStringLiteral("chat with your money \u2014 forecasting, coaching, and plain-English entry");
    }

    // `speech` is the dictation service (a SpeechService or any object with its properties and
    // slots); none: the page makes its own.
    explicit AssistantPage(AppStore& store, QObject* speech = nullptr, QWidget* parent = nullptr);
    ~AssistantPage() override;

    AssistantSession& session() const { return *m_session; }

    // Sends the trimmed input in the chosen mode; an input of blanks and breaks stays as it is.
    void sendCurrent();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onTranscriptChanged();
    void onSpeechChanged();

private:
    QWidget* buildHeader();
    void refreshFromStore();
    void refreshArea();
    void refreshControls();
    void onModeChanged(AIMode mode);

    AppStore& m_store;
    QPointer<QObject> m_speech;
    AssistantSession* m_session;
    SegmentedControl* m_modes = nullptr;
    ModelMenu* m_models = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_area = nullptr;
    AISetupHint* m_hint = nullptr;
    AssistantEmptyState* m_empty = nullptr;
    MessageList* m_list = nullptr;
    ErrorLine* m_error = nullptr;
    ErrorLine* m_speechError = nullptr;
    ChatInputBar* m_input = nullptr;
};

// Registers the AI Assistant page with the main window's page registry.
void registerAssistantPage();

} // namespace kv

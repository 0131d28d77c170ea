#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace kv {

class BusyButton;
class MicButton;

// The message field: grows from one to four lines; Return sends, Shift+Return starts a new line.
class ChatInputField : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 4;

    explicit ChatInputField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Disabled while a reply comes, keeping the keyboard focus: Qt would hand it on, past the
    // send button, to the sections list, where the next arrow key changes the page.
    void setAwaitingReply(bool awaiting);

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitHeight();
    int heightForLines(int lines) const;

    bool m_awaiting = false;
};

// The input bar: dictation, the message field and Send.
class ChatInputBar : public QWidget
{
    Q_OBJECT

public:
    static QString placeholder() { return QStringLiteral("Ask about your money\u2026"); }
    static QString listeningPlaceholder() { return QStringLiteral("Listening\u2026"); }

    ChatInputBar(QObject* speech, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setBusy(bool busy);
    void setListening(bool listening);

signals:
    void sendRequested();

private:
    void refreshSend();

    MicButton* m_mic;
    ChatInputField* m_field;
    BusyButton* m_send;
    bool m_busy = false;
};

} // namespace kv

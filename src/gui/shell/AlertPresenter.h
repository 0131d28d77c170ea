#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace kv {

// One alert with one answer: what it says and how it looks.
struct Alert
{
    QString name;       // the box's objectName; updateMessage and dismiss find it by this
    QString title;      // the window title and the first line
    QString message;    // below it, as plain text
    QString answer;     // the one button; "OK" when empty
    QString answerName; // the button's objectName, if it needs one
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    // The "Error" alert of the store's last error.
    static Alert error(const QString& message);
};

// The one way the program shows an alert, without blocking the caller. Tests install a recording
// presenter and play the user's answer.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    // `dismissed` runs once when the alert goes away, however it was closed.
    virtual void present(QWidget* parent, const Alert& alert, std::function<void()> dismissed) = 0;
    // Replaces the message of the alert `name` that `parent` shows, if any.
    virtual void updateMessage(QWidget* parent, const QString& name, const QString& message) = 0;
    // Closes the alert `name` that `parent` shows, if any; its `dismissed` runs.
    virtual void dismiss(QWidget* parent, const QString& name) = 0;

    static AlertPresenter& current();
    // Null restores the message boxes; the caller keeps ownership.
    static void setForTesting(AlertPresenter* presenter);
};

namespace alerts {

// An alert box with `title` as its text and `message` below it, shown as text; the caller adds
// the buttons, then opens it with `open`.
QMessageBox* make(QWidget* parent, const QString& objectName, QMessageBox::Icon icon, const QString& title,
                  const QString& message);
// Opens `box` window-modal, without blocking; it deletes itself once closed, and `dismissed` runs
// then, however it was closed.
void open(QMessageBox* box, std::function<void()> dismissed);
void setMessage(QMessageBox* box, const QString& message);

} // namespace alerts

// Window-modal message boxes, children of the parent they are shown over.
class MessageBoxPresenter : public AlertPresenter
{
public:
    void present(QWidget* parent, const Alert& alert, std::function<void()> dismissed) override;
    void updateMessage(QWidget* parent, const QString& name, const QString& message) override;
    void dismiss(QWidget* parent, const QString& name) override;

    // The box `parent` shows under `name`; a dismissed one that waits for its deferred delete is
    // not shown any more.
    static QMessageBox* shown(const QWidget* parent, const QString& name);
};

// A question whose one answer destroys something: that answer and "Cancel", in this order. An offer
// whose two answers both keep what is there (bring something in, or leave it) says so with
// `destroys` false and names its second answer.
struct Confirmation
{
    QString title;           // the question
    QString message;         // what the answer does
    QString confirmText;     // the destroying answer
    QString cancelText = {}; // the other answer; "Cancel" when empty
    bool destroys = true;
};

// Asks a Confirmation without blocking. Cancel is the default and the Escape answer, so Return
// never destroys anything. Tests install a scripted one.
class Confirmations
{
public:
    virtual ~Confirmations() = default;
    // `answered` runs once: true only when the confirming answer was chosen.
    virtual void ask(QWidget* parent, const Confirmation& question, std::function<void(bool confirmed)> answered) = 0;

    static Confirmations& current();
    // Null restores the message box; the caller keeps ownership.
    static void setForTesting(Confirmations* confirmations);
};

// A window-modal critical QMessageBox.
class MessageBoxConfirmations : public Confirmations
{
public:
    void ask(QWidget* parent, const Confirmation& question, std::function<void(bool confirmed)> answered) override;
};

} // namespace kv

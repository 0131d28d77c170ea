#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace kv {

// Shows a one-button alert without blocking the caller. Tests install a recording presenter.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    // `dismissed` runs once when the alert goes away, however it was closed.
    virtual void present(QWidget* parent, const QString& title, const QString& message,
                         std::function<void()> dismissed) = 0;
    // Replaces the message of the alert on screen, if any.
    virtual void updateMessage(const QString& message) = 0;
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

// A window-modal QMessageBox with one "OK" button.
class MessageBoxPresenter : public AlertPresenter
{
public:
    void present(QWidget* parent, const QString& title, const QString& message,
                 std::function<void()> dismissed) override;
    void updateMessage(const QString& message) override;

private:
    QPointer<QMessageBox> m_box;
};

// A question whose one answer destroys something: that answer and "Cancel", in this order.
struct Confirmation
{
    QString title;       // the question
    QString message;     // what the answer does
    QString confirmText; // the destroying answer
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

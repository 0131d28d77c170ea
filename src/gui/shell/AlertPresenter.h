#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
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

} // namespace kv

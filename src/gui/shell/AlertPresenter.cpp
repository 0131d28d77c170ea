#include "gui/shell/AlertPresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv {
namespace {

// The message may come from files or services (or name a wallet the user typed): it is shown as
// text, never interpreted.
void plainInformativeText(QMessageBox* box)
{
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

QMessageBox* alerts::make(QWidget* parent, const QString& objectName, QMessageBox::Icon icon, const QString& title,
                          const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setIcon(icon);
    box->setWindowTitle(title);
    box->setText(title);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    plainInformativeText(box);
    return box;
}

void alerts::open(QMessageBox* box, std::function<void()> dismissed)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    box->open();
}

void alerts::setMessage(QMessageBox* box, const QString& message)
{
    box->setInformativeText(message);
    plainInformativeText(box);
}

void MessageBoxPresenter::present(QWidget* parent, const QString& title, const QString& message,
                                  std::function<void()> dismissed)
{
    QMessageBox* box = alerts::make(parent, QStringLiteral("errorAlert"), QMessageBox::Warning, title, message);
    box->setStandardButtons(QMessageBox::Ok);
    m_box = box;
    alerts::open(box, std::move(dismissed));
}

void MessageBoxPresenter::updateMessage(const QString& message)
{
    if (m_box)
        alerts::setMessage(m_box, message);
}

namespace {

Confirmations* g_confirmations = nullptr;

} // namespace

Confirmations& Confirmations::current()
{
    static MessageBoxConfirmations messageBoxes;
    return g_confirmations ? *g_confirmations : messageBoxes;
}

void Confirmations::setForTesting(Confirmations* confirmations)
{
    g_confirmations = confirmations;
}

void MessageBoxConfirmations::ask(QWidget* parent, const Confirmation& question,
                                  std::function<void(bool confirmed)> answered)
{
    QMessageBox* box = alerts::make(parent, QStringLiteral("confirmationAlert"), QMessageBox::Critical, question.title,
                                    question.message);
    QPushButton* confirm = box->addButton(question.confirmText, QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmationConfirm"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("confirmationCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    alerts::open(box, [box, confirm, answered = std::move(answered)] {
        if (answered)
            answered(box->clickedButton() == confirm);
    });
}

} // namespace kv

#include "gui/shell/AlertPresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv {
namespace {

// The message may come from files or services: it is shown as text, never interpreted.
void plainInformativeText(QMessageBox* box)
{
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

void MessageBoxPresenter::present(QWidget* parent, const QString& title, const QString& message,
                                  std::function<void()> dismissed)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("errorAlert"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    plainInformativeText(box);
    box->setStandardButtons(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    m_box = box;
    box->open();
}

void MessageBoxPresenter::updateMessage(const QString& message)
{
    if (m_box) {
        m_box->setInformativeText(message);
        plainInformativeText(m_box);
    }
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
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("confirmationAlert"));
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(question.title);
    box->setText(question.title);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(question.message);
    plainInformativeText(box);
    QPushButton* confirm = box->addButton(question.confirmText, QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmationConfirm"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("confirmationCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, answered = std::move(answered)](int) {
        if (answered)
            answered(box->clickedButton() == confirm);
    });
    box->open();
}

} // namespace kv

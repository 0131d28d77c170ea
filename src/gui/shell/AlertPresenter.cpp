/*
 * Shows alerts and destroying questions as window-modal, non-blocking message boxes, and lets
 * tests swap both. make builds a box with plain-text title and message, the presenter or
 * confirmation adds buttons, and open sets delete-on-close and wires the callback to finished.
 * updateMessage and dismiss find a live box again by objectName among the parent's direct
 * children.
 */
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
    // Qt's informative label is found by its internal objectName; QMessageBox has no format
    // setting for it, so this follows every setInformativeText. If the label is not found, nothing
    // changes.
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
    // The title doubles as the main text, and PlainText keeps it from being read as rich text.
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
    // finished fires however the box closes; with the box as context the connection ends with it.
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

Alert Alert::error(const QString& message)
{
    Alert alert;
    alert.name = QStringLiteral("errorAlert");
    alert.title = QStringLiteral("Error");
    alert.message = message;
    alert.icon = QMessageBox::Warning;
    return alert;
}

void MessageBoxPresenter::present(QWidget* parent, const Alert& alert, std::function<void()> dismissed)
{
    QMessageBox* box = alerts::make(parent, alert.name, alert.icon, alert.title, alert.message);
    // An empty answer gives the standard OK button, else a custom accept-role button; it is both
    // default and escape button, so Return and Escape both dismiss.
    QPushButton* answer = alert.answer.isEmpty() ? box->addButton(QMessageBox::Ok)
                                                 : box->addButton(alert.answer, QMessageBox::AcceptRole);
    if (!alert.answerName.isEmpty())
        answer->setObjectName(alert.answerName);
    box->setDefaultButton(answer);
    box->setEscapeButton(answer);
    alerts::open(box, std::move(dismissed));
}

QMessageBox* MessageBoxPresenter::shown(const QWidget* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    // Direct children only; the visibility check skips a closed box still awaiting its deferred
    // delete.
    const auto boxes = parent->findChildren<QMessageBox*>(name, Qt::FindDirectChildrenOnly);
    for (QMessageBox* box : boxes) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

void MessageBoxPresenter::updateMessage(QWidget* parent, const QString& name, const QString& message)
{
    if (QMessageBox* box = shown(parent, name))
        alerts::setMessage(box, message);
}

void MessageBoxPresenter::dismiss(QWidget* parent, const QString& name)
{
    if (QMessageBox* box = shown(parent, name))
        box->close();
}

namespace {

// A seam: the one a test installed, else the message boxes.
template <typename Seam, typename Standard>
struct Installed
{
    // The installed pointer is a function-local static shared by every call for this pair; the
    // default instance is made on first use.
    static Seam*& slot()
    {
        static Seam* installed = nullptr;
        return installed;
    }
    static Seam& current()
    {
        static Standard standard;
        return slot() ? *slot() : standard;
    }
};

using InstalledAlerts = Installed<AlertPresenter, MessageBoxPresenter>;
using InstalledConfirmations = Installed<Confirmations, MessageBoxConfirmations>;

} // namespace

AlertPresenter& AlertPresenter::current()
{
    return InstalledAlerts::current();
}

void AlertPresenter::setForTesting(AlertPresenter* presenter)
{
    InstalledAlerts::slot() = presenter;
}

Confirmations& Confirmations::current()
{
    return InstalledConfirmations::current();
}

void Confirmations::setForTesting(Confirmations* confirmations)
{
    InstalledConfirmations::slot() = confirmations;
}

void MessageBoxConfirmations::ask(QWidget* parent, const Confirmation& question,
                                  std::function<void(bool confirmed)> answered)
{
    QMessageBox* box = alerts::make(parent, QStringLiteral("confirmationAlert"),
                                    question.destroys ? QMessageBox::Critical : QMessageBox::Question, question.title,
                                    question.message);
    // A destroying question gets the Critical icon and DestructiveRole; an offer gets Question and
    // AcceptRole.
    QPushButton* confirm = box->addButton(question.confirmText,
                                          question.destroys ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmationConfirm"));
    QPushButton* cancel = question.cancelText.isEmpty() ? box->addButton(QMessageBox::Cancel)
                                                        : box->addButton(question.cancelText, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirmationCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The answer is whether the clicked button is confirm, so Cancel, Escape or closing the window
    // all give false; box and confirm are read in finished, before the deferred delete.
    alerts::open(box, [box, confirm, answered = std::move(answered)] {
        if (answered)
            answered(box->clickedButton() == confirm);
    });
}

} // namespace kv

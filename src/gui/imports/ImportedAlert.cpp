#include "gui/imports/ImportedAlert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {

AlertPresenter*& installed()
{
    static AlertPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

void ImportedAlertPresenter::present(QWidget* parent, const QString& title, const QString& message,
                                     std::function<void()> dismissed)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("importedAlert"));
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(title);
    box->setText(title);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    // The message names a wallet the user typed: text, never markup.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    QPushButton* done = box->addButton(QStringLiteral("Done"), QMessageBox::AcceptRole);
    done->setObjectName(QStringLiteral("importedDone"));
    box->setDefaultButton(done);
    box->setEscapeButton(done);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    m_box = box;
    box->open();
}

void ImportedAlertPresenter::updateMessage(const QString& message)
{
    if (m_box)
        m_box->setInformativeText(message);
}

AlertPresenter& ImportedAlertPresenter::current()
{
    static ImportedAlertPresenter standard;
    return installed() ? *installed() : standard;
}

void ImportedAlertPresenter::setForTesting(AlertPresenter* presenter)
{
    installed() = presenter;
}

} // namespace kv

/*
 * Shows the "Imported" alert as a message box with a single Done button. A function-local static
 * pointer decides whether the import sheets get this presenter or one installed for tests.
 */
#include "gui/imports/ImportedAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {

AlertPresenter*& installed()
{
    // It is a function-local static, so it exists before the first call, and current() and
    // setForTesting() share it.
    static AlertPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

void ImportedAlertPresenter::present(QWidget* parent, const QString& title, const QString& message,
                                     std::function<void()> dismissed)
{
    QMessageBox* box = alerts::make(parent, QStringLiteral("importedAlert"), QMessageBox::NoIcon, title, message);
    QPushButton* done = box->addButton(QStringLiteral("Done"), QMessageBox::AcceptRole);
    done->setObjectName(QStringLiteral("importedDone"));
    box->setDefaultButton(done);
    box->setEscapeButton(done);
    // This is held as a guarded pointer, so updateMessage does nothing once the box has been
    // deleted.
    m_box = box;
    alerts::open(box, std::move(dismissed));
}

void ImportedAlertPresenter::updateMessage(const QString& message)
{
    if (m_box)
        alerts::setMessage(m_box, message);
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

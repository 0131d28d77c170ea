#pragma once

#include "gui/shell/AlertPresenter.h"

namespace kv {

// The "Imported" alert both import sheets show after an import: the summary and one "Done"
// button. Whichever way it goes away, `dismissed` runs, and the sheets close then, so the rows
// just imported can never be imported a second time.
class ImportedAlertPresenter : public AlertPresenter
{
public:
    void present(QWidget* parent, const QString& title, const QString& message,
                 std::function<void()> dismissed) override;
    void updateMessage(const QString& message) override;

    // The presenter the import sheets use; tests install a recording one (null restores this one).
    static AlertPresenter& current();
    static void setForTesting(AlertPresenter* presenter);

private:
    QPointer<QMessageBox> m_box;
};

} // namespace kv

#pragma once

#include "gui/settings/SettingsSection.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace kv {

class BackgroundJob;
class BusyButton;

// "Data": the data file shown in the file manager (with its size once it nears the size Quorb
// keeps), and the Excel and CSV exports. An export writes
// a copy of the document taken when its file was chosen, on a worker thread (BackgroundJob): its
// button turns busy, both export buttons are off until it ends, and a busy sheet with Cancel comes
// up while it takes long. It finishes even when the page is rebuilt meanwhile. A failed export goes
// to the store's lastError and leaves the last success line on screen.
class DataSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit DataSection(AppStore& store, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    enum class Export
    {
        Workbook,
        Csv,
    };
    void startExport(Export kind);
    void refreshButtons();
    void setExportMessage(const QString& message);

    QPushButton* m_reveal;
    QLabel* m_size; // the data file's size, once it nears what Quorb keeps
    BusyButton* m_excel;
    BusyButton* m_csv;
    QLabel* m_message;
    QPointer<BackgroundJob> m_job;
};

} // namespace kv

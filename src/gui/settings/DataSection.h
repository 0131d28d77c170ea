#pragma once

#include "gui/settings/SettingsSection.h"

class QLabel;
class QPushButton;

namespace kv {

// "Data": the data file shown in the file manager, and the Excel and CSV exports. A failed export
// goes to the store's lastError and leaves the last success line on screen.
class DataSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit DataSection(AppStore& store, QWidget* parent = nullptr);

protected:
    void refresh() override {}

private:
    void exportExcel();
    void exportCsv();
    void setExportMessage(const QString& message);

    QPushButton* m_reveal;
    QPushButton* m_excel;
    QPushButton* m_csv;
    QLabel* m_message;
};

} // namespace kv

#pragma once

#include <QWidget>

class QLabel;

namespace kv {

class AppStore;
class BusyIndicator;
class WorkingButton;

// The contacts page's header row: whether Google is connected, the last contacts status, the busy
// indicator and the Import / Sync buttons. Reads the store; starts its operations. Connecting is
// done in Settings.
class GoogleStateBar : public QWidget
{
    Q_OBJECT

public:
    explicit GoogleStateBar(AppStore& store, QWidget* parent = nullptr);

    void refresh();

private:
    void importFile();

    AppStore& m_store;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_status;
    BusyIndicator* m_busy;
    WorkingButton* m_import;
    WorkingButton* m_sync;
};

} // namespace kv

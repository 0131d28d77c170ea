#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kv {

class AppStore;
class BusyIndicator;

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
    QPushButton* m_import;
    QPushButton* m_sync;
};

} // namespace kv

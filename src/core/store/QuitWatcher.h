#pragma once

#include <QObject>

class QSocketNotifier;

namespace kv {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread (self-pipe), so a pending
// save can be written before the process ends. One instance per process.
class QuitWatcher : public QObject
{
    Q_OBJECT

public:
    explicit QuitWatcher(QObject* parent = nullptr);
    ~QuitWatcher() override;

    bool installed() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kv

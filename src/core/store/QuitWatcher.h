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
    // The installed watcher, for whatever else must end on these signals (a dialog shown before the
    // event loop runs, where QCoreApplication::quit() does nothing); null before one is installed.
    static QuitWatcher* instance();

signals:
    void quitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kv

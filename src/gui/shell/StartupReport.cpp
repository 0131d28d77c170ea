#include "shell/StartupReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace kv {
namespace {

class ExposeWatcher : public QObject
{
public:
    ExposeWatcher(QWidget* window, QElapsedTimer sinceLaunch, QString screenshot)
        : QObject(window)
        , m_window(window)
        , m_sinceLaunch(sinceLaunch)
        , m_screenshot(std::move(screenshot))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && (event->type() == QEvent::Expose || event->type() == QEvent::Paint) && !m_done) {
            m_done = true;
            std::fprintf(stderr, "startup-ms: %lld\n", static_cast<long long>(m_sinceLaunch.elapsed()));
            std::fflush(stderr);
            if (!m_screenshot.isEmpty()) {
                const QString path = m_screenshot;
                QWidget* window = m_window;
                QTimer::singleShot(500, window, [window, path] {
                    window->grab().save(path);
                    QCoreApplication::quit();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    QElapsedTimer m_sinceLaunch;
    QString m_screenshot;
    bool m_done = false;
};

} // namespace

void StartupReport::attach(QWidget* window, QElapsedTimer sinceLaunch)
{
    const bool report = qEnvironmentVariableIntValue("KV_REPORT_STARTUP") == 1;
    const QString screenshot = qEnvironmentVariable("KV_STARTUP_SCREENSHOT");
    if (!report && screenshot.isEmpty())
        return;
    new ExposeWatcher(window, sinceLaunch, screenshot);
}

} // namespace kv

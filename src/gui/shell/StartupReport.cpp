/*
 * Measures start-up from the environment. A watcher object filters its window's events and, on the
 * first expose or paint, writes the time since launch under a label to standard error. If it was
 * given a file, it saves a grab of the window there half a second later and quits the application.
 * attach() adds the "startup-ms" watcher, and documentShown() adds a "loaded-ms" one. Each watcher
 * is a child of the window and goes with it.
 */
#include "gui/shell/StartupReport.h"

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
    ExposeWatcher(QWidget* window, QElapsedTimer sinceLaunch, QString screenshot, const char* label = "startup-ms")
        : QObject(window)
        , m_window(window)
        , m_sinceLaunch(sinceLaunch)
        , m_screenshot(std::move(screenshot))
        , m_label(label)
    {
        window->installEventFilter(this);
        // A window that is already shown would send no new event, so this asks it to paint.
        if (window->isVisible())
            window->update(); // a window already on screen paints again for the report
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_done makes each watcher report once, on whichever of expose or paint comes first.
        if (watched == m_window && (event->type() == QEvent::Expose || event->type() == QEvent::Paint) && !m_done) {
            m_done = true;
            std::fprintf(stderr, "%s: %lld\n", m_label, static_cast<long long>(m_sinceLaunch.elapsed()));
            std::fflush(stderr);
            if (!m_screenshot.isEmpty()) {
                const QString path = m_screenshot;
                QWidget* window = m_window;
                // The window is the timer's context, so the grab is dropped if the window is
                // destroyed before 500 ms pass.
                QTimer::singleShot(500, window, [window, path] {
                    window->grab().save(path);
                    QCoreApplication::quit();
                });
            }
        }
        // The event is passed on and never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    QElapsedTimer m_sinceLaunch;
    QString m_screenshot;
    const char* m_label;
    bool m_done = false;
};

// Only the value 1 turns reports on. Any other value, or an unset variable, turns them off.
bool reporting()
{
    return qEnvironmentVariableIntValue("KV_REPORT_STARTUP") == 1;
}

} // namespace

void StartupReport::attach(QWidget* window, QElapsedTimer sinceLaunch)
{
    const QString screenshot = qEnvironmentVariable("KV_STARTUP_SCREENSHOT");
    // A screenshot request alone still attaches the watcher, which also prints its startup-ms
    // line.
    if (!reporting() && screenshot.isEmpty())
        return;
    new ExposeWatcher(window, sinceLaunch, screenshot);
}

void StartupReport::documentShown(QWidget* window, QElapsedTimer sinceLaunch)
{
    if (reporting())
        new ExposeWatcher(window, sinceLaunch, QString(), "loaded-ms");
}

std::optional<Section> StartupReport::sectionToShow()
{
    const QString title = qEnvironmentVariable("KV_STARTUP_SECTION");
    return title.isEmpty() ? std::nullopt : sections::fromTitle(title);
}

} // namespace kv

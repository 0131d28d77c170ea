#pragma once

#include <QElapsedTimer>

class QWidget;

namespace kv {

// Diagnostics for measuring start-up, off unless asked for by the environment:
// KV_REPORT_STARTUP=1 prints "startup-ms: <n>" to standard error when the window is first exposed;
// KV_STARTUP_SCREENSHOT=<file.png> also saves a picture of the window and quits.
class StartupReport
{
public:
    StartupReport() = delete;
    static void attach(QWidget* window, QElapsedTimer sinceLaunch);
};

} // namespace kv

#pragma once

#include "core/model/Section.h"

#include <QElapsedTimer>

#include <optional>

class QWidget;

namespace kv {

// Diagnostics for measuring start-up, off unless asked for by the environment:
// KV_REPORT_STARTUP=1 prints "startup-ms: <n>" to standard error when the window is first exposed,
// and "loaded-ms: <n>" when it is first painted with the document in (after the start's PageShown);
// KV_STARTUP_SCREENSHOT=<file.png> also saves a picture of the window and quits;
// KV_STARTUP_SECTION=<page title> starts on that section instead of the dashboard.
class StartupReport
{
public:
    StartupReport() = delete;
    static void attach(QWidget* window, QElapsedTimer sinceLaunch);
    // The document is in; reports the next paint of the window.
    static void documentShown(QWidget* window, QElapsedTimer sinceLaunch);
    static std::optional<Section> sectionToShow();
};

} // namespace kv

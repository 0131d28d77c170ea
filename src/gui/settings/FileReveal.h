#pragma once

#include <QString>

#include <functional>

namespace kv {

// Shows a file or folder in the desktop's file manager, selected: the freedesktop FileManager1
// ShowItems call over the session bus, or, where no file manager answers it, the folder that holds
// it (a folder itself for a folder) opened by the desktop. Never blocks; reports nothing.
class FileReveal
{
public:
    FileReveal() = delete;

    static void reveal(const QString& path);
    // What reveal() opens when the bus call fails: the folder of a file, or the folder itself.
    static QString fallbackFolder(const QString& path);

    // Test seam: replaces both ways with `handler`; an empty function restores them.
    static void setHandlerForTesting(std::function<void(const QString& path)> handler);
};

} // namespace kv

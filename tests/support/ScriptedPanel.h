/*
 * Answers file dialogs in tests: each open-file request returns `answer` and is counted in
 * `opened`, while save, folder and replace requests always decline.
 */
#pragma once

#include "gui/widgets/FilePanels.h"

#include <QString>

#include <optional>

namespace kv::test {

// Answers the file panel with a scripted path.
class ScriptedPanel : public FileDialogs
{
public:
    // Left empty, openFile returns no path, as the other requests do.
    std::optional<QString> answer;
    int opened = 0;
    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&) override
    {
        ++opened;
        return answer;
    }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

} // namespace kv::test

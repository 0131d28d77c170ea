#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace kv {

// The dialogs behind FilePanels. The default runs QFileDialog/QMessageBox application-modal;
// tests install a scripted one.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The path typed or picked in a save dialog that asks nothing about existing files.
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggestedName) = 0;
    virtual std::optional<QString> openFile(const QString& title) = 0;
    virtual std::optional<QString> openDirectory(const QString& title, const QString& prompt) = 0;
    // Asked for the final name when a file of that name exists; true replaces it.
    virtual bool confirmReplace(const QString& path) = 0;
};

// The one place the application asks for a file or a folder. Never instantiated.
//
// One panel at a time: while a panel is up (or about to come up), every other request is refused
// at once, the synchronous ones answering none, the later ones never calling back. A screen reader
// can activate a control behind an application-modal panel, and a second activation must never
// stack a second panel.
class FilePanels
{
public:
    FilePanels() = delete;

    // A file to write. When the list is not empty and the chosen name's lower-cased extension
    // differs from the list's first entry, that entry replaces the extension. The question about
    // replacing an existing file is asked for that final name; declining shows the dialog again.
    static std::optional<QString> save(const QString& suggestedName, const QStringList& allowedExtensions);
    // An existing file whose lower-cased extension is in the (lower-case) list; none otherwise.
    static std::optional<QString> open(const QStringList& allowedExtensions);
    // A folder; the dialog may create folders and confirms with "Use this folder".
    static std::optional<QString> openDirectory(const QString& title);

    // The same questions asked without blocking the caller: the panel comes up once the event
    // that asked has returned, and `chosen` gets the answer on the GUI thread unless `context` is
    // gone by then; a cancelled panel calls nothing. Menu items ask this way: Qt runs an item
    // activated through the accessibility bus inside that bus call, which would otherwise wait
    // (and keep a screen reader waiting) until the panel closes. A push button's press action is
    // already deferred by Qt.
    using Chosen = std::function<void(const QString& path)>;
    static void saveLater(QObject* context, const QString& suggestedName, const QStringList& allowedExtensions,
                          Chosen chosen);
    static void openLater(QObject* context, const QStringList& allowedExtensions, Chosen chosen);

    // A panel is up or about to come up.
    static bool isAsking();

    // The extension rules on their own.
    static QString withSaveExtension(const QString& path, const QStringList& allowedExtensions);
    static bool isAcceptedForOpen(const QString& path, const QStringList& allowedExtensions);

    // Test seam: nullptr restores the real dialogs. The caller keeps ownership.
    static void setDialogsForTesting(FileDialogs* dialogs);
    static FileDialogs& dialogs();
};

} // namespace kv

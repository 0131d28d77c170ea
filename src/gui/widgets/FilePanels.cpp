/*
 * Funnels every file and folder question through one FileDialogs object, the Qt-backed one unless
 * setDialogsForTesting installed another, and guards them with one process-wide flag so only one
 * panel is up at a time. Blocking calls refuse while the flag is set and hold it through an
 * AskingScope; deferred calls set it at once and clear it in a queued call once answered. Saving
 * loops until the final, extension-corrected name is new or its replacement is confirmed, and the
 * folder last chosen seeds the next dialog.
 */
#include "gui/widgets/FilePanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace kv {
namespace {

// Extension after the last dot of the file name; a leading dot (hidden file) is no extension.
QString extensionOf(const QString& path, QString* stem = nullptr)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "/tmp/.bashrc" has name ".bashrc" with its dot at 0, so no extension and the whole path is
    // the stem; "/tmp/a.tar.gz" gives "gz" with stem "/tmp/a.tar".
    if (dot <= 0) {
        if (stem)
            *stem = path;
        return {};
    }
    if (stem)
        *stem = path.left(slash + 1 + dot);
    return name.mid(dot + 1);
}

class QtFileDialogs : public FileDialogs
{
public:
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName) override
    {
        // A relative suggestion starts in the remembered folder; an absolute one, such as the
        // declined name askToSave feeds back, is used as it is.
        const QString start =
            QFileInfo(suggestedName).isAbsolute() ? suggestedName : QDir(lastDir()).filePath(suggestedName);
        // The replace question is ours, asked once the extension is final.
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start, QString(),
                                                          nullptr, QFileDialog::DontConfirmOverwrite);
        // An empty path means the dialog was cancelled and answers none.
        return remember(path);
    }

    std::optional<QString> openFile(const QString& title) override
    {
        return remember(QFileDialog::getOpenFileName(QApplication::activeWindow(), title, lastDir()));
    }

    std::optional<QString> openDirectory(const QString& title, const QString& prompt) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, lastDir());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // The custom confirm label needs Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        dialog.setWindowModality(Qt::ApplicationModal);
        // Cancelled, or accepted with nothing selected: none.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return remember(dialog.selectedFiles().constFirst());
    }

    bool confirmReplace(const QString& path) override
    {
        const auto answer = QMessageBox::question(
            QApplication::activeWindow(), QStringLiteral("Export"),
            QStringLiteral("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return answer == QMessageBox::Yes;
    }

private:
    // A panel given a folder that does not exist takes its last part for a file name ("Documents"
    // typed in the name field), so it starts in the first of these that exists: the folder last
    // chosen, the documents folder, the home folder.
    static QString lastDir()
    {
        for (const QString& dir :
             {rememberedDir(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()}) {
            if (!dir.isEmpty() && QFileInfo(dir).isDir())
                return dir;
        }
        return QDir::rootPath();
    }

    static QString& rememberedDir()
    {
        // One folder shared by every dialog for the process's life; empty until a choice is first
        // remembered.
        static QString dir;
        return dir;
    }

    static std::optional<QString> remember(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        // The folder holding the chosen path; for a chosen directory this is its parent.
        rememberedDir() = QFileInfo(path).absolutePath();
        return path;
    }
};

FileDialogs*& injected()
{
    static FileDialogs* dialogs = nullptr;
    return dialogs;
}

bool& askingNow()
{
    static bool asking = false;
    return asking;
}

// A panel is up for as long as this lives.
class AskingScope
{
public:
    AskingScope() { askingNow() = true; }
    // Clearing in the destructor releases the flag on every way out of the asking call, including
    // an exception.
    ~AskingScope() { askingNow() = false; }
    AskingScope(const AskingScope&) = delete;
    AskingScope& operator=(const AskingScope&) = delete;
};

std::optional<QString> askToSave(const QString& suggestedName, const QStringList& allowedExtensions)
{
    QString suggestion = suggestedName;
    // Repeats until a name is accepted or the dialog is cancelled: with ["csv"], "report.txt"
    // becomes "report.csv", and if that exists and replacing is declined, the dialog reopens on
    // "report.csv".
    for (;;) {
        const auto chosen = FilePanels::dialogs().saveFile(QStringLiteral("Export"), suggestion);
        if (!chosen)
            return std::nullopt;
        const QString finalPath = FilePanels::withSaveExtension(*chosen, allowedExtensions);
        if (!QFileInfo::exists(finalPath) || FilePanels::dialogs().confirmReplace(finalPath))
            return finalPath;
        // Declined: let the user pick another name, starting from the one we would have used.
        suggestion = finalPath;
    }
}

std::optional<QString> askToOpen(const QStringList& allowedExtensions)
{
    auto chosen = FilePanels::dialogs().openFile(QStringLiteral("Import"));
    // Only the extension is checked here; an unlisted one answers none, as a cancel would.
    if (!chosen || !FilePanels::isAcceptedForOpen(*chosen, allowedExtensions))
        return std::nullopt;
    return chosen;
}

// Runs `ask` from the event loop, the reservation held from now until it has answered, so a
// request made before the panel is up is refused as well.
void askLater(QObject* context, std::function<std::optional<QString>()> ask, FilePanels::Chosen chosen)
{
    if (askingNow())
        return;
    askingNow() = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context = QPointer<QObject>(context), ask = std::move(ask), chosen = std::move(chosen)] {
            std::optional<QString> path;
            // If the context died before this ran, no panel is shown, yet the flag is still
            // cleared below.
            if (context)
                path = ask();
            // Cleared before `chosen` runs, so the callback may itself ask for another panel.
            askingNow() = false;
            if (path && context)
                chosen(*path);
        },
        Qt::QueuedConnection);
}

} // namespace

FileDialogs& FilePanels::dialogs()
{
    // An injected object wins; otherwise the Qt one, built on first use and kept until exit.
    if (injected())
        return *injected();
    static QtFileDialogs real;
    return real;
}

void FilePanels::setDialogsForTesting(FileDialogs* dialogs)
{
    injected() = dialogs;
}

QString FilePanels::withSaveExtension(const QString& path, const QStringList& allowedExtensions)
{
    // No list: the chosen path is kept exactly.
    if (allowedExtensions.isEmpty())
        return path;
    const QString wanted = allowedExtensions.constFirst();
    QString stem;
    const QString extension = extensionOf(path, &stem);
    // Only the first entry counts: with ["csv", "txt"], "a.TXT" becomes "a.csv", while "a.CSV" is
    // returned unchanged.
    if (extension.toLower() == wanted)
        return path;
    // A name with no extension gains one: "report" becomes "report.csv", ".hidden" becomes
    // ".hidden.csv".
    return stem + QLatin1Char('.') + wanted;
}

bool FilePanels::isAcceptedForOpen(const QString& path, const QStringList& allowedExtensions)
{
    const QString extension = extensionOf(path).toLower();
    // A path without an extension is never accepted; the lower-cased extension is compared
    // case-sensitively, so the list must be lower case.
    return !extension.isEmpty() && allowedExtensions.contains(extension);
}

std::optional<QString> FilePanels::save(const QString& suggestedName, const QStringList& allowedExtensions)
{
    // Refused while another panel is up or queued; the scope then holds the flag until the dialog
    // returns.
    if (askingNow())
        return std::nullopt;
    AskingScope asking;
    return askToSave(suggestedName, allowedExtensions);
}

std::optional<QString> FilePanels::open(const QStringList& allowedExtensions)
{
    if (askingNow())
        return std::nullopt;
    AskingScope asking;
    return askToOpen(allowedExtensions);
}

std::optional<QString> FilePanels::openDirectory(const QString& title)
{
    if (askingNow())
        return std::nullopt;
    AskingScope asking;
    return dialogs().openDirectory(title, QStringLiteral("Use this folder"));
}

void FilePanels::saveLater(QObject* context, const QString& suggestedName, const QStringList& allowedExtensions,
                           Chosen chosen)
{
    // The arguments are captured by value, since the question runs after this call has returned.
    askLater(
        context, [suggestedName, allowedExtensions] { return askToSave(suggestedName, allowedExtensions); },
        std::move(chosen));
}

void FilePanels::openLater(QObject* context, const QStringList& allowedExtensions, Chosen chosen)
{
    askLater(
        context, [allowedExtensions] { return askToOpen(allowedExtensions); }, std::move(chosen));
}

bool FilePanels::isAsking()
{
    return askingNow();
}

} // namespace kv

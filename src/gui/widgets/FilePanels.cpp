#include "gui/widgets/FilePanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace kv {
namespace {

// Extension after the last dot of the file name; a leading dot (hidden file) is no extension.
QString extensionOf(const QString& path, QString* stem = nullptr)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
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
        const QString start =
            QFileInfo(suggestedName).isAbsolute() ? suggestedName : QDir(lastDir()).filePath(suggestedName);
        // The replace question is ours, asked once the extension is final.
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start, QString(),
                                                          nullptr, QFileDialog::DontConfirmOverwrite);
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
    static QString& lastDir()
    {
        static QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return dir;
    }

    static std::optional<QString> remember(const QString& path)
    {
        if (path.isEmpty())
            return std::nullopt;
        lastDir() = QFileInfo(path).absolutePath();
        return path;
    }
};

FileDialogs*& injected()
{
    static FileDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

FileDialogs& FilePanels::dialogs()
{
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
    if (allowedExtensions.isEmpty())
        return path;
    const QString wanted = allowedExtensions.constFirst();
    QString stem;
    const QString extension = extensionOf(path, &stem);
    if (extension.toLower() == wanted)
        return path;
    return stem + QLatin1Char('.') + wanted;
}

bool FilePanels::isAcceptedForOpen(const QString& path, const QStringList& allowedExtensions)
{
    const QString extension = extensionOf(path).toLower();
    return !extension.isEmpty() && allowedExtensions.contains(extension);
}

std::optional<QString> FilePanels::save(const QString& suggestedName, const QStringList& allowedExtensions)
{
    QString suggestion = suggestedName;
    for (;;) {
        const auto chosen = dialogs().saveFile(QStringLiteral("Export"), suggestion);
        if (!chosen)
            return std::nullopt;
        const QString finalPath = withSaveExtension(*chosen, allowedExtensions);
        if (!QFileInfo::exists(finalPath) || dialogs().confirmReplace(finalPath))
            return finalPath;
        // Declined: let the user pick another name, starting from the one we would have used.
        suggestion = finalPath;
    }
}

std::optional<QString> FilePanels::open(const QStringList& allowedExtensions)
{
    auto chosen = dialogs().openFile(QStringLiteral("Import"));
    if (!chosen || !isAcceptedForOpen(*chosen, allowedExtensions))
        return std::nullopt;
    return chosen;
}

std::optional<QString> FilePanels::openDirectory(const QString& title)
{
    return dialogs().openDirectory(title, QStringLiteral("Use this folder"));
}

} // namespace kv

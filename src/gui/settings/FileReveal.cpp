/*
 * Shows a path in the file manager. A handler set for tests replaces everything else. Otherwise
 * ShowItems is called over the session bus without waiting for it. With no bus, or on an error
 * reply, the folder from fallbackFolder is opened by the desktop instead.
 */
#include "gui/settings/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kv {

namespace {

std::function<void(const QString&)>& handlerSlot()
{
    // Function-local static: one handler for the whole program, empty until a test sets one.
    static std::function<void(const QString&)> handler;
    return handler;
}

void openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileReveal::fallbackFolder(path)));
}

} // namespace

QString FileReveal::fallbackFolder(const QString& path)
{
    const QFileInfo info(path);
    // For example, /a/b.txt gives /a, and a folder /a/b gives /a/b itself.
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void FileReveal::reveal(const QString& path)
{
    if (handlerSlot()) {
        handlerSlot()(path);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is sent empty.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // Nobody may own the name: the answer (or its absence) arrives later, never blocking the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<> reply = *w; reply.isError())
            openFolder(path);
        // The watcher deletes itself once the answer is handled, whatever the answer was.
        w->deleteLater();
    });
}

void FileReveal::setHandlerForTesting(std::function<void(const QString&)> handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace kv

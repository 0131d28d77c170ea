#include "core/model/LargeLists.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/ShellApp.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    kv::keepLargeBlocksForReuse();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelvault"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorb"));
    QApplication::setDesktopFileName(QStringLiteral("com.local.kestrelvault"));

    // Every page and the sheets other folders open plug into the registry before the window is built.
    kv::registerAllPages();

    kv::ShellApp shell(sinceLaunch);
    if (!shell.start())
        return 1;
    return app.exec();
}

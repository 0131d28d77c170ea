#pragma once

#include "ScopedZone.h"

#include "core/model/AppData.h"
#include "core/model/Clock.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QDateTime>
#include <QString>

class QImage;
class QWidget;

namespace kv {
class AppStore;
}

// What the layout checks share: the document that pushes every screen to its limits, the
// application as it starts, and the one place their pictures go.
namespace kv::test {

// "Now" for every layout check.
inline const QDateTime kLayoutNow(QDate(2026, 3, 18), QTime(10, 30), Qt::UTC);

// A Nairobi user with wallets, debts, goals and wishes in several currencies (the ones with the
// longest symbols among them), nine-digit amounts beside small ones, and every name as long as a
// user types it: the document that pushes every row, tile and form to its limits.
AppData richDocument();

// A small photograph-like picture, stored as a user's chosen file is; its stored name.
QString storedPicture(AppStore& store);

// With KV_SCREENSHOT_DIR set, the layout checks save every screen and sheet they check there, as
// "<name>.png" with the name made safe for a file; without it nothing is written.
bool savesScreenshots();
void saveScreenshot(const QImage& picture, const QString& name);
void saveScreenshot(QWidget* widget, const QString& name);

// The application as it starts: its theme, US English, every page registered, "now" pinned.
template <typename Base>
class EveryPage : public Base
{
protected:
    static void SetUpTestSuite()
    {
        Theme::applyToApplication(*qApp);
        registerAllPages();
    }
    static void TearDownTestSuite() { PageRegistry::clearForTesting(); }

    ScopedLocale m_usEnglish;
    ScopedClock m_clock{kLayoutNow};
};

} // namespace kv::test

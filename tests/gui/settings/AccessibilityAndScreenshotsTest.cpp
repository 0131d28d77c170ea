// Every control of the page and its sheets has a name a screen reader can say; and, when
// KV_SETTINGS_SCREENSHOT_DIR names a folder, pictures of them at the two window sizes.
#include "CurrentPage.h"
#include "SettingsFixture.h"

#include "AccessibleTree.h"
#include "ChildByName.h"
#include "core/store/SyncFolderService.h"
#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/FxRatesSheet.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/settings/SettingsPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

using namespace kv;
using namespace kv::test;

namespace {

void seed(AppStore& store)
{
    store.edit(DocumentChange::Transactions | DocumentChange::Goals | DocumentChange::Rules | DocumentChange::FxRates |
                   DocumentChange::Settings,
               [](AppData& d) {
                   d.transactions = {expense(QStringLiteral("Spotify"), 11), expense(QStringLiteral("Blue Bottle"), 4),
                                     expense(QStringLiteral("Shell"), 40)};
                   SavingsGoal goal;
                   goal.name = QStringLiteral("Trip to Accra");
                   d.goals = {goal};
                   CategoryRule on;
                   on.contains = QStringLiteral("Spotify");
                   on.field = QStringLiteral("payee");
                   on.category = QStringLiteral("Subscriptions");
                   CategoryRule off;
                   off.contains = QStringLiteral("coffee");
                   off.category = QStringLiteral("Dining");
                   off.enabled = false;
                   d.rules = {on, off};
                   d.fxRates[QStringLiteral("EUR")] = 1.08;
                   d.settings.userName = QStringLiteral("Ama");
                   d.settings.roundUpEnabled = true;
                   d.settings.roundUpGoalID = goal.id;
                   d.settings.apiKey = QStringLiteral("sk-ant-demo");
                   d.settings.customExpenseCategories = {QStringLiteral("Kids")};
                   d.settings.hiddenDefaultCategories = {QStringLiteral("Pets")};
                   d.settings.subcategories[QStringLiteral("Groceries")] = {QStringLiteral("Produce"),
                                                                            QStringLiteral("Bakery")};
               });
    store.syncFolder().setStatus(QStringLiteral("Reloaded from local storage."));
}

TEST_F(SettingsTest, EveryControlOfThePageAndItsSheetsHasAName)
{
    seed(*store);
    SettingsPage view(*store);
    view.resize(1000, 640);
    view.show();
    settle();
    EXPECT_GT(countControls(&view), 20);
    EXPECT_EQ(unnamedControls(&view).join(QStringLiteral("; ")).toStdString(), "");
    for (QDialog* sheet : std::initializer_list<QDialog*>{view.openCategoryManager(), view.openRates(),
                                                          view.openRules(), view.openLogos()}) {
        settle();
        EXPECT_GT(countControls(sheet), 2) << sheet->objectName().toStdString();
        EXPECT_EQ(unnamedControls(sheet).join(QStringLiteral("; ")).toStdString(), "")
            << sheet->objectName().toStdString();
        sheet->reject();
        settle();
    }
}

TEST_F(SettingsTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KV_SETTINGS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_SETTINGS_SCREENSHOT_DIR to write the pictures";
    seed(*store);
    PageRegistry::clearForTesting();
    registerSettingsPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        auto save = [&](QWidget* widget, const QString& name) {
            settle();
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Settings);
        window.resize(size);
        window.show();
        auto* view = test::currentPage<SettingsPage>(window);
        ASSERT_NE(view, nullptr);
        save(&window, QStringLiteral("settings"));
        auto* scroll = test::child<QScrollArea>(view, "settingsScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        save(&window, QStringLiteral("settings-middle"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(&window, QStringLiteral("settings-end"));
        const std::initializer_list<std::pair<QDialog*, const char*>> sheets{
            {view->openCategoryManager(), "categories"},
            {view->openRates(), "rates"},
            {view->openRules(), "rules"},
            {view->openLogos(), "logos"}};
        for (const auto& [sheet, name] : sheets) {
            save(sheet, QString::fromLatin1(name));
            sheet->reject();
            settle();
        }
    }
    PageRegistry::clearForTesting();
}

} // namespace

// Every control of the page and its sheets has a name a screen reader can say.
#include "SettingsFixture.h"

#include "AccessibleTree.h"
#include "core/store/SyncFolderService.h"
#include "gui/settings/SettingsPage.h"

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

} // namespace

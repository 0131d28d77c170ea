#include "ChildByName.h"
#include "FakeHttpServer.h"
#include "ScopedEnv.h"
#include "SettingsFixture.h"

#include "core/model/Catalogues.h"
#include "core/model/WorkerTask.h"
#include "core/store/SecretStore.h"
#include "core/store/StoreLocations.h"
#include "gui/settings/AIProvidersSection.h"
#include "gui/settings/AutomationSection.h"
#include "gui/settings/CategoriesSection.h"
#include "gui/settings/CurrencySection.h"
#include "gui/settings/ProfileSection.h"
#include "gui/settings/SecuritySection.h"
#include "gui/settings/SettingsPage.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/DecimalField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;

namespace {

void pick(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

QStringList comboTexts(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

TEST_F(SettingsTest, OpeningThePageWritesNothing)
{
    const quint64 before = store->revision();
    SettingsPage view(*store);
    view.resize(1000, 640);
    view.show();
    settle();
    EXPECT_EQ(store->revision(), before);
}

// The sections show the settings (and the round-up its goals): a change of anything else, the
// budgets or a wish, leaves them as they are; a goal added reaches the round-up picker.
TEST_F(SettingsTest, SectionsRedrawOnlyForWhatTheyShow)
{
    SettingsPage view(*store);
    QLineEdit* name = test::child<QLineEdit>(view, "userNameField");
    {
        const QSignalBlocker quiet(name);
        name->setText(QStringLiteral("untouched"));
    }
    store->edit(DocumentChange::Budgets, [](AppData& d) { d.budgets.append(Budget{}); });
    store->edit(DocumentChange::Wishlist, [](AppData& d) { d.wishlist.append(WishlistItem{}); });
    EXPECT_EQ(name->text(), QStringLiteral("untouched"));

    QComboBox* goals = test::child<QComboBox>(view, "roundUpGoal");
    const int before = goals->count();
    store->edit(DocumentChange::Goals, [](AppData& d) {
        SavingsGoal g;
        g.name = QStringLiteral("Holiday");
        d.goals.append(g);
    });
    ASSERT_EQ(goals->count(), before + 1);
    EXPECT_EQ(goals->itemText(before), QStringLiteral("Holiday"));

    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Kofi"); });
    EXPECT_EQ(name->text(), QStringLiteral("Kofi"));
}

TEST_F(SettingsTest, ProfileNameIsStoredAsTyped)
{
    SettingsPage view(*store);
    typeInto(test::child<QLineEdit>(view, "userNameField"), QStringLiteral(" Ama "));
    EXPECT_EQ(store->data().settings.userName, QStringLiteral(" Ama "));

    // Another screen's change shows here.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Kofi"); });
    EXPECT_EQ(test::child<QLineEdit>(view, "userNameField")->text(), QStringLiteral("Kofi"));
}

TEST_F(SettingsTest, ChoosingABaseCurrencyGivesItTheRateOne)
{
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("GHS")] = 0.08; });
    SettingsPage view(*store);
    QComboBox* combo = test::child<CurrencyPicker>(view, "baseCurrencyPicker")->comboBox();
    ASSERT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("USD — $ US Dollar"));
    pick(combo, combo->findData(QStringLiteral("GHS")));
    EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("GHS"));
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("GHS")), 1.0);
}

// The base currency typed into the picker, with the rate service failing: a currency whose rate
// the table knows re-bases it at once; one it does not know stays unchosen, with the reason, and
// nothing is counted at par.
TEST_F(SettingsTest, ChoosingABaseCurrencyReBasesTheRatesOrSaysWhyNot)
{
    FakeHttpServer service;
    service.reply(500, "<html>down</html>", "text/html");
    const ScopedEnv fxUrl("QUORB_URL_FX", service.baseUrl().toUtf8());
    using Rates = QMap<QString, double>;
    store->edit(DocumentChange::FxRates, [](AppData& d) {
        d.fxRates = {{QStringLiteral("USD"), 1.0}, {QStringLiteral("EUR"), 1.25}, {QStringLiteral("JPY"), 0.008}};
    });
    SettingsPage view(*store);
    view.resize(1000, 640);
    view.show();
    settle();
    QComboBox* combo = test::child<CurrencyPicker>(view, "baseCurrencyPicker")->comboBox();
    struct Step
    {
        const char* typed;
        QString base;
        Rates rates;
        int requests; // made to the rate service so far
        bool error;
    };
    const Step steps[] = {
        {"K", "USD", Rates{{"USD", 1.0}, {"EUR", 1.25}, {"JPY", 0.008}}, 1, true}, // KES
        {"E", "EUR", Rates{{"USD", 0.8}, {"EUR", 1.0}, {"JPY", 0.0064}}, 1, false},
        {"U", "USD", Rates{{"USD", 1.0}, {"EUR", 1.25}, {"JPY", 0.008}}, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        store->setLastError(std::nullopt);
        // Qt joins keys typed within its keyboard input interval, by the wall clock, into one search:
        // a pause longer than the interval, however much longer, makes this key start its own.
        QThread::msleep(QApplication::keyboardInputInterval() + 1);
        typeInto(combo, QString::fromLatin1(step.typed));
        ASSERT_TRUE(waitUntil([&] {
            return !test::child<BusyIndicator>(view, "fetchRatesBusy")->isRunning() &&
                   service.requests().size() == step.requests && combo->currentData().toString() == step.base;
        }));
        EXPECT_EQ(store->data().settings.baseCurrency, step.base);
        EXPECT_EQ(store->data().fxRates.keys(), step.rates.keys());
        for (auto it = step.rates.cbegin(); it != step.rates.cend(); ++it)
            EXPECT_NEAR(store->data().fxRates.value(it.key()), it.value(), 1e-12) << it.key().toStdString();
        EXPECT_EQ(store->lastError().has_value(), step.error);
        if (step.error) {
            EXPECT_TRUE(store->lastError()->contains(QStringLiteral("KES")));
        }
    }
}

TEST_F(SettingsTest, RoundUpRowsFollowTheToggleAndKeepTheirValues)
{
    SavingsGoal goal;
    goal.name = QStringLiteral("Trip");
    SettingsPage view(*store);
    AutomationSection* automation = test::child<AutomationSection>(view, "automationSection");
    QComboBox* goals = test::child<QComboBox>(automation, "roundUpGoal");
    EXPECT_EQ(comboTexts(goals), QStringList{QStringLiteral("Select\u2026")});
    EXPECT_FALSE(goals->isVisibleTo(automation));

    test::child<QCheckBox>(automation, "roundUpToggle")->click();
    EXPECT_TRUE(store->data().settings.roundUpEnabled);
    EXPECT_TRUE(goals->isVisibleTo(automation));

    store->edit(DocumentChange::Goals, [&goal](AppData& d) { d.goals = {goal}; });
    EXPECT_EQ(comboTexts(goals), (QStringList{QStringLiteral("Select\u2026"), QStringLiteral("Trip")}));
    pick(goals, 1);
    EXPECT_EQ(store->data().settings.roundUpGoalID, goal.id);
    test::child<DecimalField>(automation, "roundUpStep")->setValue(5);
    EXPECT_EQ(store->data().settings.roundUpTo, 5.0);

    test::child<QCheckBox>(automation, "roundUpToggle")->click();
    EXPECT_FALSE(goals->isVisibleTo(automation));
    EXPECT_EQ(store->data().settings.roundUpGoalID, goal.id);
    EXPECT_EQ(store->data().settings.roundUpTo, 5.0);

    // A goal that is gone matches no entry.
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals.clear(); });
    EXPECT_EQ(goals->currentIndex(), -1);
}

TEST_F(SettingsTest, LockAndNotificationsToggles)
{
    store->edit(DocumentChange::Recurring, [](AppData& d) {
        RecurringRule bill;
        bill.name = QStringLiteral("Rent");
        bill.amount = 900;
        bill.nextDate = utc(2026, 3, 6);
        d.recurring = {bill};
    });
    SettingsPage view(*store);
    test::child<QCheckBox>(view, "lockToggle")->click();
    EXPECT_TRUE(store->data().settings.requireBiometricUnlock);

    QSettings& defaults = store->userDefaults().settings();
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(UserDefaults::kNotifyLastRun)));
    test::child<QCheckBox>(view, "notificationsToggle")->click();
    EXPECT_TRUE(store->data().settings.notificationsEnabled);
    // Whatever the notification service answers, the day's check runs (on a worker, its items then
    // posted here).
    ASSERT_TRUE(waitUntil([&] { return sender->sent >= 1; }));
    EXPECT_EQ(defaults.value(QString::fromLatin1(UserDefaults::kNotifyLastRun)).toString(),
              QStringLiteral("2026-03-05"));
    EXPECT_GE(sender->sent, 1);

    // Off and on again the same day: no second check.
    const int sent = sender->sent;
    test::child<QCheckBox>(view, "notificationsToggle")->click();
    test::child<QCheckBox>(view, "notificationsToggle")->click();
    // The notification service answers in the order it is asked: once a question asked after the
    // toggle's is answered, the toggle's answer and the check it leads to have run.
    bool answered = false;
    QObject asker;
    Notifier::requestAuthorization(&asker, [&](bool) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    // A check it started has its outcome queued once the workers are done.
    WorkerTask::jobsPool()->waitForDone();
    settle();
    EXPECT_EQ(sender->sent, sent);
}

TEST_F(SettingsTest, AKeyPicksAUsableModelAndTheMarksAndCaptionFollow)
{
    SettingsPage view(*store);
    AIProvidersSection* ai = test::child<AIProvidersSection>(view, "aiProvidersSection");
    QComboBox* models = test::child<QComboBox>(ai, "preferredModelPicker");
    // Provider headers and the eight models, every model marked while no key is set.
    ASSERT_EQ(models->count(), 11);
    EXPECT_EQ(models->itemText(0), QStringLiteral("Anthropic"));
    EXPECT_FALSE(models->model()->index(0, 0).flags() & Qt::ItemIsSelectable);
    for (const AIModel& model : AIModel::all())
        EXPECT_EQ(models->itemText(models->findData(model.id)), model.name + QStringLiteral(" (needs key)"));
    EXPECT_TRUE(test::child<QLabel>(ai, "aiStatusCaption")->text().startsWith(QStringLiteral("Tip:")));

    typeInto(test::child<QLineEdit>(ai, "openAIKeyField"), QStringLiteral("s"));
    QString firstOpenAI;
    for (const AIModel& model : AIModel::all()) {
        if (model.provider == AIProvider::OpenAI && firstOpenAI.isEmpty())
            firstOpenAI = model.id;
    }
    EXPECT_EQ(store->data().settings.openAIKey, QStringLiteral("s"));
    EXPECT_EQ(store->data().settings.defaultModel, firstOpenAI);
    EXPECT_EQ(models->currentData().toString(), firstOpenAI);
    EXPECT_EQ(models->itemText(models->findData(firstOpenAI)), AIModel::find(firstOpenAI)->name);
    EXPECT_TRUE(test::child<QLabel>(ai, "aiStatusCaption")->text().startsWith(QStringLiteral("You're set up.")));

    // A model that needs a key can still be chosen.
    const QString claude = AIModel::all().at(1).id;
    pick(models, models->findData(claude));
    EXPECT_EQ(store->data().settings.defaultModel, claude);

    // Cleared: the choice stays.
    test::child<QLineEdit>(ai, "openAIKeyField")->selectAll();
    typeInto(test::child<QLineEdit>(ai, "openAIKeyField"), QString());
    pressKey(test::child<QLineEdit>(ai, "openAIKeyField"), Qt::Key_Backspace);
    EXPECT_TRUE(store->data().settings.openAIKey.isEmpty());
    EXPECT_EQ(store->data().settings.defaultModel, claude);
}

TEST_F(SettingsTest, KeysGoToTheSecretStoreAndTheDataFileKeepsThemEmpty)
{
    SettingsPage view(*store);
    typeInto(test::child<QLineEdit>(view, "anthropicKeyField"), QStringLiteral("sk-ant-test"));
    typeInto(test::child<QLineEdit>(view, "geminiKeyField"), QStringLiteral("g-key"));
    EXPECT_EQ(test::child<QLineEdit>(view, "anthropicKeyField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(test::child<QLineEdit>(view, "anthropicKeyField")->accessibleDescription(), QStringLiteral("Key set"));
    EXPECT_EQ(test::child<QLineEdit>(view, "openAIKeyField")->accessibleDescription(), QStringLiteral("Not set"));

    const QJsonObject settings = savedDocument().value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("apiKey")).toString(), QString());
    EXPECT_EQ(settings.value(QStringLiteral("googleKey")).toString(), QString());
    FileSecretStore secrets(QDir(store->locations().dataDirectory).filePath(QStringLiteral("secrets.json")));
    const Result<SecretMap> stored = secrets.readAll(secretSettingKeys());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.value().value(QStringLiteral("apiKey")), QStringLiteral("sk-ant-test"));
    EXPECT_EQ(stored.value().value(QStringLiteral("googleKey")), QStringLiteral("g-key"));
}

TEST_F(SettingsTest, SectionsInOrderWithThePlaceForGoogleContactsAndAFooterThatNamesTheMonthlyReport)
{
    SettingsPage view(*store);
    auto* column =
        qobject_cast<QVBoxLayout*>(test::child<ProfileSection>(view, "profileSection")->parentWidget()->layout());
    ASSERT_NE(column, nullptr);
    const int categories = column->indexOf(test::child<CategoriesSection>(view, "categoriesSection"));
    const int automation = column->indexOf(test::child<AutomationSection>(view, "automationSection"));
    int slot = -1;
    for (int i = 0; i < column->count(); ++i) {
        if (column->itemAt(i)->layout() == test::child<QVBoxLayout>(view, "googleContactsSlot"))
            slot = i;
    }
    EXPECT_EQ(slot, categories + 1);
    EXPECT_EQ(automation, categories + 2);
    EXPECT_EQ(test::child<QVBoxLayout>(view, "googleContactsSlot")->objectName(), QStringLiteral("googleContactsSlot"));

    const QString footer = test::child<QLabel>(view, "settingsFooter")->text();
    EXPECT_TRUE(footer.contains(QStringLiteral("the AI requests you trigger")));
    EXPECT_TRUE(footer.contains(QStringLiteral("monthly AI report")));
    EXPECT_TRUE(footer.contains(QStringLiteral("this computer")));
}

TEST_F(SettingsTest, FetchLiveRatesShowsItsIndicatorUntilTheFirstFetchEnds)
{
    const ScopedEnv fxUrl("QUORB_URL_FX", "http://127.0.0.1:9"); // nothing listens: the fetch fails at once
    SettingsPage view(*store);
    CurrencySection* currency = test::child<CurrencySection>(view, "currencySection");
    test::child<QPushButton>(currency, "fetchRatesButton")->click();
    EXPECT_TRUE(test::child<BusyIndicator>(currency, "fetchRatesBusy")->isRunning());
    EXPECT_TRUE(test::child<QPushButton>(currency, "fetchRatesButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !test::child<BusyIndicator>(currency, "fetchRatesBusy")->isRunning(); }, 10000));
    EXPECT_TRUE(store->lastError().value_or(QString()).startsWith(QStringLiteral("Rate fetch failed: ")));
}

} // namespace

/*
 * Checks the SettingsEdits helpers: hiding default categories, adding and removing custom
 * categories and subcategories, the merchant list for logos, rule texts and drafts, the
 * exchange-rate rows, export names, the emptied document and the AI model labels. Each test builds
 * settings or an AppData directly, calls one helper and compares the result exactly, often from a
 * table of cases named by what they show.
 */
#include "core/finance/SettingsEdits.h"

#include "core/model/Catalogues.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A transaction with nothing but a payee, which is enough for logoMerchants to list it.
Transaction payee(const QString& name)
{
    Transaction t;
    t.payee = name;
    return t;
}

TEST(SettingsCategories, HidingIsOneListForBothKindsAndShowingRemovesOnlyTheFirstEntry)
{
    AppData data;
    // After hiding, Gifts is missing from the subcategory categories; after showing it again, it
    // appears twice.
    SettingsEdits::toggleHidden(data.settings, QStringLiteral("Gifts"));
    EXPECT_FALSE(SettingsEdits::subcategoryCategories(data).contains(QStringLiteral("Gifts")));
    SettingsEdits::toggleHidden(data.settings, QStringLiteral("Gifts"));
    EXPECT_EQ(SettingsEdits::subcategoryCategories(data).count(QStringLiteral("Gifts")), 2);

    // A hand-edited file with the name twice: one press shows nothing yet.
    data.settings.hiddenDefaultCategories = {QStringLiteral("Rent"), QStringLiteral("Rent")};
    // Toggling a name that is already listed removes only its first entry, so one Rent remains and
    // the category stays hidden.
    SettingsEdits::toggleHidden(data.settings, QStringLiteral("Rent"));
    EXPECT_EQ(data.settings.hiddenDefaultCategories, QStringList{QStringLiteral("Rent")});
}

TEST(SettingsCategories, CustomNamesAreTrimmedAndUniqueIgnoringCaseAmongWhatTheKindShows)
{
    struct Case
    {
        const char* what;
        QStringList hidden;
        QString typed;
        TxType type;
        QStringList expectedExpense;
        QStringList expectedIncome;
    };
    // Names are trimmed of spaces and tabs but keep their letter case, and a trailing line break
    // is not trimmed. A name is refused when it equals, ignoring case, a name the same kind shows.
    // A hidden default does not count, and neither does a name of the other kind.
    const QList<Case> cases{
        {"visible default in other case", {}, QStringLiteral(" dining"), TxType::Expense, {}, {}},
        {"hidden default is accepted, trimmed, case kept",
         {QStringLiteral("Dining")},
         QStringLiteral(" \tdining\t"),
         TxType::Expense,
         {QStringLiteral("dining")},
         {}},
        {"the other kind's name is accepted",
         {},
         QStringLiteral("Salary"),
         TxType::Expense,
         {QStringLiteral("Salary")},
         {}},
        {"income kind", {}, QStringLiteral("Bonus"), TxType::Income, {}, {QStringLiteral("Bonus")}},
        {"blank", {}, QStringLiteral(" \t "), TxType::Income, {}, {}},
        {"line breaks stay", {}, QStringLiteral("Car\n"), TxType::Expense, {QStringLiteral("Car\n")}, {}},
    };
    for (const Case& c : cases) {
        AppData data;
        data.settings.hiddenDefaultCategories = c.hidden;
        SettingsEdits::addCustomCategory(data, c.typed, c.type);
        EXPECT_EQ(data.settings.customExpenseCategories, c.expectedExpense) << c.what;
        EXPECT_EQ(data.settings.customIncomeCategories, c.expectedIncome) << c.what;
    }

    AppData data;
    // Returns true when the name is added and false when KIDS clashes with Kids.
    ASSERT_TRUE(SettingsEdits::addCustomCategory(data, QStringLiteral("Kids"), TxType::Expense));
    EXPECT_FALSE(SettingsEdits::addCustomCategory(data, QStringLiteral("KIDS"), TxType::Expense));
    EXPECT_EQ(data.settings.customExpenseCategories, QStringList{QStringLiteral("Kids")});
}

TEST(SettingsCategories, RemovingKeepsSubcategoriesAndKeys)
{
    AppData data;
    data.settings.customExpenseCategories = {QStringLiteral("Kids"), QStringLiteral("Car"), QStringLiteral("Kids")};
    data.settings.subcategories[QStringLiteral("Kids")] = {QStringLiteral("School")};
    // Every copy of the name is removed, both Kids entries here, but its subcategories are left in
    // place.
    SettingsEdits::removeCustomCategory(data.settings, QStringLiteral("Kids"), TxType::Expense);
    EXPECT_EQ(data.settings.customExpenseCategories, QStringList{QStringLiteral("Car")});
    EXPECT_EQ(data.settings.subcategories.value(QStringLiteral("Kids")), QStringList{QStringLiteral("School")});

    // Removing the last subcategory keeps the key with an empty list.
    SettingsEdits::removeSubcategory(data.settings, QStringLiteral("Kids"), QStringLiteral("School"));
    ASSERT_TRUE(data.settings.subcategories.contains(QStringLiteral("Kids")));
    EXPECT_TRUE(data.settings.subcategories.value(QStringLiteral("Kids")).isEmpty());
}

TEST(SettingsLogos, MerchantListJoinsPayeesAndLogoKeys)
{
    struct Case
    {
        const char* what;
        QStringList payees;
        QStringList logoKeys;
        QStringList expected;
    };
    // Payees and logo keys merge into one list. A key equal to a payee ignoring case adds no row.
    // A key with no payee is capitalised word by word. A key that differs only by blanks gets its
    // own row.
    const QList<Case> cases{
        {"nothing", {}, {}, {}},
        {"key spelt like a payee gives one row in the payee's spelling",
         {QStringLiteral("Spotify")},
         {QStringLiteral("spotify")},
         {QStringLiteral("Spotify")}},
        {"key without a payee is capitalised word by word",
         {QStringLiteral("Zara")},
         {QStringLiteral("blue bottle")},
         {QStringLiteral("Blue Bottle"), QStringLiteral("Zara")}},
        {"payee with blanks is listed as spelt and its key again",
         {QStringLiteral(" Acme ")},
         {QStringLiteral("acme")},
         {QStringLiteral(" Acme "), QStringLiteral("Acme")}},
        {"equal names keep the known merchant first",
         {QStringLiteral("NETFLIX")},
         {QStringLiteral("netflix ")},
         {QStringLiteral("NETFLIX"), QStringLiteral("Netflix ")}},
    };
    for (const Case& c : cases) {
        AppData data;
        for (const QString& p : c.payees)
            data.transactions.append(payee(p));
        for (const QString& k : c.logoKeys)
            data.settings.merchantLogos.insert(k, k + QStringLiteral(".png"));
        EXPECT_EQ(SettingsEdits::logoMerchants(data), c.expected) << c.what;
    }
}

TEST(SettingsRules, BannerTextFieldLabelsAndDraft)
{
    // The singular "transaction" is used only for a count of exactly one.
    EXPECT_EQ(SettingsEdits::rulesBannerText(0), QStringLiteral("Recategorized 0 transactions by rules"));
    EXPECT_EQ(SettingsEdits::rulesBannerText(1), QStringLiteral("Recategorized 1 transaction by rules"));
    EXPECT_EQ(SettingsEdits::rulesBannerText(12), QStringLiteral("Recategorized 12 transactions by rules"));

    // payee and note have their own labels; any other field value reads Anything.
    EXPECT_EQ(SettingsEdits::ruleFieldLabel(QStringLiteral("payee")), QStringLiteral("Merchant"));
    EXPECT_EQ(SettingsEdits::ruleFieldLabel(QStringLiteral("note")), QStringLiteral("Note"));
    EXPECT_EQ(SettingsEdits::ruleFieldLabel(QStringLiteral("any")), QStringLiteral("Anything"));
    EXPECT_EQ(SettingsEdits::ruleFieldLabel(QStringLiteral("memo")), QStringLiteral("Anything"));

    // Each draft gets a new id, matches any field into Other, starts enabled and has no text to
    // match.
    const CategoryRule a = SettingsEdits::newRuleDraft();
    const CategoryRule b = SettingsEdits::newRuleDraft();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.field, QStringLiteral("any"));
    EXPECT_EQ(a.category, QStringLiteral("Other"));
    EXPECT_TRUE(a.enabled);
    EXPECT_FALSE(SettingsEdits::isAddableRule(a));
    // A rule can be added only when its text holds something besides blanks; a leading space
    // before x is allowed.
    CategoryRule spaced = a;
    spaced.contains = QStringLiteral(" \t");
    EXPECT_FALSE(SettingsEdits::isAddableRule(spaced));
    spaced.contains = QStringLiteral(" x");
    EXPECT_TRUE(SettingsEdits::isAddableRule(spaced));
}

TEST(SettingsRates, RowsLeaveOutTheBaseCurrency)
{
    // The rows are a list of 20 currencies minus the base, so USD leaves 19, from EUR to NZD.
    const QList<CurrencyInfo> usd = SettingsEdits::rateRows(QStringLiteral("USD"));
    ASSERT_EQ(usd.size(), 19);
    EXPECT_EQ(usd.first().code, QStringLiteral("EUR"));
    EXPECT_EQ(usd.last().code, QStringLiteral("NZD"));
    // An unknown code removes nothing. The code match is case-sensitive, so usd removes nothing
    // either.
    EXPECT_EQ(SettingsEdits::rateRows(QStringLiteral("XYZ")).size(), 20);
    EXPECT_EQ(SettingsEdits::rateRows(QStringLiteral("usd")).size(), 20);
    EXPECT_EQ(SettingsEdits::rateExplanation(QStringLiteral("GHS")),
              QStringLiteral("1 unit of each currency, expressed in your base currency (GHS). Used to convert "
                             "transactions for totals and budgets."));
}

TEST(SettingsData, ExportNamesAndTheEmptiedDocument)
{
    // Dates are zero-padded in year-month-day order.
    EXPECT_EQ(SettingsEdits::backupExportName(QDate(2026, 3, 5)), QStringLiteral("Quorb-backup-2026-03-05.xlsx"));
    EXPECT_EQ(SettingsEdits::csvExportName(QDate(2026, 12, 31)), QStringLiteral("transactions-2026-12-31.csv"));

    AppSettings settings;
    settings.userName = QStringLiteral("Ama");
    settings.apiKey = QStringLiteral("k");
    settings.roundUpGoalID = QUuid::createUuid();
    // Everything except the settings goes back to its default. The settings pass through whole,
    // the API key and round-up goal id included.
    const AppData emptied = SettingsEdits::emptiedKeeping(settings);
    AppData expected;
    expected.settings = settings;
    EXPECT_EQ(emptied, expected);
    // The rates table starts empty as well.
    EXPECT_TRUE(emptied.fxRates.isEmpty());
}

TEST(SettingsAI, ModelOptionsSayWhichNeedAKey)
{
    const AIModel& first = AIModel::all().first();
    // With the second argument true, the option is the bare model name; with false it gains (needs
    // key).
    EXPECT_EQ(SettingsEdits::modelOptionText(first, true), first.name);
    EXPECT_EQ(SettingsEdits::modelOptionText(first, false), first.name + QStringLiteral(" (needs key)"));
}

} // namespace

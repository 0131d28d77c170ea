#include "ChildByName.h"
#include "ScopedZone.h"
#include "SettingsFixture.h"

#include "core/model/Catalogues.h"
#include "core/store/LogoService.h"
#include "gui/settings/CategoryColumn.h"
#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/FxRatesSheet.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/DecimalField.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Labels.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

// The button of a category column's row, found by the name the row shows: the eye of a default
// (`property` "defaultName") or the remove button of a custom name ("customName"). A row being
// replaced is hidden at once and goes later, so a row hidden on purpose does not count (a new one
// waits, hidden, for the layout to show it).
QPushButton* categoryRowButton(const CategoryColumn& column, const char* property, const QString& name)
{
    for (QWidget* row : column.findChildren<QWidget*>()) {
        const bool replaced = row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (!replaced && row->property(property).toString() == name)
            return row->findChild<QPushButton*>();
    }
    return nullptr;
}

// The rules sheet's rows as listed, top to bottom.
QList<QWidget*> ruleRows(const RulesManagerSheet& sheet)
{
    return test::children<QWidget>(sheet, QStringLiteral("ruleRow"));
}

// ---------------------------------------------------------------- exchange rates

DecimalField* rateField(const FxRatesSheet& sheet, const QString& code)
{
    return test::child<DecimalField>(sheet, QStringLiteral("rate_") + code);
}

// The currencies the rates sheet lists, top to bottom, as a screen reader names their fields.
QStringList rateCodes(const FxRatesSheet& sheet)
{
    QStringList codes;
    for (DecimalField* field : test::children<DecimalField>(sheet, QString())) {
        const QString name = field->accessibleName();
        if (name.startsWith(QStringLiteral("rate of ")))
            codes << name.mid(8);
    }
    return codes;
}

// Shows `sheet` as the active window, so the keyboard's focus moves as a user's does.
bool showActive(QWidget& sheet)
{
    sheet.show();
    sheet.activateWindow();
    return waitUntil([&] { return sheet.isActiveWindow(); });
}

// Selects all of `field` and types `keys` over it one key at a time (an empty text deletes what
// was there), then Tabs on.
void typeOver(QWidget* field, const QString& keys)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (keys.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, keys);
    QTest::keyClick(field, Qt::Key_Tab);
}

TEST_F(SettingsTest, RatesSheetListsEveryOtherCurrencyWithFourDecimals)
{
    FxRatesSheet sheet(*store);
    ASSERT_EQ(rateCodes(sheet).size(), 19);
    EXPECT_EQ(rateCodes(sheet).first(), QStringLiteral("EUR"));
    EXPECT_EQ(rateCodes(sheet).last(), QStringLiteral("NZD"));
    EXPECT_FALSE(test::hasChild<DecimalField>(sheet, "rate_USD"));
    EXPECT_EQ(rateField(sheet, "EUR")->text(), QStringLiteral("0.0000"));

    // The rows follow the base currency chosen elsewhere.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("XYZ"); });
    EXPECT_EQ(rateCodes(sheet).size(), 20);
    EXPECT_TRUE(test::child<QLabel>(sheet, "fxExplanation")->text().contains(QStringLiteral("(XYZ)")));
}

// A rate field takes only a number within the rates' bounds, typed key by key: letters, a sign and
// digits past the least or the largest rate never enter it, and what it holds is stored only when
// it is a rate (above 0) other than the stored one; anything else shows the stored rate again.
TEST_F(SettingsTest, RatesSheetStoresOnlyTypedRatesWithinTheBounds)
{
    FxRatesSheet sheet(*store);
    ASSERT_TRUE(showActive(sheet));
    DecimalField* eur = rateField(sheet, "EUR");
    const struct
    {
        const char* keys;
        double stored;
        const char* shown;
    } cases[] = {
        {"1.08", 1.08, "1.0800"},
        {"inf", 0.92, "0.9200"},                    // no letter enters the field
        {"nan", 0.92, "0.9200"},                    //
        {"-", 0.92, "0.9200"},                      // a sign alone is no number
        {"", 0.92, "0.9200"},                       // an emptied field puts the rate back
        {"0", 0.92, "0.9200"},                      // 0 is no rate
        {"0.0000000001", 0.92, "0.9200"},           // the tenth decimal never enters: 0
        {"0.000000001", 1e-9, "0.0000"},            // the least rate
        {"10000000000", 1e9, "1,000,000,000.0000"}, // the eleventh digit never enters: the largest rate
        {"0.92", 0.92, "0.9200"},                   //
    };
    for (const auto& c : cases) {
        store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("EUR")] = 0.92; });
        typeOver(eur, QString::fromLatin1(c.keys));
        EXPECT_EQ(store->data().fxRates.value(QStringLiteral("EUR")), c.stored) << c.keys;
        EXPECT_EQ(eur->text(), QString::fromLatin1(c.shown)) << c.keys;
    }

    // Pasted text that is not a finite number never enters either.
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates[QStringLiteral("EUR")] = 0.92; });
    for (const char* pasted : {"1e400", "inf", "nan", "1e999", "-1e400"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        ASSERT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(pasted));
        eur->setFocus(Qt::TabFocusReason);
        QTest::keyClick(eur, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(eur, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(eur->text(), QStringLiteral("0.9200")) << pasted;
        QTest::keyClick(eur, Qt::Key_Tab);
        EXPECT_EQ(store->data().fxRates.value(QStringLiteral("EUR")), 0.92) << pasted;
    }

    // The arrow keys step nothing, and Tab through every field writes nothing: an absent rate
    // stays absent, not 0.
    const quint64 revision = store->revision();
    eur->setFocus(Qt::TabFocusReason);
    QTest::keyClick(eur, Qt::Key_Up);
    QTest::keyClick(eur, Qt::Key_PageUp);
    EXPECT_EQ(eur->text(), QStringLiteral("0.9200"));
    for (qsizetype i = 0; i < rateCodes(sheet).size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(store->revision(), revision);
    EXPECT_FALSE(store->data().fxRates.contains(QStringLiteral("GBP")));
}

// A zero or negative rate would zero or turn around every amount in its currency: typed or pasted,
// and left by Tab or Return, it is not kept, and a line under its field says why; a rate then
// kept clears the line. The same holds for a currency that has no rate yet.
TEST_F(SettingsTest, RatesSheetRefusesZeroAndNegativeRatesAndSaysWhy)
{
    FxRatesSheet sheet(*store);
    ASSERT_TRUE(showActive(sheet));
    enum class Leave
    {
        Tab,
        Return,
        PasteThenTab,
    };
    const struct
    {
        const char* code;
        const char* value;
        Leave leave;
    } cases[] = {
        {"EUR", "0", Leave::Tab},        {"EUR", "-2.5", Leave::Tab},        {"EUR", "0", Leave::Return},
        {"EUR", "-0.92", Leave::Return}, {"EUR", "-2", Leave::PasteThenTab}, {"EUR", "0.0000", Leave::PasteThenTab},
        {"GBP", "0", Leave::Tab},        {"GBP", "-1.27", Leave::Return},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const QString value = QString::fromLatin1(c.value);
        store->edit(DocumentChange::FxRates, [](AppData& d) {
            d.fxRates[QStringLiteral("EUR")] = 0.92;
            d.fxRates.remove(QStringLiteral("GBP"));
        });
        const QString shown = code == QStringLiteral("EUR") ? QStringLiteral("0.9200") : QStringLiteral("0.0000");
        DecimalField* field = rateField(sheet, code);
        auto* refusal = test::child<QLabel>(sheet, QStringLiteral("rateRefused_") + code);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (c.leave == Leave::PasteThenTab) {
            QApplication::clipboard()->setText(value);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(field, value);
        }
        EXPECT_EQ(field->text(), value) << c.value; // it entered the field
        QTest::keyClick(field, c.leave == Leave::Return ? Qt::Key_Return : Qt::Key_Tab);
        EXPECT_EQ(store->data().fxRates.value(QStringLiteral("EUR")), 0.92) << c.code << ' ' << c.value;
        EXPECT_FALSE(store->data().fxRates.contains(QStringLiteral("GBP"))) << c.code << ' ' << c.value;
        EXPECT_EQ(field->text(), shown) << c.code << ' ' << c.value;
        EXPECT_TRUE(refusal->isVisibleTo(&sheet)) << c.code << ' ' << c.value;
        EXPECT_EQ(refusal->text(), code + QStringLiteral(" not kept: a rate must be more than 0."));
        // The line sits under its field.
        EXPECT_GE(refusal->mapTo(&sheet, QPoint(0, 0)).y(), field->mapTo(&sheet, QPoint(0, field->height())).y());

        // A rate that is kept takes the line away.
        typeOver(field, QStringLiteral("1.5"));
        EXPECT_EQ(store->data().fxRates.value(code), 1.5) << c.code << ' ' << c.value;
        EXPECT_FALSE(refusal->isVisibleTo(&sheet)) << c.code << ' ' << c.value;
    }
}

// The user's own notation: a German user types a decimal comma and reads one.
TEST_F(SettingsTest, RatesSheetReadsAndShowsTheUsersNotation)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    FxRatesSheet sheet(*store);
    ASSERT_TRUE(showActive(sheet));
    typeOver(rateField(sheet, "EUR"), QStringLiteral("0,92"));
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("EUR")), 0.92);
    EXPECT_EQ(rateField(sheet, "EUR")->text(), QStringLiteral("0,9200"));
}

TEST_F(SettingsTest, ReturnInARateFieldCommitsWithoutClosing)
{
    FxRatesSheet sheet(*store);
    ASSERT_TRUE(showActive(sheet));
    DecimalField* gbp = rateField(sheet, "GBP");
    gbp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(gbp, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gbp, QStringLiteral("1.27"));
    QTest::keyClick(gbp, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("GBP")), 1.27);
    EXPECT_EQ(gbp->text(), QStringLiteral("1.2700"));
}

// A sheet that goes while a rate field has the keyboard (its page closed, the program quits) takes
// nothing from that field: the field's leaving comes after the sheet's own parts are gone.
TEST_F(SettingsTest, RatesSheetGoingWhileAFieldHasTheKeyboardWritesNothing)
{
    const quint64 revision = store->revision();
    {
        FxRatesSheet sheet(*store);
        ASSERT_TRUE(showActive(sheet));
        DecimalField* gbp = rateField(sheet, "GBP");
        gbp->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gbp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(gbp, QStringLiteral("1.27"));
        ASSERT_EQ(QApplication::focusWidget(), gbp);
    }
    EXPECT_EQ(store->revision(), revision);
    EXPECT_FALSE(store->data().fxRates.contains(QStringLiteral("GBP")));
}

// ---------------------------------------------------------------- categories

TEST_F(SettingsTest, CategoryManagerHidesShowsAndAddsIgnoringCase)
{
    CategoryManagerSheet sheet(*store);
    sheet.show();
    CategoryColumn* expense = test::child<CategoryColumn>(sheet, "expenseCategoryColumn");
    CategoryColumn* income = test::child<CategoryColumn>(sheet, "incomeCategoryColumn");

    categoryRowButton(*expense, "defaultName", QStringLiteral("Gifts"))->click();
    settle();
    EXPECT_EQ(store->data().settings.hiddenDefaultCategories, QStringList{QStringLiteral("Gifts")});
    // Hidden for both kinds: the income column shows it hidden too, and shows it again.
    ASSERT_NE(categoryRowButton(*income, "defaultName", QStringLiteral("Gifts")), nullptr);
    EXPECT_EQ(categoryRowButton(*income, "defaultName", QStringLiteral("Gifts"))->accessibleName(),
              QStringLiteral("Show Gifts"));
    categoryRowButton(*income, "defaultName", QStringLiteral("Gifts"))->click();
    settle();
    EXPECT_TRUE(store->data().settings.hiddenDefaultCategories.isEmpty());

    // " dining" while Dining shows: nothing added, the field empties; Return never closes.
    typeInto(expense->addField(), QStringLiteral(" dining"));
    pressKey(expense->addField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(store->data().settings.customExpenseCategories.isEmpty());
    EXPECT_TRUE(expense->addField()->text().isEmpty());

    categoryRowButton(*expense, "defaultName", QStringLiteral("Dining"))->click();
    settle();
    typeInto(expense->addField(), QStringLiteral(" dining"));
    pressKey(expense->addField(), Qt::Key_Return);
    EXPECT_EQ(store->data().settings.customExpenseCategories, QStringList{QStringLiteral("dining")});
    settle();
    ASSERT_NE(categoryRowButton(*expense, "customName", QStringLiteral("dining")), nullptr);

    // Blank: the button stays off and Return does nothing.
    typeInto(income->addField(), QStringLiteral("  "));
    EXPECT_FALSE(test::child<QPushButton>(income, "incomeCategoryAdd")->isEnabled());
    pressKey(income->addField(), Qt::Key_Return);
    EXPECT_EQ(income->addField()->text(), QStringLiteral("  "));
    EXPECT_TRUE(sheet.isVisible());

    categoryRowButton(*expense, "customName", QStringLiteral("dining"))->click();
    settle();
    EXPECT_TRUE(store->data().settings.customExpenseCategories.isEmpty());
}

// A press rebuilds the column, but the row of the pressed button goes only once its handler has
// returned.
TEST_F(SettingsTest, CategoryButtonsOutliveTheirOwnPress)
{
    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.customExpenseCategories = {QStringLiteral("Kids")}; });
    CategoryManagerSheet sheet(*store);
    sheet.show();
    CategoryColumn* expense = test::child<CategoryColumn>(sheet, "expenseCategoryColumn");
    const std::function<QPushButton*()> buttons[] = {
        [&] { return categoryRowButton(*expense, "defaultName", QStringLiteral("Gifts")); },
        [&] { return categoryRowButton(*expense, "customName", QStringLiteral("Kids")); }};
    for (const auto& button : buttons) {
        const QPointer<QPushButton> pressed = button();
        ASSERT_FALSE(pressed.isNull());
        pressed->click();
        EXPECT_FALSE(pressed.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pressed.isNull());
    }
    EXPECT_TRUE(store->data().settings.customExpenseCategories.isEmpty());
}

// A custom category as long as a user types one ends in "…" in its column, so its remove button and
// the hide buttons of the defaults stay inside the column, and the column never scrolls sideways.
TEST_F(SettingsTest, LongCategoryNamesEndInAnEllipsisInsideTheirColumn)
{
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.customExpenseCategories = {
            QStringLiteral("Household Staff Wages, School Fees and Upcountry Family Support Paymen")};
        d.settings.customIncomeCategories = {
            QStringLiteral("Consulting Fees from the East African Community Secretariat in Arusha")};
    });
    CategoryManagerSheet sheet(*store);
    sheet.show();
    settle();
    for (const char* name : {"expenseCategoryColumn", "incomeCategoryColumn"}) {
        auto* column = test::child<CategoryColumn>(sheet, name);
        auto* list = column->findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        EXPECT_LE(list->widget()->width(), list->viewport()->width()) << name;
        for (const QPushButton* button : list->widget()->findChildren<QPushButton*>()) {
            EXPECT_LE(button->mapTo(list->viewport(), QPoint(button->width(), 0)).x(), list->viewport()->width())
                << name << " " << qPrintable(button->accessibleName());
        }
        for (const QLabel* label : list->widget()->findChildren<QLabel*>()) {
            const bool longName =
                label->text().contains(QStringLiteral("Household")) || label->text().contains(QStringLiteral("Arusha"));
            EXPECT_TRUE(!longName || Labels::elides(label)) << name << " " << qPrintable(label->text());
        }
    }
}

TEST_F(SettingsTest, SubcategoriesAddOnceIgnoringCaseAndChipsRemoveThem)
{
    CategoryManagerSheet sheet(*store);
    sheet.show();
    EXPECT_EQ(test::child<QComboBox>(sheet, "subcategoryCategoryPicker")->currentText(),
              Categories::labelled(QStringLiteral("Groceries")));
    EXPECT_EQ(test::child<QLabel>(sheet, "noSubcategories")->text(),
              QStringLiteral("No subcategories for Groceries yet."));
    // Gifts and Other appear once from each list.
    EXPECT_EQ(test::child<QComboBox>(sheet, "subcategoryCategoryPicker")->count(), 21);

    typeInto(test::child<QLineEdit>(sheet, "subcategoryField"), QStringLiteral("Produce"));
    pressKey(test::child<QLineEdit>(sheet, "subcategoryField"), Qt::Key_Return);
    typeInto(test::child<QLineEdit>(sheet, "subcategoryField"), QStringLiteral("PRODUCE"));
    test::child<QPushButton>(sheet, "subcategoryAdd")->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(test::child<QLineEdit>(sheet, "subcategoryField")->text().isEmpty());
    EXPECT_EQ(store->data().settings.subcategories.value(QStringLiteral("Groceries")),
              QStringList{QStringLiteral("Produce")});
    settle();
    const QList<Chip*> chips = test::children<Chip>(sheet, QStringLiteral("subcategoryChip"));
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips.first()->text(), QStringLiteral("Produce"));
    EXPECT_FALSE(test::child<QLabel>(sheet, "noSubcategories")->isVisibleTo(&sheet));

    QTest::mouseClick(test::child<QToolButton>(chips.first(), "chipRemove"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(store->data().settings.subcategories.contains(QStringLiteral("Groceries")));
    EXPECT_TRUE(store->data().settings.subcategories.value(QStringLiteral("Groceries")).isEmpty());
    EXPECT_TRUE(test::child<QLabel>(sheet, "noSubcategories")->isVisibleTo(&sheet));
}

// ---------------------------------------------------------------- rules

TEST_F(SettingsTest, RulesAddToggleDeleteAndApplyWithTheBannerText)
{
    store->setData([] {
        AppData d;
        d.transactions = {expense(QStringLiteral("Spotify AB"), 10), expense(QStringLiteral("Cafe"), 4)};
        return d;
    }());
    RulesManagerSheet sheet(*store);
    sheet.show();
    EXPECT_TRUE(test::child<EmptyHint>(sheet, "rulesEmpty")->isVisibleTo(&sheet));
    EXPECT_EQ(test::child<EmptyHint>(sheet, "rulesEmpty")->text(), RulesManagerSheet::emptyText());
    EXPECT_FALSE(test::child<QPushButton>(sheet, "applyRulesButton")->isVisibleTo(&sheet));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "ruleAddButton")->isEnabled());

    typeInto(test::child<QLineEdit>(sheet, "ruleContainsField"), QStringLiteral("  "));
    pressKey(test::child<QLineEdit>(sheet, "ruleContainsField"), Qt::Key_Return);
    EXPECT_TRUE(store->data().rules.isEmpty());

    test::child<QComboBox>(sheet, "ruleFieldPicker")->setCurrentIndex(0);
    emit test::child<QComboBox>(sheet, "ruleFieldPicker")->activated(0); // merchant
    const int subscriptions =
        test::child<QComboBox>(sheet, "ruleCategoryPicker")->findText(QStringLiteral("Subscriptions"));
    test::child<QComboBox>(sheet, "ruleCategoryPicker")->setCurrentIndex(subscriptions);
    emit test::child<QComboBox>(sheet, "ruleCategoryPicker")->activated(subscriptions);
    test::child<QLineEdit>(sheet, "ruleContainsField")->clear();
    typeInto(test::child<QLineEdit>(sheet, "ruleContainsField"), QStringLiteral("spotify "));
    pressKey(test::child<QLineEdit>(sheet, "ruleContainsField"), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_EQ(store->data().rules.size(), 1);
    const CategoryRule added = store->data().rules.first();
    EXPECT_EQ(added.contains, QStringLiteral("spotify ")); // as typed
    EXPECT_EQ(added.field, QStringLiteral("payee"));
    EXPECT_EQ(added.category, QStringLiteral("Subscriptions"));
    EXPECT_TRUE(added.subcategory.isEmpty());
    // A fresh draft.
    EXPECT_EQ(test::child<QComboBox>(sheet, "ruleFieldPicker")->currentText(), QStringLiteral("anything"));
    EXPECT_EQ(test::child<QComboBox>(sheet, "ruleCategoryPicker")->currentText(), QStringLiteral("Other"));
    EXPECT_TRUE(test::child<QLineEdit>(sheet, "ruleContainsField")->text().isEmpty());
    settle();
    ASSERT_EQ(ruleRows(sheet).size(), 1);
    EXPECT_TRUE(test::child<QPushButton>(sheet, "applyRulesButton")->isVisibleTo(&sheet));

    // "spotify " with its space matches "Spotify AB". The rules run on a worker; the banner comes
    // with their outcome.
    const auto banner = [this] { return store->notices().undoBanner().value_or(QString()); };
    test::child<QPushButton>(sheet, "applyRulesButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !banner().isEmpty(); }));
    EXPECT_EQ(banner(), QStringLiteral("Recategorized 1 transaction by rules"));
    EXPECT_EQ(store->data().transactions.first().category, QStringLiteral("Subscriptions"));
    settle();
    test::child<QPushButton>(sheet, "applyRulesButton")->click();
    ASSERT_TRUE(waitUntil([&] { return banner() != QStringLiteral("Recategorized 1 transaction by rules"); }));
    EXPECT_EQ(banner(), QStringLiteral("Recategorized 0 transactions by rules"));

    test::child<QCheckBox>(ruleRows(sheet).first(), "ruleEnabled")->click();
    settle();
    EXPECT_FALSE(store->data().rules.first().enabled);
    ASSERT_EQ(ruleRows(sheet).size(), 1);
    EXPECT_NE(ruleRows(sheet).first()->graphicsEffect(), nullptr); // drawn at half opacity

    test::child<QPushButton>(ruleRows(sheet).first(), "ruleDelete")->click();
    settle();
    EXPECT_TRUE(store->data().rules.isEmpty());
    EXPECT_TRUE(test::child<EmptyHint>(sheet, "rulesEmpty")->isVisibleTo(&sheet));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "applyRulesButton")->isVisibleTo(&sheet));

    // The draft made after the first add is a new rule, not the first one again.
    typeInto(test::child<QLineEdit>(sheet, "ruleContainsField"), QStringLiteral("netflix"));
    pressKey(test::child<QLineEdit>(sheet, "ruleContainsField"), Qt::Key_Return);
    ASSERT_EQ(store->data().rules.size(), 1);
    EXPECT_NE(store->data().rules.first().id, added.id);
}

// A rule sets its subcategory on every transaction it matches, so its row says what it sets.
TEST_F(SettingsTest, ARuleRowShowsTheSubcategoryTheRuleSets)
{
    store->setData([] {
        AppData d;
        for (const char* sub : {"Taxi", ""}) {
            CategoryRule rule;
            rule.id = QUuid::createUuid();
            rule.contains = QStringLiteral("uber");
            rule.field = QStringLiteral("payee");
            rule.category = QStringLiteral("Transport");
            rule.subcategory = QString::fromLatin1(sub);
            rule.enabled = true;
            d.rules.append(rule);
        }
        return d;
    }());
    RulesManagerSheet sheet(*store);
    sheet.show();
    settle();
    const QList<QWidget*> rows = ruleRows(sheet);
    ASSERT_EQ(rows.size(), 2);
    const QString transport = Categories::labelled(QStringLiteral("Transport"));
    const struct
    {
        QString shown;
        QString summary;
    } expected[] = {
        {transport + QStringLiteral(" \u203A Taxi"),
         QStringLiteral("Merchant contains \u201Cuber\u201D \u2192 Transport \u203A Taxi")},
        {transport, QStringLiteral("Merchant contains \u201Cuber\u201D \u2192 Transport")},
    };
    for (int i = 0; i < 2; ++i) {
        auto* target = test::child<QLabel>(rows.at(i), "ruleTarget");
        EXPECT_EQ(target->text(), expected[i].shown);
        EXPECT_EQ(rows.at(i)->accessibleName(), expected[i].summary);
    }
}

TEST_F(SettingsTest, TheRulesBannerNeverUndoesAnEarlierDeletion)
{
    store->setData([] {
        AppData d;
        d.transactions = {expense(QStringLiteral("Old"), 1), expense(QStringLiteral("Keep"), 2)};
        d.rules.append(CategoryRule{});
        return d;
    }());
    store->notices().deleteWithUndo({store->data().transactions.first().id});
    RulesManagerSheet sheet(*store);
    test::child<QPushButton>(sheet, "applyRulesButton")->click();
    ASSERT_TRUE(waitUntil([this] { return !store->notices().canUndoDelete(); }));
    store->notices().undoDelete();
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.first().payee, QStringLiteral("Keep"));
}

TEST_F(SettingsTest, AHiddenOtherLeavesTheCategoryPickerEmptyButTheDraftKeepsIt)
{
    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.hiddenDefaultCategories = {QStringLiteral("Other")}; });
    RulesManagerSheet sheet(*store);
    EXPECT_EQ(test::child<QComboBox>(sheet, "ruleCategoryPicker")->currentIndex(), -1);
    typeInto(test::child<QLineEdit>(sheet, "ruleContainsField"), QStringLiteral("x"));
    test::child<QPushButton>(sheet, "ruleAddButton")->click();
    ASSERT_EQ(store->data().rules.size(), 1);
    EXPECT_EQ(store->data().rules.first().category, QStringLiteral("Other"));
}

// ---------------------------------------------------------------- merchant logos

// The logo sheet's rows as listed, top to bottom; a row on its way out is hidden at once.
QList<QWidget*> merchantRows(const MerchantLogosSheet& sheet)
{
    return test::children<QWidget>(sheet, QStringLiteral("merchantRow"));
}

// The merchants the logo sheet lists, as their rows name them.
QStringList listedMerchants(const MerchantLogosSheet& sheet)
{
    QStringList names;
    for (QWidget* row : merchantRows(sheet))
        names << test::child<QLabel>(row, "merchantName")->text();
    return names;
}

// The row that names `merchant`.
QWidget* merchantRow(const MerchantLogosSheet& sheet, const QString& merchant)
{
    for (QWidget* row : merchantRows(sheet)) {
        if (test::child<QLabel>(row, "merchantName")->text() == merchant)
            return row;
    }
    ADD_FAILURE() << "no row for " << merchant.toStdString();
    return nullptr;
}

TEST_F(SettingsTest, MerchantLogosListsPayeesAndLogosAsPlainText)
{
    MerchantLogosSheet empty(*store);
    EXPECT_TRUE(test::child<EmptyHint>(empty, "merchantLogosEmpty")->isVisibleTo(&empty));
    EXPECT_EQ(test::child<EmptyHint>(empty, "merchantLogosEmpty")->text(), MerchantLogosSheet::emptyText());

    store->setData([] {
        AppData d;
        d.transactions = {expense(QStringLiteral("<b>Zed</b>"), 1), expense(QStringLiteral("Acme"), 2)};
        return d;
    }());
    ASSERT_TRUE(QDir().mkpath(store->locations().logosDir()));
    QFile logo(QDir(store->locations().logosDir()).filePath(QStringLiteral("blue.png")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("png");
    logo.close();
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.merchantLogos[QStringLiteral("blue bottle")] = QStringLiteral("blue.png");
    });

    MerchantLogosSheet sheet(*store);
    EXPECT_EQ(listedMerchants(sheet),
              (QStringList{QStringLiteral("<b>Zed</b>"), QStringLiteral("Acme"), QStringLiteral("Blue Bottle")}));
    auto* name = test::child<QLabel>(merchantRow(sheet, QStringLiteral("<b>Zed</b>")), "merchantName");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_NE(test::child<QPushButton>(merchantRow(sheet, QStringLiteral("Acme")), "merchantAddLogo"), nullptr);
    QWidget* blue = merchantRow(sheet, QStringLiteral("Blue Bottle"));
    EXPECT_NE(test::child<QPushButton>(blue, "merchantChangeLogo"), nullptr);

    // Removing the logo of a merchant without transactions removes its row.
    test::child<QPushButton>(blue, "merchantRemoveLogo")->click();
    settle();
    EXPECT_EQ(listedMerchants(sheet), (QStringList{QStringLiteral("<b>Zed</b>"), QStringLiteral("Acme")}));
    EXPECT_FALSE(QFile::exists(QDir(store->locations().logosDir()).filePath(QStringLiteral("blue.png"))));
}

TEST_F(SettingsTest, ReturnInTheMerchantFieldOpensTheLogoSheetAndKeepsThisOneOpen)
{
    MerchantLogosSheet sheet(*store);
    sheet.show();
    typeInto(test::child<QLineEdit>(sheet, "merchantNameField"), QStringLiteral("  "));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "merchantAddButton")->isEnabled());
    pressKey(test::child<QLineEdit>(sheet, "merchantNameField"), Qt::Key_Return);
    EXPECT_EQ(test::shownOrNull<LogoAssignSheet>(sheet, "logoAssignSheet"), nullptr);

    test::child<QLineEdit>(sheet, "merchantNameField")->clear();
    typeInto(test::child<QLineEdit>(sheet, "merchantNameField"), QStringLiteral(" \tSpotify "));
    pressKey(test::child<QLineEdit>(sheet, "merchantNameField"), Qt::Key_Return);
    settle();
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_NE(test::shownOrNull<LogoAssignSheet>(sheet, "logoAssignSheet"), nullptr);
    EXPECT_EQ(test::shownChild<LogoAssignSheet>(sheet, "logoAssignSheet")->heading(),
              QStringLiteral("Logo for Spotify"));
    EXPECT_TRUE(test::child<QLineEdit>(sheet, "merchantNameField")->text().isEmpty());
    EXPECT_EQ(LogoService::key(LogoTarget::merchant(QStringLiteral("Spotify"))), QStringLiteral("spotify"));
    test::shownChild<LogoAssignSheet>(sheet, "logoAssignSheet")->reject();
    settle();
    EXPECT_TRUE(listedMerchants(sheet).isEmpty()); // a cancelled logo sheet leaves no trace
}

} // namespace

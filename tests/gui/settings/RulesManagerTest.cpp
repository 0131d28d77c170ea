#include "ChildByName.h"
#include "OpenSheet.h"
#include "SettingsFixture.h"

#include "gui/settings/RulesManagerSheet.h"
#include "gui/settings/SettingsPage.h"
#include "gui/widgets/Labels.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// The sheet as a user opens it: Settings on screen, then a click on "Auto-categorization rules".
RulesManagerSheet* openFromSettings(SettingsPage& page)
{
    page.resize(1100, 800);
    page.show();
    settle();
    QTest::mouseClick(test::child<QPushButton>(page, "rulesButton"), Qt::LeftButton);
    RulesManagerSheet* sheet = nullptr;
    waitUntil([&] { return (sheet = openSheet<RulesManagerSheet>(page)) != nullptr; });
    settle();
    return sheet;
}

CategoryRule rule(const QString& contains, const QString& category, const QString& subcategory = QString(),
                  const QString& field = QStringLiteral("any"))
{
    CategoryRule r;
    r.id = QUuid::createUuid();
    r.contains = contains;
    r.field = field;
    r.category = category;
    r.subcategory = subcategory;
    r.enabled = true;
    return r;
}

} // namespace

// With a long rule among short ones every row still fits the sheet: its text and category end in
// "…" and its trash button is in view, where a wheel or a click reaches it.
TEST_F(SettingsTest, EveryTrashButtonStaysInViewWithALongRule)
{
    const QString longText = QStringLiteral("Weekly farmers market stall by the old railway station, north side ok!");
    const QString longCategory =
        QStringLiteral("Household repairs, garden tools and everything for a big summer house!");
    ASSERT_EQ(longText.size(), 70);
    ASSERT_EQ(longCategory.size(), 70);
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [&](AppData& d) {
        d.settings.customExpenseCategories.append(longCategory);
        d.rules = {rule(QStringLiteral("uber"), QStringLiteral("Transport")), rule(longText, longCategory),
                   rule(QStringLiteral("spotify"), QStringLiteral("Subscriptions")),
                   rule(QStringLiteral("cafe"), QStringLiteral("Dining"))};
    });
    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    auto* list = test::child<QScrollArea>(*sheet, "rulesList");
    QWidget* viewport = list->viewport();

    const QList<QWidget*> rows = test::children<QWidget>(*sheet, QStringLiteral("ruleRow"));
    ASSERT_EQ(rows.size(), 4);
    for (QWidget* row : rows) {
        auto* trash = test::child<QPushButton>(row, "ruleDelete");
        ASSERT_TRUE(trash->isVisibleTo(sheet));
        const QRect inList(trash->mapTo(viewport, QPoint(0, 0)), trash->size());
        EXPECT_TRUE(viewport->rect().contains(inList)) << row->accessibleName().toStdString();
        const QRect inSheet(trash->mapTo(sheet, QPoint(0, 0)), trash->size());
        EXPECT_TRUE(sheet->rect().contains(inSheet)) << row->accessibleName().toStdString();
    }
    // The long rule gives way with "…"; a screen reader still hears it whole.
    QWidget* longRow = rows.at(1);
    EXPECT_TRUE(Labels::shownText(test::child<QLabel>(longRow, "ruleText")).contains(QChar(0x2026)));
    EXPECT_TRUE(Labels::shownText(test::child<QLabel>(longRow, "ruleTarget")).endsWith(QChar(0x2026)));
    EXPECT_TRUE(longRow->accessibleName().contains(longText));
    EXPECT_TRUE(longRow->accessibleName().endsWith(longCategory));
    // Short rules show whole.
    EXPECT_EQ(Labels::shownText(test::child<QLabel>(rows.at(0), "ruleText")), QStringLiteral("\u201Cuber\u201D"));
}

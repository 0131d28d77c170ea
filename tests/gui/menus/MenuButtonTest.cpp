// The buttons that open a menu ("Import / Export", a wish card's "…") and the items of such a menu,
// as a screen reader presses them: the reader's call returns at once and the menu opens afterwards;
// a press while it is open opens no second one; an item pressed closes its menu as a click does and
// runs once the call has returned. A click, Space and Return open the menu.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "MenuDriving.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/MenuButton.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// Answers every panel with "cancelled" and counts the panels asked for.
class CountingPanels : public FileDialogs
{
public:
    int asked = 0;
    std::optional<QString> saveFile(const QString&, const QString&) override
    {
        ++asked;
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString&) override
    {
        ++asked;
        return std::nullopt;
    }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

// A page with a menu button, and an item of its menu whose effect shows after it ran.
struct MenuPlace
{
    std::unique_ptr<QWidget> page;
    MenuButton* button = nullptr;
};

struct ButtonCase
{
    const char* name;
    const char* menu;
    std::function<MenuPlace(AppStore&)> build;
    const char* item;
    // Whether the item has done its work (opened its panel or its editor).
    std::function<bool(const MenuPlace&, const CountingPanels&)> itemRan;
};

const ButtonCase kButtons[] = {
    {"ImportExport", "importExportMenu",
     [](AppStore& store) {
         MenuPlace place;
         place.page = std::make_unique<TransactionsPage>(store);
         place.button = child<MenuButton>(place.page.get(), "importExportButton");
         return place;
     },
     "Export CSV\u2026", [](const MenuPlace&, const CountingPanels& panels) { return panels.asked == 1; }},
    {"WishMore", "wishActions",
     [](AppStore& store) {
         store.edit(DocumentChange::Wishlist,
                    [](AppData& d) { d.wishlist = {test::wishFor(QStringLiteral("Bike"), 300)}; });
         MenuPlace place;
         auto* page = new WishlistPage(store);
         place.page.reset(page);
         place.button = child<MenuButton>(page->card(0), "wishMenu");
         return place;
     },
     "Edit",
     [](const MenuPlace& place, const CountingPanels&) {
         return shownOrNull<WishEditorSheet>(place.page.get(), "wishEditor") != nullptr;
     }},
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

QList<QMenu*> shownMenus()
{
    QList<QMenu*> menus;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            menus.append(menu);
    }
    return menus;
}

QAccessibleActionInterface* actionsOf(QAccessibleInterface* face)
{
    return face ? face->actionInterface() : nullptr;
}

// The reading of `menu`'s item named `name`, as a screen reader reaches it from the menu.
QAccessibleInterface* itemNamed(QMenu* menu, const QString& name)
{
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; reading && i < reading->childCount(); ++i) {
        if (QAccessibleInterface* item = reading->child(i); item && item->text(QAccessible::Name) == name)
            return item;
    }
    return nullptr;
}

class MenuButtonTest : public ::testing::TestWithParam<ButtonCase>
{
protected:
    void SetUp() override
    {
        FilePanels::setDialogsForTesting(&panels);
        place = GetParam().build(*store);
        place.page->setGeometry(0, 0, 1000, 640);
        ASSERT_TRUE(showActive(place.page.get()));
    }
    void TearDown() override
    {
        for (QMenu* menu : shownMenus())
            menu->hide();
        place.page.reset();
        FilePanels::setDialogsForTesting(nullptr);
    }

    // Runs `press` and, once a menu is open, `act` on it. Says whether the menu opened while the
    // press had yet to return (a menu run inside the press keeps a screen reader's call waiting).
    bool openedInsideThePress(const std::function<void()>& press, const std::function<void(QMenu*)>& act)
    {
        bool returned = false;
        bool inside = false;
        const bool opened = withOpenMenu(
            [&] {
                press();
                returned = true;
            },
            [&](QMenu* menu) {
                inside = !returned;
                act(menu);
            });
        EXPECT_TRUE(opened) << "the menu never opened";
        return inside;
    }

    ScopedClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    TempStore store;
    CountingPanels panels;
    MenuPlace place;
};

} // namespace

TEST_P(MenuButtonTest, AReadersPressReturnsAtOnceAndTheMenuOpensAfterwardsOnlyOnce)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(place.button);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(face->state().hasPopup);
    ASSERT_NE(actionsOf(face), nullptr);
    const QStringList offered = actionsOf(face)->actionNames();
    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}) {
        SCOPED_TRACE(action.toStdString());
        ASSERT_TRUE(offered.contains(action)) << offered.join(QLatin1Char(' ')).toStdString();
        QString opened;
        bool expanded = false;
        int menusWhileOpen = 0;
        const bool inside = openedInsideThePress(
            [&] {
                // A reader retrying before the menu is up.
                actionsOf(face)->doAction(action);
                actionsOf(face)->doAction(action);
            },
            [&](QMenu* menu) {
                opened = menu->objectName();
                expanded = face->state().expanded;
                // And once more while it is open.
                actionsOf(face)->doAction(action);
                backInTheLoop();
                menusWhileOpen = int(shownMenus().size());
                menu->hide();
            });
        EXPECT_FALSE(inside) << "the menu ran inside the reader's call";
        EXPECT_EQ(opened, QString::fromLatin1(GetParam().menu));
        EXPECT_TRUE(expanded);
        EXPECT_EQ(menusWhileOpen, 1);
        backInTheLoop();
        EXPECT_TRUE(shownMenus().isEmpty()) << "a second menu came up after the first closed";
        EXPECT_FALSE(face->state().expanded);
    }
}

TEST_P(MenuButtonTest, AClickSpaceAndReturnOpenTheMenu)
{
    const struct
    {
        const char* name;
        std::function<void()> press;
    } ways[] = {
        {"click", [&] { QTest::mouseClick(place.button, Qt::LeftButton); }},
        {"Space",
         [&] {
             place.button->setFocus(Qt::TabFocusReason);
             keyClick(place.button, Qt::Key_Space);
         }},
        {"Return",
         [&] {
             place.button->setFocus(Qt::TabFocusReason);
             keyClick(place.button, Qt::Key_Return);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QString opened;
        withOpenMenu(way.press, [&](QMenu* menu) {
            opened = menu->objectName();
            menu->hide();
        });
        EXPECT_EQ(opened, QString::fromLatin1(GetParam().menu));
        backInTheLoop();
        EXPECT_TRUE(shownMenus().isEmpty());
    }
}

TEST_P(MenuButtonTest, AnItemPressedByAReaderClosesItsMenuAndRunsOnceTheCallReturned)
{
    bool menuOpenAfterThePress = true;
    bool ranInsideThePress = true;
    withOpenMenu([&] { QTest::mouseClick(place.button, Qt::LeftButton); },
                 [&](QMenu* menu) {
                     QAccessibleInterface* item = itemNamed(menu, QString::fromUtf8(GetParam().item));
                     ASSERT_NE(item, nullptr);
                     ASSERT_NE(actionsOf(item), nullptr);
                     EXPECT_EQ(actionsOf(item)->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
                     actionsOf(item)->doAction(QAccessibleActionInterface::pressAction());
                     menuOpenAfterThePress = menu->isVisible();
                     ranInsideThePress = GetParam().itemRan(place, panels);
                     // Closed by the test should the press have left it open.
                     menu->hide();
                 });
    EXPECT_FALSE(menuOpenAfterThePress) << "the item left its menu open";
    EXPECT_FALSE(ranInsideThePress) << "the item ran inside the reader's call";
    EXPECT_TRUE(waitUntil([&] { return GetParam().itemRan(place, panels); }));
    backInTheLoop();
    EXPECT_TRUE(shownMenus().isEmpty());
    EXPECT_LE(panels.asked, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryMenuButton, MenuButtonTest, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// A contact row's menu stays open while a sync or an import may land and move the rows under it:
// what it does falls on the contact it was opened on.
#include "EventLoop.h"
#include "MenuDriving.h"
#include "TempStore.h"

#include "core/store/AppStore.h"
#include "gui/contacts/ContactsModel.h"
#include "gui/contacts/ContactsPage.h"

#include <QListView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

Contact named(const QString& name)
{
    Contact c;
    c.name = name;
    c.source = QStringLiteral("manual");
    return c;
}

QStringList storedNames(AppStore& store)
{
    QStringList names;
    for (const Contact& c : store.data().contacts)
        names << c.name;
    return names;
}

class ContactMenu : public ::testing::TestWithParam<Pick>
{
};

} // namespace

TEST_P(ContactMenu, DeleteFallsOnTheContactTheMenuWasOpenedOnAfterTheRowsMoved)
{
    TempStore store;
    store->edit([](AppData& d) { d.contacts = {named("Ann"), named("Bob"), named("Cy"), named("Dee")}; });
    ContactsPage page(*store);
    page.resize(600, 700);
    ASSERT_TRUE(showActive(&page));
    QListView* list = page.list();
    const QModelIndex cy = page.model()->index(2);
    ASSERT_EQ(cy.data().toString(), QStringLiteral("Cy"));

    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(cy).center()); },
                             [&](QMenu* menu) {
                                 // A sync lands while the menu is open: two contacts come in ahead.
                                 store->edit(DocumentChange::Contacts, [](AppData& d) {
                                     d.contacts.prepend(named("Abe"));
                                     d.contacts.prepend(named("Aaron"));
                                 });
                                 ASSERT_EQ(page.model()->index(2).data().toString(), QStringLiteral("Ann"));
                                 choose(menu, menuAction(menu, QStringLiteral("Delete")), GetParam());
                             }));
    ASSERT_TRUE(waitUntil([&] { return store->data().contacts.size() == 5; }));
    EXPECT_EQ(storedNames(*store), (QStringList{"Aaron", "Abe", "Ann", "Bob", "Dee"}));
}

TEST_P(ContactMenu, AContactGoneWhileTheMenuWasOpenIsNotReplacedByAnother)
{
    TempStore store;
    store->edit([](AppData& d) { d.contacts = {named("Ann"), named("Bob"), named("Cy")}; });
    ContactsPage page(*store);
    page.resize(600, 700);
    ASSERT_TRUE(showActive(&page));
    QListView* list = page.list();
    const QModelIndex bob = page.model()->index(1);

    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(bob).center()); },
                             [&](QMenu* menu) {
                                 store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts.removeAt(1); });
                                 choose(menu, menuAction(menu, QStringLiteral("Delete")), GetParam());
                             }));
    spin(50);
    EXPECT_EQ(storedNames(*store), (QStringList{"Ann", "Cy"}));
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, ContactMenu, ::testing::Values(Pick::Mouse, Pick::Keys),
                         [](const auto& info) { return std::string(pickName(info.param)); });

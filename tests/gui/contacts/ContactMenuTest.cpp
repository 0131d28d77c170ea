// A contact row's menu stays open while a sync or an import may land and move the rows under it:
// what it does falls on the contact it was opened on.
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "TempStore.h"

#include "core/store/AppStore.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/contacts/ContactsModel.h"
#include "gui/contacts/ContactsPage.h"

#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

// Builds a contact that has only a name, with source "manual". Every other field keeps its
// default.
Contact named(const QString& name)
{
    Contact c;
    c.name = name;
    c.source = QStringLiteral("manual");
    return c;
}

// Reads the names in the store's own order, not the list view's. The assertions therefore check
// what was really deleted, whatever the view shows.
QStringList storedNames(AppStore& store)
{
    QStringList names;
    for (const Contact& c : store.data().contacts)
        names << c.name;
    return names;
}

// Each test runs once for each Pick given at the instantiation below, so the menu item is chosen
// by mouse in one run and by keys in the other.
class ContactMenu : public ::testing::TestWithParam<Pick>
{
};

} // namespace

// Cy is at row 2 when the menu opens. Two contacts are prepended while it is open, which moves Cy
// to row 4 and puts Ann at row 2. Delete must still remove Cy, leaving five contacts.
TEST_P(ContactMenu, DeleteFallsOnTheContactTheMenuWasOpenedOnAfterTheRowsMoved)
{
    TempStore store;
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        d.contacts = {named("Ann"), named("Bob"), named("Cy"), named("Dee")};
    });
    ContactsPage page(*store);
    page.resize(600, 700);
    ASSERT_TRUE(showActive(&page));
    auto* list = child<QListView>(page, "contactsList");
    // The index is taken before the sync lands. Its row number, 2, later names a different
    // contact.
    const QModelIndex cy = list->model()->index(2, 0);
    ASSERT_EQ(cy.data().toString(), QStringLiteral("Cy"));

    // The first lambda opens the menu by right-clicking the centre of Cy's row. The second lambda
    // runs while the menu is still open, so the store edit lands between opening the menu and
    // choosing an item.
    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(cy).center()); },
                             [&](QMenu* menu) {
                                 // A sync lands while the menu is open: two contacts come in ahead.
                                 store->edit(DocumentChange::Contacts, [](AppData& d) {
                                     d.contacts.prepend(named("Abe"));
                                     d.contacts.prepend(named("Aaron"));
                                 });
                                 // Checks that row 2 now holds Ann. A delete that went by row
                                 // number alone would then visibly remove the wrong contact.
                                 ASSERT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("Ann"));
                                 choose(menu, menuAction(menu, QStringLiteral("Delete")), GetParam());
                             }));
    // The deletion may land after the event loop runs, so the test waits for the count to drop
    // from 6 to 5 rather than checking at once.
    ASSERT_TRUE(waitUntil([&] { return store->data().contacts.size() == 5; }));
    // Only Cy is gone, and the other four keep their order around it.
    EXPECT_EQ(storedNames(*store), (QStringList{"Aaron", "Abe", "Ann", "Bob", "Dee"}));
}

// Bob is removed while his menu is open, and Cy slides into Bob's row 1. Choosing Delete
// afterwards must remove nobody, so Cy survives.
TEST_P(ContactMenu, AContactGoneWhileTheMenuWasOpenIsNotReplacedByAnother)
{
    TempStore store;
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts = {named("Ann"), named("Bob"), named("Cy")}; });
    ContactsPage page(*store);
    page.resize(600, 700);
    ASSERT_TRUE(showActive(&page));
    auto* list = child<QListView>(page, "contactsList");
    const QModelIndex bob = list->model()->index(1, 0);

    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(bob).center()); },
                             [&](QMenu* menu) {
                                 // Removing index 1 drops Bob, so row 1 now shows Cy.
                                 store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts.removeAt(1); });
                                 choose(menu, menuAction(menu, QStringLiteral("Delete")), GetParam());
                             }));
    // Success here means no change, so there is no count to wait on. settle() runs pending work
    // before the store is read.
    settle();
    EXPECT_EQ(storedNames(*store), (QStringList{"Ann", "Cy"}));
}

// Covers three things: the list sits on an inset panel, plain and double clicks on a row neither
// select it nor open the editor, and only the row's menu reaches the editor.
TEST_P(ContactMenu, RowsActOnlyThroughTheirMenuInAnInsetList)
{
    TempStore store;
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts = {named("Ann"), named("Bob"), named("Cy")}; });
    ContactsPage page(*store);
    page.resize(600, 700);
    ASSERT_TRUE(showActive(&page));
    auto* list = child<QListView>(page, "contactsList");
    // The list sits on a panel of its own, set in from the page's sides.
    QWidget* panel = child<QWidget>(page, "contactsPanel");
    EXPECT_TRUE(panel->isAncestorOf(list));
    // The panel's rectangle in page coordinates. QRect::right() is left + width − 1, which is why
    // the bound below subtracts 1 before the 8-pixel margin.
    const QRect onPage(panel->mapTo(&page, QPoint(0, 0)), panel->size());
    EXPECT_GE(onPage.left(), 8);
    EXPECT_LE(onPage.right(), page.width() - 1 - 8);

    // A click and a double click on a row neither select it nor open its editor.
    const QPoint bob = list->visualRect(list->model()->index(1, 0)).center();
    click(list->viewport(), bob);
    // Sent straight to the viewport between two ordinary clicks, so the row receives click, double
    // click, click.
    QMouseEvent twice(QEvent::MouseButtonDblClick, bob, list->viewport()->mapToGlobal(bob), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &twice);
    click(list->viewport(), bob);
    // Anything a click would do later, it would start within a double click's interval.
    runTimersFor(QApplication::doubleClickInterval());
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(page.findChild<ContactEditorSheet*>(), nullptr);

    // The row's menu edits it.
    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), bob); },
                             [&](QMenu* menu) { choose(menu, menuAction(menu, QStringLiteral("Edit")), GetParam()); }));
    // The editor sheet can appear only after the event loop runs, so the test polls for it.
    ASSERT_TRUE(waitUntil([&] { return page.findChild<ContactEditorSheet*>() != nullptr; }));
    auto* editor = child<ContactEditorSheet>(page, "contactEditorSheet");
    EXPECT_EQ(child<QLineEdit>(editor, "contactName")->text(), QStringLiteral("Bob"));
    // Closing the editor without saving must also leave the list with no selection.
    editor->reject();
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
}

// Each instantiation is named with pickName, so failures read as the Mouse or Keys variant.
INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, ContactMenu, ::testing::Values(Pick::Mouse, Pick::Keys),
                         [](const auto& info) { return std::string(pickName(info.param)); });

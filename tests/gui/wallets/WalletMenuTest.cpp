// A wallet card's own right-click menu, chosen with the mouse or the keys: archiving takes the card
// off the page while the menu's handler is still running.
#include "CardGridFixture.h"
#include "MenuDriving.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletsPage.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Takes a Pick so each test below runs once driving the menu with the mouse and once with the
// keys.
class WalletMenu : public ::testing::TestWithParam<Pick>
{
};

} // namespace

// The archive action removes the card the menu was opened on while the menu's own handler is
// running, and the page must carry on with the remaining cards.
TEST_P(WalletMenu, ArchiveArchivesThatWalletAndThePageCarriesOn)
{
    PinnedWorld world;
    TempStore store;
    LedgerFigures figures{*store};
    store->edit(DocumentChange::Accounts, [](AppData& d) {
        d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100),
                      wallet(QStringLiteral("Savings"), AccountType::Savings, 200),
                      wallet(QStringLiteral("Cash"), AccountType::Cash, 30)};
    });
    WalletsPage page(*store, figures);
    page.resize(1000, 900);
    ASSERT_TRUE(showActive(&page));
    ASSERT_EQ(walletCards(page).size(), 3);
    WalletCard* card = walletCards(page).at(1);
    ASSERT_EQ(card->account().name, QStringLiteral("Savings"));
    // A QPointer becomes null when the card is destroyed, so the test can see its deletion without
    // touching a dangling pointer.
    const QPointer<QWidget> left(card);

    // The first callable opens the menu by right-clicking the Savings card; the second checks that
    // the menu is the wallet menu and picks the archive action with the mouse or the keys.
    ASSERT_TRUE(withOpenMenu([&] { rightClick(card); },
                             [&](QMenu* menu) {
                                 EXPECT_EQ(menu->objectName(), QStringLiteral("walletMenu"));
                                 choose(menu, menuAction(menu, QStringLiteral("walletArchiveAction")), GetParam());
                             }));
    // The archive may land after the menu closes, so the test polls the store until the middle
    // wallet is flagged.
    ASSERT_TRUE(waitUntil([&] { return store->data().accounts.at(1).archived; }));
    // The card it was opened on is destroyed once the handler is done.
    backInTheLoop();
    EXPECT_TRUE(left.isNull());
    // Only the wallet the menu belonged to is archived; the first and third stay active.
    EXPECT_FALSE(store->data().accounts.at(0).archived);
    EXPECT_FALSE(store->data().accounts.at(2).archived);
    settle();
    ASSERT_EQ(walletCards(page).size(), 2);
    // The two remaining cards keep their order, Checking before Cash.
    EXPECT_EQ(walletCards(page).at(0)->account().name, QStringLiteral("Checking"));
    EXPECT_EQ(walletCards(page).at(1)->account().name, QStringLiteral("Cash"));
    store->edit(DocumentChange::Accounts, [](AppData& d) { d.accounts[0].archived = true; });
    // The count is read right after the edit, so a later archive updates the grid without an event
    // pass in between.
    EXPECT_EQ(walletCards(page).size(), 1);
}

// The name callback turns each Pick into a readable suffix for the two instances.
INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, WalletMenu, ::testing::Values(Pick::Mouse, Pick::Keys),
                         [](const auto& info) { return std::string(pickName(info.param)); });

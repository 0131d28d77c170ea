// A holding card's own right-click menu, chosen with the mouse or the keys: the card it was opened
// on may leave the page while the menu's handler is still running.
#include "CardGridFixture.h"
#include "MenuDriving.h"

#include "core/store/AppStore.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/InvestmentsPage.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

Holding menuStock(const QString& name, double price)
{
    Holding h;
    h.name = name;
    h.symbol = name.toLower();
    h.quantity = 1;
    h.currentPrice = price;
    h.costBasis = price;
    h.currency = QStringLiteral("USD");
    return h;
}

bool stored(AppStore& store, const QUuid& id)
{
    const auto& all = store.data().holdings;
    return std::any_of(all.begin(), all.end(), [&](const Holding& h) { return h.id == id; });
}

class HoldingMenu : public ::testing::TestWithParam<Pick>
{
};

} // namespace

TEST_P(HoldingMenu, DeleteRemovesThatHoldingAndThePageCarriesOn)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Holdings, [](AppData& d) {
        d.holdings = {menuStock(QStringLiteral("Apple"), 10), menuStock(QStringLiteral("Bayer"), 20),
                      menuStock(QStringLiteral("Canon"), 30)};
    });
    InvestmentsPage page(*store);
    page.resize(1000, 800);
    ASSERT_TRUE(showActive(&page));
    ASSERT_EQ(holdingCards(page).size(), 3);
    HoldingCard* card = holdingCards(page).at(1);
    const QUuid gone = card->holding().id;
    const QPointer<QWidget> left(card);

    ASSERT_TRUE(withOpenMenu([&] { rightClick(card); },
                             [&](QMenu* menu) {
                                 EXPECT_EQ(menu->objectName(), QStringLiteral("holdingMenu"));
                                 choose(menu, menuAction(menu, QStringLiteral("holdingDeleteAction")), GetParam());
                             }));
    ASSERT_TRUE(waitUntil([&] { return !stored(*store, gone); }));
    // The card it was opened on is destroyed once the handler is done.
    backInTheLoop();
    EXPECT_TRUE(left.isNull());
    // The page settles with the other two, and a later change still redraws it.
    settle();
    ASSERT_EQ(holdingCards(page).size(), 2);
    EXPECT_EQ(holdingCards(page).at(0)->holding().name, QStringLiteral("Apple"));
    EXPECT_EQ(holdingCards(page).at(1)->holding().name, QStringLiteral("Canon"));
    store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings.removeFirst(); });
    EXPECT_EQ(holdingCards(page).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, HoldingMenu, ::testing::Values(Pick::Mouse, Pick::Keys),
                         [](const auto& info) { return std::string(pickName(info.param)); });

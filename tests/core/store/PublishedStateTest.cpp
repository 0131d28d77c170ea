// A published value announces itself only when it really changes, so a listener never redraws for
// a value it already shows.
#include "core/store/Navigation.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(PublishedState, ARequestIsAnnouncedOnlyWhenItChanges)
{
    Navigation navigation;
    int announced = 0;
    QObject::connect(&navigation, &Navigation::txDrilldownChanged, [&announced] { ++announced; });
    const TxDrilldown food{QStringLiteral("expense"), QDateTime(), QDateTime(), QStringLiteral("Food")};
    const TxDrilldown rent{QStringLiteral("expense"), QDateTime(), QDateTime(), QStringLiteral("Rent")};

    const std::optional<TxDrilldown> steps[] = {food, food, rent, std::nullopt, std::nullopt};
    const int expected[] = {1, 1, 2, 3, 3};
    for (size_t i = 0; i < std::size(steps); ++i) {
        navigation.setTxDrilldown(steps[i]);
        EXPECT_EQ(navigation.txDrilldown(), steps[i]) << i;
        EXPECT_EQ(announced, expected[i]) << i;
    }
}

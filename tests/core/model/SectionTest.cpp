/*
 * Checks the fourteen sidebar sections: their titles in order, each title parsing back to its
 * section, each section having a symbol, and title lookup refusing other case and the empty
 * string.
 */
#include "core/model/Section.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Section, TitlesInSidebarOrderAndRoundTrip)
{
    const QStringList expected{"Dashboard", "Transactions", "Calendar",     "Accounts", "Investments",
                               "Budgets",   "Recurring",    "Debts",        "Reports",  "Wishlist",
                               "Goals",     "Contacts",     "AI Assistant", "Settings"};
    // Asserting the count first keeps the indexed loop within the list.
    ASSERT_EQ(sections::all().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Section s = sections::all().at(i);
        EXPECT_EQ(sections::title(s), expected.at(i));
        EXPECT_EQ(sections::fromTitle(expected.at(i)), s);
        EXPECT_FALSE(sections::symbol(s).isEmpty());
    }
    EXPECT_FALSE(sections::fromTitle("dashboard").has_value());
    EXPECT_FALSE(sections::fromTitle("").has_value());
}

#include "core/model/Graphemes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

// What the search field's "two characters" and the assistant's "Loaded N characters." count: what
// the user sees as one character counts once.
TEST(Graphemes, CountsWhatTheUserSeesAsOneCharacterOnce)
{
    const struct
    {
        const char* name;
        QString text;
        int count;
    } cases[] = {
        {"empty", QString(), 0},
        {"plain", QStringLiteral("Rent"), 4},
        {"accent composed and decomposed", QStringLiteral("e\u0301\u00e9"), 2},
        {"thirty combining marks", QStringLiteral("a") + QString(30, QChar(0x0301)), 1},
        {"family of four joined", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), 1},
        {"flag", QStringLiteral("\U0001F1EF\U0001F1F5"), 1},
        {"Hangul jamo", QStringLiteral("\u1100\u1161\u11A8"), 1},
        {"CR LF", QStringLiteral("\r\n"), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.name;
        // Bounded, as the two-character rules ask: the same count up to the bound, never past it.
        for (const int atMost : {0, 1, 2})
            EXPECT_EQ(graphemeCount(c.text, atMost), std::min(c.count, atMost)) << c.name << " at most " << atMost;
    }
}

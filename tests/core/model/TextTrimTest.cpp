/*
 * Checks that trimming removes only horizontal spaces, no-break and other Unicode spaces included,
 * from both ends, keeping line breaks and inner spaces.
 */
#include "core/model/TextTrim.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(TextTrim, OnlyHorizontalSpaceLeavesBothEnds)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {" \t\u00a0x y\u2003 ", "x y"}, // no-break and em spaces are spaces too
        {"\nx\n", "\nx\n"},             // line breaks stay
        {" \t ", ""},
        {"", ""},
        {"a", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimSpacesAndTabs(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_TRUE(isHorizontalSpace(QChar(0x2009)));
    EXPECT_FALSE(isHorizontalSpace(QChar('\n')));
}

/*
 * Checks that tooltips built from names as users type them show the exact text, with any markup in
 * it displayed rather than rendered. It covers the round trip through the tooltips helpers and the
 * tooltip of a category badge, before and after its category changes.
 */
#include "ShownToolTip.h"

#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/ToolTips.h"

#include <QToolTip>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Names as users type them: markup among them must show as typed, never be rendered.
const char* const kNames[] = {
    "<b>Groceries</b>",    "<img src=\"file:///etc/hostname\">Rent",
    "Fish & <i>Chips</i>", "<a href=\"https://example.com\">Pay</a>",
    "Plain name",          "1 < 2 > 0",
};

} // namespace

TEST(ToolTips, AreShownAsTheTextWasTyped)
{
    for (const char* raw : kNames) {
        const QString name = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        // Wrapping a name with plain and reading it back with shownText must return the name
        // unchanged.
        EXPECT_EQ(tooltips::shownText(tooltips::plain(name)), name);

        CategoryBadge badge(name);
        badge.show();
        EXPECT_EQ(test::shownToolTip(&badge, QPoint(4, 4)), name);
        // Hiding the tooltip between reads ensures the next read comes from the renamed badge
        // rather than a tip still on screen.
        QToolTip::hideText();
        badge.setCategory(QStringLiteral("Other ") + name);
        EXPECT_EQ(test::shownToolTip(&badge, QPoint(4, 4)), QStringLiteral("Other ") + name);
        QToolTip::hideText();
    }
}

TEST(ToolTips, PlainTextStaysAsItIs)
{
    // Text without tags is returned untouched, including a lone "<" and the empty string.
    for (const QString& text : {QStringLiteral("Groceries"), QStringLiteral("a < b"), QStringLiteral("")})
        EXPECT_EQ(tooltips::plain(text), text);
}

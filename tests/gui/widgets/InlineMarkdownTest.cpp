/*
 * Each markdown case is run through toHtml, its wrapping span is stripped, and the result is
 * compared with the expected HTML; isAllowedLink is checked scheme by scheme. The cases show that
 * text is escaped before inline forms apply and newlines become <br>. Links are built only for
 * http, https and mailto; any other target leaves the source text escaped.
 */
#include "gui/widgets/InlineMarkdown.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Strips the pre-wrap span that wraps all of toHtml's output; 7 is the length of '</span>'. A
// mismatch is reported, but the middle is still returned.
QString inner(const QString& html)
{
    const QString open = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    EXPECT_TRUE(html.startsWith(open)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("</span>"))) << html.toStdString();
    return html.mid(open.size(), html.size() - open.size() - 7);
}

TEST(InlineMarkdown, InlineFormsOnlyAfterEscaping)
{
    // Underscores inside a word, as in snake_case_name, stay literal, and spaced or unclosed
    // asterisks are left as written. A link whose URL holds a quote is refused whole, leaving the
    // escaped source.
    const struct
    {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"plain", "plain"},
        {"**strong** and __also__", "<b>strong</b> and <b>also</b>"},
        {"*em* and _em_", "<i>em</i> and <i>em</i>"},
        {"snake_case_name stays", "snake_case_name stays"},
        {"`a*b*c` code", "<code>a*b*c</code> code"},
        {"`<b>` escaped in code", "<code>&lt;b&gt;</code> escaped in code"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & \"Jerry\" 'x'", "Tom &amp; &quot;Jerry&quot; &#39;x&#39;"},
        {"# Heading\n- item", "# Heading<br>- item"},
        {"[site](https://example.com/a_b_c?x=1&y=2)", "<a href=\"https://example.com/a_b_c?x=1&amp;y=2\">site</a>"},
        {"[mail](mailto:me@example.com)", "<a href=\"mailto:me@example.com\">mail</a>"},
        {"[**bold** link](http://e.com)", "<a href=\"http://e.com\"><b>bold</b> link</a>"},
        {"[x](javascript:alert(1))", "[x](javascript:alert(1))"},
        {"[x](file:///etc/passwd)", "[x](file:///etc/passwd)"},
        {"[x](data:text/html,hi)", "[x](data:text/html,hi)"},
        {"[q](https://e.com/\"onmouseover=x)", "[q](https://e.com/&quot;onmouseover=x)"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"**unclosed", "**unclosed"},
        {"[`code` label](https://e.com)", "<a href=\"https://e.com\"><code>code</code> label</a>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inner(InlineMarkdown::toHtml(QString::fromUtf8(c.markdown))), QString::fromUtf8(c.html))
            << c.markdown;
}

// The scheme check ignores case, since HTTPS passes. Relative and empty URLs have no scheme and
// fail.
TEST(InlineMarkdown, OnlyWebAndMailLinksAreAllowed)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://e.com", true},        {"HTTPS://e.com", true},
        {"mailto:a@b.c", true},        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false}, {"ftp://e.com", false},
        {"relative/path", false},      {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineMarkdown::isAllowedLink(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

} // namespace

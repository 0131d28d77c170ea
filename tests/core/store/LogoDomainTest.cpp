// The website typed for a logo is sent to the icon service only when it forms a host name; any
// other text says why.
#include "core/store/LogoDomain.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(LogoDomain, OnlyAHostNameIsFetchedAndAnyOtherTextSaysWhy)
{
    // A label of 63 letters is accepted, while the 64-letter case further down must be refused
    // with Length, so the two cases sit on either side of the limit.
    const QString longest = QString(63, QLatin1Char('a')) + QStringLiteral(".com");
    const struct
    {
        QString typed;
        // Expected host, compared exactly, so it also pins down the lower-casing and the ".com"
        // completion.
        QString host; // or empty when refused
        // Zero marks acceptance; any other value is the refusal code the function must report.
        int code;     // why it was refused
    } cases[] = {
        {QStringLiteral("chase.com"), QStringLiteral("chase.com"), 0},
        {QStringLiteral("  https://www.Example.com/path/x "), QStringLiteral("example.com"), 0},
        {QStringLiteral("Acme"), QStringLiteral("acme.com"), 0},
        {QStringLiteral("a-b.co.uk"), QStringLiteral("a-b.co.uk"), 0},
        {QStringLiteral("Bücher.example"), QStringLiteral("bücher.example"), 0},
        {QStringLiteral("xn--bcher-kva.example"), QStringLiteral("xn--bcher-kva.example"), 0},
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), 0},
        {longest, longest, 0},
        {QString(), QString(), logodomain::Empty},
        {QStringLiteral(" \t "), QString(), logodomain::Empty},
        {QStringLiteral("http://"), QString(), logodomain::Empty},
        {QStringLiteral("https://www./cards"), QString(), logodomain::Empty},
        {QStringLiteral("a b"), QString(), logodomain::Spaces},
        {QStringLiteral("my shop.com"), QString(), logodomain::Spaces},
        {QStringLiteral("shop\u00a0market.com"), QString(), logodomain::Spaces},
        {QStringLiteral("%%%"), QString(), logodomain::Characters},
        {QStringLiteral("😀"), QString(), logodomain::Characters},
        {QStringLiteral("shop😀.com"), QString(), logodomain::Characters},
        {QStringLiteral("shop.com:8080"), QString(), logodomain::Characters},
        {QStringLiteral("evil.com&sz=1#x"), QString(), logodomain::Characters},
        {QStringLiteral("a_b.com"), QString(), logodomain::Characters},
        {QStringLiteral("-"), QString(), logodomain::Shape},
        {QStringLiteral("a..b"), QString(), logodomain::Shape},
        {QStringLiteral(".com"), QString(), logodomain::Shape},
        {QStringLiteral("-shop.com"), QString(), logodomain::Shape},
        {QStringLiteral("shop-.com"), QString(), logodomain::Shape},
        {QString(64, QLatin1Char('a')) + QStringLiteral(".com"), QString(), logodomain::Length},
        {QString(4000, QLatin1Char('a')), QString(), logodomain::Length},
    };
    // Each case checks three things: ok() is true exactly when the expected code is 0, an accepted
    // text gives the expected host, and a refused text gives the expected code with a message that
    // is not empty.
    for (const auto& c : cases) {
        // Only the first 80 characters go into the trace, so the 4000-letter case does not flood a
        // failure report.
        SCOPED_TRACE(c.typed.left(80).toStdString());
        const Result<QString> host = logodomain::host(c.typed);
        EXPECT_EQ(host.ok(), c.code == 0);
        if (host) {
            EXPECT_EQ(host.value().toStdString(), c.host.toStdString());
        } else {
            // The message is streamed after the code, so a wrong code also shows the reason the
            // function gave.
            EXPECT_EQ(host.error().code, c.code) << host.error().message.toStdString();
            EXPECT_FALSE(host.error().message.isEmpty());
        }
    }
}

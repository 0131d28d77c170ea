/*
 * Pins the fixed catalogues (currencies, default categories with their emoji, the model list and
 * its providers, logo targets) and the calendar arithmetic of the date helpers. The catalogue
 * tests fix sizes and first and last entries, so adding or reordering an entry means updating
 * them. The date tests compare against instants built by kv::test::utc. Once a ScopedZone is
 * active, the expected UTC values shift by that zone's offset on the day in question.
 */
#include "ModelTestUtil.h"
#include "ScopedZone.h"

#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"

#include <QSet>

using namespace kv;
using kv::test::utc;

TEST(Catalogues, CurrenciesAndSymbols)
{
    // The count and both ends are fixed, so an entry added anywhere in the currency list fails
    // here.
    ASSERT_EQ(Currencies::all().size(), 20);
    EXPECT_EQ(Currencies::all().first().code, "USD");
    EXPECT_EQ(Currencies::all().last().code, "NZD");
    // Two codes may share a symbol. A code with no symbol falls back to the code plus a space, and
    // lower-case "usd" counts as such a code. That is why the empty code yields a lone space.
    const std::pair<const char*, const char*> cases[] = {
        {"EUR", "\u20AC"}, {"JPY", "\u00A5"}, {"CNY", "\u00A5"},
        {"SEK", "kr"},     {"NOK", "kr"},     {"GHS", "\u20B5"},
        {"NGN", "\u20A6"}, {"INR", "\u20B9"}, {"AED", "\u062F.\u0625"},
        {"MXN", "Mex$"},   {"usd", "usd "},   {"XOF", "XOF "},
        {"", " "},
    };
    for (const auto& [code, symbol] : cases)
        EXPECT_EQ(Currencies::symbol(QString::fromUtf8(code)), QString::fromUtf8(symbol)) << code;
    EXPECT_EQ(Currencies::find("KES")->name, "Kenyan Shilling");
    // find matches the code exactly, so a lower-case code misses and gives a value that tests
    // false.
    EXPECT_FALSE(Currencies::find("kes"));
}

TEST(Catalogues, CategoriesAndEmoji)
{
    EXPECT_EQ(Categories::defaultExpense().size(), 15);
    EXPECT_EQ(Categories::defaultExpense().first(), "Groceries");
    EXPECT_EQ(Categories::defaultExpense().last(), "Other");
    EXPECT_EQ(Categories::defaultIncome(),
              (QList<QString>{"Salary", "Freelance", "Investments", "Gifts", "Refunds", "Other"}));
    // Names match case-sensitively: lower-case "groceries" gets the same fallback emoji as "Other"
    // and as the empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"Other", "\U0001F4B0"},
        {"groceries", "\U0001F4B0"},
        {"Gifts", "\U0001F381"},
        {"Dining", "\U0001F37D\uFE0F"},
        {"Freelance", "\U0001F9D1\u200D\U0001F4BB"},
        {"Refunds", "\u21A9\uFE0F"},
        {"", "\U0001F4B0"},
    };
    for (const auto& [name, emoji] : cases)
        EXPECT_EQ(Categories::emoji(QString::fromUtf8(name)), QString::fromUtf8(emoji)) << name;
}

TEST(Catalogues, ModelsAndProviders)
{
    ASSERT_EQ(AIModel::all().size(), 8);
    // The first model's id must equal the default in AppSettings, so the default model always
    // heads the list.
    EXPECT_EQ(AIModel::all().first().id, AppSettings{}.defaultModel);
    EXPECT_EQ(AIModel::all().first().blurb, QString::fromUtf8("Most capable Opus \u2014 best default"));
    EXPECT_EQ(AIModel::providerFor("gpt-4o-mini"), AIProvider::OpenAI);
    EXPECT_EQ(AIModel::providerFor("gemini-1.5-pro"), AIProvider::Google);
    EXPECT_EQ(AIModel::providerFor("claude-haiku-4-5"), AIProvider::Anthropic);
    // Unknown ids, the empty id and a known prefix in another case all get the same fallback
    // provider as the last known id checked above.
    for (const char* unknown : {"gpt-4", "", "GPT-4O", "llama"})
        EXPECT_EQ(AIModel::providerFor(unknown), AIProvider::Anthropic) << unknown;
    EXPECT_EQ(toString(AIProvider::OpenAI), "OpenAI");
    EXPECT_EQ(aiProviderFromString("Google"), AIProvider::Google);
    // Parsing a provider name is case-sensitive and yields an optional-like value that is empty on
    // a miss.
    EXPECT_FALSE(aiProviderFromString("openai"));
    EXPECT_EQ(allAIProviders().size(), 3);
}

TEST(Catalogues, LogoTargets)
{
    const QUuid id = QUuid::createUuid();
    // Merchant targets compare their names case-sensitively.
    EXPECT_NE(LogoTarget::merchant("Cafe"), LogoTarget::merchant("cafe"));
    EXPECT_EQ(LogoTarget::merchant("Cafe"), LogoTarget::merchant("Cafe"));
    EXPECT_EQ(LogoTarget::account(id), LogoTarget::account(id));
    EXPECT_NE(LogoTarget::account(id), LogoTarget::merchant(id.toString()));
    // An account target and a merchant target differ even when both carry empty values, so the
    // kind is part of a target's identity.
    EXPECT_NE(LogoTarget::account(QUuid()), LogoTarget::merchant(QString()));
    // Building a QSet needs a hash for LogoTarget. The repeated merchant collapses, leaving two.
    QSet<LogoTarget> set{LogoTarget::merchant("A"), LogoTarget::merchant("A"), LogoTarget::account(id)};
    EXPECT_EQ(set.size(), 2);
}

TEST(DateHelpers, FromYMD)
{
    EXPECT_EQ(dates::fromYMD("2024-03-05"), utc(2024, 3, 5));
    EXPECT_EQ(dates::fromYMD("2024-02-29"), utc(2024, 2, 29));
    // Only zero-padded ASCII year-month-day with a real calendar day is accepted. Surrounding
    // space, a time part, full-width digits, a day past the month's end and a leap day in a common
    // year all fail.
    for (const char* bad : {"05/03/2024", "", "2024-3-5", "2024-02-30", "2023-02-29", "2024-13-01", " 2024-03-05",
                            "2024-03-05T00:00:00Z", "２０２４-03-05", "abcd-ef-gh"})
        EXPECT_FALSE(dates::fromYMD(QString::fromUtf8(bad))) << bad;

    // From here on, fromYMD gives local midnight expressed in UTC. New York midnight is 05:00 UTC
    // in winter (UTC−5) and 04:00 UTC in summer (UTC−4).
    kv::test::ScopedZone zone("America/New_York");
    EXPECT_EQ(dates::fromYMD("2024-03-05"), utc(2024, 3, 5, 5)); // EST midnight
    EXPECT_EQ(dates::fromYMD("2024-07-01"), utc(2024, 7, 1, 4)); // EDT midnight
}

TEST(DateHelpers, StartOfMonthAndCalendarArithmetic)
{
    EXPECT_EQ(dates::startOfMonth(utc(2024, 3, 31, 23, 59)), utc(2024, 3, 1));
    EXPECT_EQ(dates::startOfMonth(utc(2024, 3, 1)), utc(2024, 3, 1));
    EXPECT_EQ(dates::startOfNextMonth(utc(2024, 12, 9)), utc(2025, 1, 1));
    // A month added to the 31st clamps to the last day of February and keeps the time of day. A
    // year added to a leap day clamps to the 28th.
    EXPECT_EQ(dates::addMonths(utc(2024, 1, 31, 10), 1), utc(2024, 2, 29, 10));
    EXPECT_EQ(dates::addYears(utc(2024, 2, 29), 1), utc(2025, 2, 28));

    kv::test::ScopedZone zone("Europe/Berlin");
    // 31 March 2024 23:59 in Berlin (CEST) is 21:59 UTC; its month starts 1 March 00:00 CET = 23:00 UTC.
    EXPECT_EQ(dates::startOfMonth(utc(2024, 3, 31, 21, 59)), utc(2024, 2, 29, 23));
    // Across the spring change a day is 23 hours, but the wall-clock time stays.
    EXPECT_EQ(dates::addDays(utc(2024, 3, 30, 11), 1), utc(2024, 3, 31, 10)); // 12:00 CET -> 12:00 CEST
    // The spring change happens in the early hours, so that day's midnight is still at UTC+1 and
    // falls at 23:00 UTC the day before.
    EXPECT_EQ(dates::startOfDay(utc(2024, 3, 31, 12)), utc(2024, 3, 30, 23));
    // 22:30 UTC at UTC+2 is 00:30 local, so the local date is already the next day.
    EXPECT_EQ(dates::localDate(utc(2024, 3, 31, 22, 30)), QDate(2024, 4, 1));
}

TEST(DateHelpers, WallClockTimesInASpringGapMoveForwardByTheGap)
{
    {
        kv::test::ScopedZone zone("America/New_York");
        // 02:30 EST on 7 March; 8 March 2026 has no 02:30 (clocks jump to 03:00 EDT), so 03:30 EDT.
        EXPECT_EQ(dates::addDays(utc(2026, 3, 7, 7, 30), 1), utc(2026, 3, 8, 7, 30));
        EXPECT_EQ(dates::localDate(dates::addDays(utc(2026, 3, 7, 7, 30), 1)), QDate(2026, 3, 8));
    }
    {
        kv::test::ScopedZone zone("America/Santiago");
        // Midnight does not exist on 6 September 2026 in Santiago; the day must not slip back to the 5th.
        const QDateTime midnightAugust = dates::startOfDay(QDate(2026, 8, 6));
        // The target day has no midnight. addMonths must move forward past the gap rather than
        // back into the previous day, and the second step checks that the moved time does not
        // drift in later months.
        const QDateTime next = dates::addMonths(midnightAugust, 1);
        EXPECT_EQ(dates::localDate(next), QDate(2026, 9, 6));
        EXPECT_EQ(dates::localDate(dates::addMonths(next, 1)), QDate(2026, 10, 6));
    }
}

// The one length every text field of an imported transaction is cut to.
#include "core/imports/ImportedFields.h"

#include "Printers.h"

#include <gtest/gtest.h>

TEST(ImportedFields, CappedKeepsWholeCharacters)
{
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QString thumbsUp = QStringLiteral("\U0001F44D");
    const QString tone = QStringLiteral("\U0001F3FD");                   // medium skin tone
    const QString flag = QStringLiteral("\U0001F1F3\U0001F1EC");         // NG: four units
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F467"); // woman ZWJ girl
    struct
    {
        const char* name;
        QString text;
        qsizetype max;
        QString expected;
    } cases[] = {
        {"short", QStringLiteral("Shop"), 10, QStringLiteral("Shop")},
        {"exact", QStringLiteral("Shop"), 4, QStringLiteral("Shop")},
        {"cut", QStringLiteral("Shopping"), 4, QStringLiteral("Shop")},
        {"pair_not_split", QStringLiteral("ab") + emoji, 3, QStringLiteral("ab")},
        {"pair_kept_whole", QStringLiteral("ab") + emoji + QStringLiteral("c"), 4, QStringLiteral("ab") + emoji},
        // What a reader sees as one character goes or stays whole: an emoji with its skin tone, a
        // flag of two regional indicators, a letter with its accent, a family joined by ZWJ, CR LF.
        {"tone_not_split", QStringLiteral("ab") + thumbsUp + tone, 5, QStringLiteral("ab")},
        {"tone_kept_whole", QStringLiteral("ab") + thumbsUp + tone + QStringLiteral("c"), 6,
         QStringLiteral("ab") + thumbsUp + tone},
        {"flag_not_split", QStringLiteral("ab") + flag, 4, QStringLiteral("ab")},
        {"accent_not_split", QStringLiteral("abe\u0301"), 3, QStringLiteral("ab")},
        {"zwj_sequence_not_split", QStringLiteral("a") + family, 5, QStringLiteral("a")},
        {"crlf_not_split", QStringLiteral("ab\r\n"), 3, QStringLiteral("ab")},
        // A character longer than the bound by itself could never be kept whole: what fits of it stays,
        // never half a surrogate pair, rather than nothing.
        {"letter_with_more_accents_than_the_bound", QStringLiteral("e") + QString(9, QChar(0x301)), 4,
         QStringLiteral("e") + QString(3, QChar(0x301))},
        {"long_character_cut_between_pairs", QStringLiteral("a") + QStringLiteral("\U0001D167").repeated(5), 4,
         QStringLiteral("a\U0001D167")},
        {"empty", QString(), 4, QString()},
        {"nothing_kept", QStringLiteral("abc"), 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::plausible::cappedText(c.text, c.max), c.expected) << c.name;
    EXPECT_EQ(kv::plausible::cappedText(QString(9000, u'p')).size(), kv::importedfields::kMaxFieldChars);
}

// The one length every text field of an imported transaction is cut to.
#include "core/imports/ImportedFields.h"

#include "Printers.h"

#include <gtest/gtest.h>

TEST(ImportedFields, CappedKeepsWholeCharacters)
{
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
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
        {"empty", QString(), 4, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::plausible::cappedText(c.text, c.max), c.expected) << c.name;
    EXPECT_EQ(kv::plausible::cappedText(QString(9000, u'p')).size(), kv::importedfields::kMaxFieldChars);
}

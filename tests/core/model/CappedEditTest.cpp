// What an edit keeps of a text held to a bound: only what the edit put in gives way, cut between
// whole characters, and what stood before and after it stays.
#include "core/model/Plausible.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(CappedEdit, CutsWhatTheEditPutInBetweenWholeCharacters)
{
    const QString grin = QStringLiteral("\U0001F600");
    const QString beam = QStringLiteral("\U0001F601"); // shares its first unit with grin
    const struct
    {
        const char* name;
        QString before;
        QString after;
        qsizetype max;
        QString kept;
        qsizetype cursor;
        qsizetype fieldCursor = -1; // where the field's cursor stood after the edit, where it tells
    } cases[] = {
        {"fits", QStringLiteral("ab"), QStringLiteral("abc"), 3, QStringLiteral("abc"), -1},
        {"key_at_the_bound", QStringLiteral("abc"), QStringLiteral("abcd"), 3, QStringLiteral("abc"), 3},
        {"paste_at_the_end", QStringLiteral("ab"), QStringLiteral("abxy") + grin + QStringLiteral("z"), 5,
         QStringLiteral("abxy"), 4},
        {"paste_in_the_middle_keeps_the_tail", QStringLiteral("abcd"), QStringLiteral("abXYZcd"), 6,
         QStringLiteral("abXYcd"), 4},
        {"replaced_selection", QStringLiteral("abcde"), QStringLiteral("aWXYZe"), 5, QStringLiteral("aWXYe"), 4},
        {"whole_text_set", QStringLiteral("old"), QStringLiteral("newer"), 3, QStringLiteral("new"), 3},
        {"pair_shared_in_half", QStringLiteral("a") + grin, QStringLiteral("a") + beam + QStringLiteral("b"), 3,
         QStringLiteral("a") + beam, 3},
        {"emoji_typed_without_room", QStringLiteral("abc"), QStringLiteral("ab") + grin + QStringLiteral("c"), 4,
         QStringLiteral("abc"), 2},
        {"already_too_long", QStringLiteral("abcdef"), QStringLiteral("abcdefg"), 4, QStringLiteral("abcd"), 4},
        // A paste over the selected "cat" that ends in "t" as the word did: the text keeps the start
        // of the paste, never its start and the word's last letter.
        {"paste_over_a_word_ending_alike", QStringLiteral("Tea cat"), QStringLiteral("Tea pqrst"), 8,
         QStringLiteral("Tea pqrs"), 8, 9},
        {"paste_over_a_word_ending_alike_with_a_tail", QStringLiteral("Tea cat!"), QStringLiteral("Tea pqrst!"), 8,
         QStringLiteral("Tea pqr!"), 7, 9},
        {"cursor_that_does_not_match_is_not_taken", QStringLiteral("abcd"), QStringLiteral("abXYZcd"), 6,
         QStringLiteral("abXYcd"), 4, 1},
        // One character longer than the bound by itself keeps what fits of it, cut between code points.
        {"lone_letter_with_more_accents_than_the_bound", QString(), QStringLiteral("e") + QString(6, QChar(0x301)), 4,
         QStringLiteral("e") + QString(3, QChar(0x301)), 4, 7},
        {"letter_with_accents_that_would_fit_alone", QStringLiteral("ab"), QStringLiteral("abe\u0301\u0301"), 4,
         QStringLiteral("ab"), 2, 5},
        {"letter_longer_than_the_bound_after_text", QStringLiteral("ab"),
         QStringLiteral("abe") + QString(6, QChar(0x301)), 4, QStringLiteral("abe\u0301"), 4, 9},
    };
    for (const auto& c : cases) {
        const plausible::CappedEdit edit = plausible::cappedEdit(c.before, c.after, c.max, c.fieldCursor);
        EXPECT_EQ(edit.text, c.kept) << c.name;
        EXPECT_EQ(edit.cursor, c.cursor) << c.name;
    }
}

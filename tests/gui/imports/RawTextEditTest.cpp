// The import editor gives back the loaded text as it was loaded, and after keyboard edits keeps the
// line ends of the lines the user did not remove.
#include "gui/imports/RawTextEdit.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Puts the cursor at the start of line `line` (from 0), as Ctrl+Home and Down do.
void toLine(RawTextEdit& edit, int line)
{
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i)
        QTest::keyClick(&edit, Qt::Key_Down);
}

// One scripted edit: the text loaded, the keys pressed once the editor is shown and focused, the
// exact text rawText() must return with every line end, and a name printed when that check fails.
struct EditCase
{
    const char* name;
    QString loaded;
    std::function<void(RawTextEdit&)> keys;
    QString expected;
};

// Each entry becomes one test by its index through the suite instantiated below, so a new case
// needs no other change.
const EditCase kEdits[] = {
    {"untouched: every kind of line end and a non-breaking space", QStringLiteral("a\r\nb\rc\nd\u2029e\u00A0f\r\n"),
     [](RawTextEdit&) {}, QStringLiteral("a\r\nb\rc\nd\u2029e\u00A0f\r\n")},
    {"typing inside a line", QStringLiteral("one\r\ntwo\r\n"),
     [](RawTextEdit& e) {
         toLine(e, 1);
         QTest::keyClicks(&e, QStringLiteral("number "));
     },
     QStringLiteral("one\r\nnumber two\r\n")},
    {"Return in a line: both halves end as the file's lines do", QStringLiteral("ab\r\ncd\r\n"),
     [](RawTextEdit& e) {
         // Right puts the cursor between "a" and "b"; the break Return adds takes the CRLF the
         // file uses, so "ab\r\ncd\r\n" becomes "a\r\nb\r\ncd\r\n".
         toLine(e, 0);
         QTest::keyClick(&e, Qt::Key_Right);
         QTest::keyClick(&e, Qt::Key_Return);
     },
     QStringLiteral("a\r\nb\r\ncd\r\n")},
    {"Backspace joins two lines; the joined line keeps the second one's end", QStringLiteral("ab\r\ncd\nef\r\n"),
     [](RawTextEdit& e) {
         toLine(e, 1);
         QTest::keyClick(&e, Qt::Key_Backspace);
     },
     QStringLiteral("abcd\nef\r\n")},
    {"the last line break deleted", QStringLiteral("ab\r\ncd\r\n"),
     [](RawTextEdit& e) {
         QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClick(&e, Qt::Key_Backspace);
     },
     QStringLiteral("ab\r\ncd")},
    {"a line added after a last line without an end", QStringLiteral("ab\r\ncd"),
     [](RawTextEdit& e) {
         // The new break copies the CRLF of the earlier lines, while the new last line "ef" stays
         // without an end, as "cd" was.
         QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClick(&e, Qt::Key_Return);
         QTest::keyClicks(&e, QStringLiteral("ef"));
     },
     QStringLiteral("ab\r\ncd\r\nef")},
    {"typed into an empty editor: line feeds", QString(),
     [](RawTextEdit& e) {
         // With nothing loaded there is no file line end to copy, so the Return gives a bare line
         // feed.
         QTest::keyClicks(&e, QStringLiteral("x"));
         QTest::keyClick(&e, Qt::Key_Return);
         QTest::keyClicks(&e, QStringLiteral("y"));
     },
     QStringLiteral("x\ny")},
    {"all selected and replaced", QStringLiteral("ab\r\ncd\r\n"),
     [](RawTextEdit& e) {
         QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(&e, QStringLiteral("z"));
     },
     QStringLiteral("z")},
};

class RawTextEditing : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(RawTextEditing, GivesBackWhatTheKeysLeft)
{
    const EditCase& c = kEdits[GetParam()];
    RawTextEdit edit;
    edit.setRawText(c.loaded);
    // Keys are sent only after the editor is shown and focused, so it handles them as it would for
    // a user.
    edit.show();
    edit.setFocus();
    c.keys(edit);
    EXPECT_EQ(edit.rawText(), c.expected) << c.name;
    // A second load forgets the first.
    edit.setRawText(QStringLiteral("fresh\r\n"));
    EXPECT_EQ(edit.rawText(), QStringLiteral("fresh\r\n"));
}

// The range is half-open: indices run from 0 to one less than the case count, one test per case.
INSTANTIATE_TEST_SUITE_P(Edits, RawTextEditing, ::testing::Range(0, int(std::size(kEdits))));

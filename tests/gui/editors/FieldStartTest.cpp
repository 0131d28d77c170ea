// A one-line field holding a text longer than it is wide shows the text's start while the field is
// not being edited: when its editor opens on the record, and again once the keyboard has left it.
// While entered, it behaves as any field (Tab chooses the whole text and shows its end).
#include "ChildByName.h"
#include "EventLoop.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/planning/wishlist/WishEditorSheet.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;

namespace {

const QString kLong = QStringLiteral("Start: ask for the blue one in size M, the shop on Market Street keeps them in "
                                     "the back room behind the counter, and they close early on Saturdays. End.");

struct LongField
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(AppStore&)> open;
    const char* field;
};

const LongField kLongFields[] = {
    {"WishNote",
     [](AppStore& s) {
         WishlistItem wish;
         wish.id = QUuid::createUuid();
         wish.name = QStringLiteral("Raincoat");
         wish.note = kLong;
         return std::make_unique<WishEditorSheet>(s, wish, false);
     },
     "noteField"},
    {"ContactEmail",
     [](AppStore& s) {
         Contact contact;
         contact.id = QUuid::createUuid();
         contact.name = QStringLiteral("Ama");
         contact.email =
             QStringLiteral("ama.") + QStringLiteral("mensah.").repeated(12) + QStringLiteral("end@example.com");
         return std::make_unique<ContactEditorSheet>(s, contact, false);
     },
     "contactEmail"},
};

void PrintTo(const LongField& field, std::ostream* out)
{
    *out << field.name;
}

std::string longFieldName(const ::testing::TestParamInfo<LongField>& info)
{
    return info.param.name;
}

// Whether the field draws its text from the start: its cursor at the first character, drawn at
// the field's left edge (a field scrolled to the text's end draws it left of the field).
::testing::AssertionResult showsStart(QLineEdit* field)
{
    (void)field->grab(); // lays the text out where the next paint puts it
    if (field->cursorPosition() != 0)
        return ::testing::AssertionFailure()
               << "cursor at " << field->cursorPosition() << " of " << field->text().size();
    const int x = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    if (x < 0 || x > field->width() / 4)
        return ::testing::AssertionFailure() << "the start is drawn at x " << x;
    return ::testing::AssertionSuccess();
}

class FieldStart : public ::testing::TestWithParam<LongField>
{
protected:
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    test::TempStore store;
};

} // namespace

TEST_P(FieldStart, ShowsTheStartOfALongTextUntilEntered)
{
    std::unique_ptr<QWidget> editor = GetParam().open(*store);
    editor->show();
    editor->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return editor->isActiveWindow(); }));
    auto* field = test::child<QLineEdit>(*editor, GetParam().field);
    ASSERT_FALSE(field->hasFocus());
    ASSERT_GT(field->fontMetrics().horizontalAdvance(field->text()), 2 * field->width());
    EXPECT_TRUE(showsStart(field));

    // Entered with Tab, the field chooses its whole text, as every field does.
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->selectedText(), field->text());
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_EQ(field->cursorPosition(), field->text().size());

    // Left with Tab, it shows the start again.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return !field->hasFocus(); }));
    EXPECT_TRUE(showsStart(field));
}

INSTANTIATE_TEST_SUITE_P(Editors, FieldStart, ::testing::ValuesIn(kLongFields), longFieldName);

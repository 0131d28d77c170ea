// The sheet frame: where Return and Escape go, where the keyboard starts, the busy state, the
// inline error line and the body's scrolling part.
#include "EventLoop.h"

#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/SheetDialog.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
}

QString sheetAccessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QString();
}

// A sheet with one field of each kind: plain, claiming Return with an action (a tag entry),
// claiming it without one, and multi-line.
class TestSheet : public SheetDialog
{
public:
    TestSheet()
        : SheetDialog(QStringLiteral("Edit thing"), QStringLiteral("Save"))
    {
        for (QLineEdit** field : {&plain, &tag, &inert}) {
            *field = new QLineEdit(body());
            bodyLayout()->addWidget(*field);
        }
        notes = new QPlainTextEdit(body());
        bodyLayout()->addWidget(notes);
        claimReturn(tag, [this] { ++tagActions; });
        claimReturn(inert);
        // Counts instead of closing, so a second Return would show.
        connect(primaryButton(), &QPushButton::clicked, this, [this] { ++saves; });
    }

    QLineEdit* plain = nullptr;
    QLineEdit* tag = nullptr;
    QLineEdit* inert = nullptr;
    QPlainTextEdit* notes = nullptr;
    int saves = 0;
    int tagActions = 0;
};

class SheetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet.show();
        sheet.plain->setText(QStringLiteral("x"));
    }
    TestSheet sheet;
};

} // namespace

TEST_F(SheetDialogTest, ReturnRunsThePrimaryActionOnlyWhereNoFieldClaimsIt)
{
    struct Case
    {
        const char* where;
        QWidget* field;
        int key;
        int saves;
        int tagActions;
    } const cases[] = {
        {"plain field", sheet.plain, Qt::Key_Return, 1, 0},
        {"plain field, keypad Enter", sheet.plain, Qt::Key_Enter, 1, 0},
        {"field with its own action", sheet.tag, Qt::Key_Return, 0, 1},
        {"field that keeps Return inert", sheet.inert, Qt::Key_Return, 0, 0},
        {"multi-line field", sheet.notes, Qt::Key_Return, 0, 0},
    };
    for (const Case& c : cases) {
        sheet.saves = 0;
        sheet.tagActions = 0;
        c.field->setFocus();
        press(c.field, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(sheet.saves, c.saves) << c.where;
        EXPECT_EQ(sheet.tagActions, c.tagActions) << c.where;
        EXPECT_TRUE(sheet.isVisible()) << c.where;
    }
    EXPECT_EQ(sheet.notes->toPlainText(), QStringLiteral("\n")) << "Return in a multi-line field is a new line";

    // The primary has the default look, but a disabled one is not run by Return either.
    EXPECT_TRUE(sheet.primaryButton()->isDefault());
    sheet.setPrimaryEnabled(false);
    press(sheet.plain, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 0);
}

TEST_F(SheetDialogTest, EscapeCancelsFromAnyField)
{
    for (QWidget* field :
         {static_cast<QWidget*>(sheet.plain), static_cast<QWidget*>(sheet.tag), static_cast<QWidget*>(sheet.notes)}) {
        sheet.setResult(-1);
        sheet.show();
        field->setFocus();
        press(field, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_EQ(sheet.saves, 0);
        EXPECT_EQ(sheet.tagActions, 0);
    }
    sheet.show();
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Edit thing"));
    EXPECT_EQ(sheet.headingLabel()->text(), QStringLiteral("Edit thing"));
}

TEST_F(SheetDialogTest, BusyDisablesThePrimaryAndShowsTheIndicatorUntilItEnds)
{
    EXPECT_TRUE(sheet.busyIndicator()->isHidden());
    sheet.setBusy(true);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    EXPECT_TRUE(sheet.busyIndicator()->isVisible());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled()) << "a busy sheet can still be left";
    press(sheet.plain, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 0);

    // The form's own rule and busy both hold: whichever ends first leaves the other in force.
    sheet.setPrimaryEnabled(false);
    sheet.setBusy(false);
    EXPECT_TRUE(sheet.busyIndicator()->isHidden());
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    sheet.setBusy(true);
    sheet.setPrimaryEnabled(true);
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    sheet.setBusy(false);
    EXPECT_TRUE(sheet.primaryButton()->isEnabled());
    press(sheet.plain, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 1);
}

// The primary pressed to start the sheet's work keeps the keyboard while it is off for it, and holds
// it still when the work ends; Tab moves on from it meanwhile.
TEST_F(SheetDialogTest, ThePrimaryPressedForTheSheetsWorkKeepsTheKeyboard)
{
    sheet.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.isActiveWindow(); }));
    QObject::connect(sheet.primaryButton(), &QPushButton::clicked, &sheet, [this] { sheet.setBusy(true); });
    QPushButton* primary = sheet.primaryButton();
    primary->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), primary);
    press(primary, Qt::Key_Space);
    ASSERT_TRUE(sheet.isBusy());
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), primary);
    sheet.setBusy(false);
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), primary);

    sheet.setBusy(true);
    press(primary, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), primary);
    sheet.setBusy(false);
}

TEST_F(SheetDialogTest, ErrorLineIsPlainTextShownOnlyWithAMessageAndReadOut)
{
    ErrorLine* line = sheet.errorLine();
    EXPECT_TRUE(line->isHidden());
    const QString message = QStringLiteral("Server said <b>no</b> & gave up");
    sheet.setError(message);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(sheet.error(), message);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_EQ(line->palette().color(QPalette::WindowText), Theme::red());
    // Read out as a notification (it says nothing itself) holding the message as a label.
    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(line);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(sheetAccessibleText(line, QAccessible::Name), QString());
    ASSERT_EQ(notification->childCount(), 1);
    QAccessibleInterface* text = notification->child(0);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), message);
    EXPECT_EQ(text->text(QAccessible::Description), QStringLiteral("Error"));
    EXPECT_FALSE(text->state().invisible);
    EXPECT_EQ(notification->indexOfChild(text), 0);
    EXPECT_EQ(text->parent(), notification);

    sheet.setError(QString());
    EXPECT_TRUE(line->isHidden());
    EXPECT_TRUE(sheet.error().isEmpty());
}

TEST_F(SheetDialogTest, AnotherFooterButtonCanBecomeThePrimary)
{
    auto* add = new QPushButton(QStringLiteral("Add"), &sheet);
    int adds = 0;
    QObject::connect(add, &QPushButton::clicked, [&] { ++adds; });
    sheet.addFooterWidget(add);
    sheet.setPrimaryButton(add);
    QCoreApplication::processEvents(); // a widget added to a shown sheet appears from the event loop
    EXPECT_EQ(sheet.primaryButton(), add);
    EXPECT_TRUE(add->isDefault());
    press(sheet.plain, Qt::Key_Return);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(sheet.saves, 0);

    sheet.setBusy(true);
    EXPECT_FALSE(add->isEnabled());
    sheet.setBusy(false);
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(SheetDialogTest, FooterWidgetsTakeTheirPlaceAroundCancelAndThePrimary)
{
    auto* caption = new QLabel(QStringLiteral("Total"), &sheet);
    auto* remove = new QPushButton(QStringLiteral("Delete"), &sheet);
    auto* archive = new QPushButton(QStringLiteral("Archive"), &sheet);
    auto* extra = new QPushButton(QStringLiteral("Try again"), &sheet);
    // Added out of order: each side keeps its own order whatever came before.
    sheet.addFooterWidget(caption, SheetDialog::FooterSide::Leading);
    sheet.addFooterWidget(remove, SheetDialog::FooterSide::BeforeCancel);
    sheet.addFooterWidget(extra, SheetDialog::FooterSide::Trailing);
    sheet.addFooterWidget(archive, SheetDialog::FooterSide::BeforeCancel);
    QCoreApplication::processEvents();

    const QList<QWidget*> expected{remove, archive, sheet.cancelButton(), caption, extra, sheet.primaryButton()};
    for (qsizetype i = 1; i < expected.size(); ++i)
        EXPECT_LT(expected.at(i - 1)->geometry().right(), expected.at(i)->geometry().left()) << i;
    EXPECT_EQ(remove->geometry().center().y(), sheet.cancelButton()->geometry().center().y());
}

namespace {

// A sheet whose body starts with controls a user does not type into (a caption, a pair of type
// buttons, a read-only line, a hidden field) before its first real field.
class FormSheet : public SheetDialog
{
public:
    FormSheet()
        : SheetDialog(QStringLiteral("Add thing"), QStringLiteral("Add"))
    {
        bodyLayout()->addWidget(new QLabel(QStringLiteral("Type"), body()));
        auto* kind = new QPushButton(QStringLiteral("Expense"), body());
        kind->setCheckable(true);
        bodyLayout()->addWidget(kind);
        auto* shown = new QLineEdit(QStringLiteral("fixed"), body());
        shown->setReadOnly(true);
        bodyLayout()->addWidget(shown);
        auto* hidden = new QLineEdit(body());
        hidden->hide();
        bodyLayout()->addWidget(hidden);
        amount = new QLineEdit(body());
        amount->setObjectName(QStringLiteral("amount"));
        bodyLayout()->addWidget(amount);
        note = new QLineEdit(body());
        note->setObjectName(QStringLiteral("note"));
        bodyLayout()->addWidget(note);
    }

    QLineEdit* amount = nullptr;
    QLineEdit* note = nullptr;
};

// Shows the sheet as the window a user works in and says which control holds the keyboard focus.
QWidget* focusOnOpening(SheetDialog& sheet)
{
    sheet.show();
    sheet.activateWindow();
    if (!test::waitUntil([&] { return sheet.isActiveWindow() && QApplication::focusWidget(); }))
        return nullptr;
    return QApplication::focusWidget();
}

} // namespace

TEST(SheetDialogFocus, OpensOnTheFirstFieldNeverOnAFooterButton)
{
    struct Case
    {
        const char* what;
        std::function<QWidget*(FormSheet&)> chosen; // the field the sheet names, if any
        std::function<QWidget*(FormSheet&)> expected;
    };
    const Case cases[] = {
        {"the first field a user types into", {}, [](FormSheet& s) { return s.amount; }},
        {"the field the sheet names", [](FormSheet& s) { return s.note; }, [](FormSheet& s) { return s.note; }},
        {"a field the sheet focused itself",
         [](FormSheet& s) {
             s.note->setFocus();
             return nullptr;
         },
         [](FormSheet& s) { return s.note; }},
    };
    for (const Case& c : cases) {
        FormSheet sheet;
        if (c.chosen) {
            if (QWidget* field = c.chosen(sheet))
                sheet.setInitialFocus(field);
        }
        QWidget* focused = focusOnOpening(sheet);
        ASSERT_NE(focused, nullptr) << c.what;
        EXPECT_EQ(focused, c.expected(sheet)) << c.what << ": " << qPrintable(focused->objectName());
        EXPECT_NE(focused, sheet.cancelButton()) << c.what;
        EXPECT_NE(focused, sheet.primaryButton()) << c.what;
        sheet.reject();
    }
}

namespace {

// A form taller than its fixed-size sheet, in the body's scrolling part.
class LongFormSheet : public SheetDialog
{
public:
    LongFormSheet()
        : SheetDialog(QStringLiteral("Long form"), QStringLiteral("Save"))
    {
        setFixedSize(420, 320);
        auto* form = new QWidget(body());
        auto* column = new QVBoxLayout(form);
        for (int i = 0; i < 12; ++i) {
            auto* field = new QLineEdit(form);
            field->setObjectName(QStringLiteral("field%1").arg(i));
            field->setAccessibleName(QStringLiteral("Field %1").arg(i));
            column->addWidget(field);
            fields.append(field);
        }
        scroll = addScrollingBody(form, QStringLiteral("formScroll"));
    }

    QList<QLineEdit*> fields;
    QScrollArea* scroll = nullptr;
};

} // namespace

// The body's scrolling part scrolls up and down only, its content as wide as the body; the sheet
// opens on the first field in it, Tab brings a field below the edge into view, and a screen reader
// reads the part as a group named by the sheet whose viewport never claims the focus.
TEST(SheetDialogScrollingBody, ScrollsUpAndDownOnlyAndKeepsTheFocusOnItsFields)
{
    LongFormSheet sheet;
    ASSERT_EQ(focusOnOpening(sheet), sheet.fields.first());
    QScrollArea* scroll = sheet.scroll;
    EXPECT_EQ(scroll->parentWidget(), sheet.body());
    EXPECT_EQ(scroll->objectName(), QStringLiteral("formScroll"));
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form fits: nothing to scroll";

    QLineEdit* last = sheet.fields.last();
    for (int i = 1; i < sheet.fields.size(); ++i)
        press(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), last);
    const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the focused field stays out of view";

    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->role(), QAccessible::Grouping);
    EXPECT_EQ(area->text(QAccessible::Name), QStringLiteral("Long form"));
    QAccessibleInterface* viewport = QAccessible::queryAccessibleInterface(scroll->viewport());
    ASSERT_NE(viewport, nullptr);
    EXPECT_FALSE(viewport->state().focused);
    EXPECT_FALSE(viewport->state().focusable);
    sheet.reject();
}

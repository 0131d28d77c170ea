// The editor's fields as a person uses them: Return in the person field, typing over the shown
// amount, a currency picker that shows whole names, a chosen type that looks chosen.
#include "ChildByName.h"
#include "EditorDriving.h"
#include "EventLoop.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// Gives each test a temporary store and a scoped clock. stored() makes the store hold one 25-unit
// expense for tests that edit an existing transaction, and showActive(), typeKeys() and
// pressReturn() make the focus and key events that the tests check.
class EditorFieldsTest : public ::testing::Test
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;

    // Replaces all stored transactions with this one and returns it, so the editor opens on a
    // transaction the store already holds and the store can show afterwards what was saved.
    Transaction stored()
    {
        Transaction t = tx(QStringLiteral("Market"), 25, TxType::Expense, utc(2026, 3, 4));
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {t}; });
        return t;
    }

    // Focus only behaves as on screen in an active window, so the test stops at once if the window
    // never becomes active.
    static void showActive(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    }

    // Each character goes straight to the target as a press with key code 0 and only its text,
    // with no release, so the widget reads the text itself and focus routing is skipped.
    static void typeKeys(QWidget* target, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
        }
    }

    // A bare Return press sent to one widget; which action it triggers depends on that widget, and
    // the person-field test relies on this.
    static void pressReturn(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }

    // How the amount field gets the focus.
    struct Gesture
    {
        const char* name;
        std::function<void(QDoubleSpinBox*)> focus;
    };
    // Each amount test repeats its check for every gesture, so replacing the shown value is
    // checked for focus by tab, by code and by mouse.
    static QList<Gesture> gestures()
    {
        return {
            {"tab", [](QDoubleSpinBox* f) { f->setFocus(Qt::TabFocusReason); }},
            {"programmatic", [](QDoubleSpinBox* f) { f->setFocus(Qt::OtherFocusReason); }},
            {"click before the digits",
             [](QDoubleSpinBox* f) {
                 // A real click focuses first (as the pointer's press arrives), then the line
                 // edit handles the press and places its cursor.
                 f->setFocus(Qt::MouseFocusReason);
                 QWidget* edit = f->findChild<QLineEdit*>();
                 // Four pixels from the left at half height puts the press before the digits; the
                 // typed value must still replace the old one, not land ahead of it.
                 const QPoint pos(4, edit->height() / 2);
                 const QPoint global = edit->mapToGlobal(pos);
                 QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton,
                                   Qt::NoModifier);
                 // Press and release go to the inner line edit, as a real click's do, so its
                 // cursor handling runs after the focus change above.
                 QCoreApplication::sendEvent(edit, &press);
                 QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                                     Qt::NoModifier);
                 QCoreApplication::sendEvent(edit, &release);
             }},
        };
    }
};

} // namespace

TEST_F(EditorFieldsTest, ReturnInThePersonFieldAddsThePersonAndKeepsTheEditorOpen)
{
    const Transaction t = stored();
    TransactionEditorSheet editor(*store, t, false);
    showActive(&editor);
    auto* person = test::child<ContactField>(editor, "companionField");
    ASSERT_NE(person, nullptr);
    QLineEdit* field = person->lineEdit();
    field->setFocus();
    typeKeys(field, QStringLiteral("Oru"));
    pressReturn(field);
    // Lets queued work from the Return run before the checks that the sheet stayed open.
    QCoreApplication::processEvents();

    EXPECT_TRUE(editor.isVisible());
    // Still 0, the value before any accept; together with isVisible this shows that Return did not
    // close the sheet.
    EXPECT_EQ(editor.result(), 0);
    EXPECT_EQ(editor.transaction().companions, QStringList{QStringLiteral("Oru")});
    // The field is emptied after the person is added, ready for the next name.
    EXPECT_TRUE(field->text().isEmpty());
    // Nothing saved yet; the new person is a contact at once, as with the button.
    EXPECT_TRUE(store->data().transactions.at(0).companions.isEmpty());
    ASSERT_EQ(store->data().contacts.size(), 1);
    EXPECT_EQ(store->data().contacts.at(0).name, QStringLiteral("Oru"));

    // Return in the tag field still adds the tag, and Return elsewhere still saves.
    QLineEdit* tag = test::child<QLineEdit>(editor, "tagField");
    tag->setFocus();
    typeKeys(tag, QStringLiteral("trip"));
    pressReturn(tag);
    EXPECT_EQ(editor.transaction().tags, QStringList{QStringLiteral("trip")});
    EXPECT_TRUE(editor.isVisible());
    QLineEdit* note = test::child<QLineEdit>(editor, "noteField");
    note->setFocus();
    pressReturn(note);
    // Return in the note field accepts the sheet, and only this saves the companion into the
    // stored transaction.
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_EQ(store->data().transactions.at(0).companions, QStringList{QStringLiteral("Oru")});
}

TEST_F(EditorFieldsTest, TypingIntoTheAmountReplacesTheShownValueHoweverItGetsTheFocus)
{
    for (const Gesture& gesture : gestures()) {
        SCOPED_TRACE(gesture.name);
        // A new editor for each gesture, so every pass starts from the shown 0.00.
        TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
        showActive(&editor);
        auto* amount = test::child<QDoubleSpinBox>(editor, "amountField");
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->text(), QStringLiteral("0.00"));
        // The editor opens on the amount; the gesture brings the focus back from another field.
        test::child<QLineEdit>(editor, "noteField")->setFocus(Qt::TabFocusReason);
        // Makes sure the gesture, and not the editor's own opening focus, is what brings the focus
        // to the amount.
        ASSERT_FALSE(amount->hasFocus());
        gesture.focus(amount);
        QCoreApplication::processEvents();
        ASSERT_TRUE(amount->hasFocus());
        typeKeys(amount, QStringLiteral("12.40"));
        // Exactly 12.40 means the typed digits replaced the shown 0.00 instead of joining it.
        EXPECT_DOUBLE_EQ(amount->value(), 12.40);
        EXPECT_DOUBLE_EQ(editor.transaction().amount, 12.40);
    }
}

TEST_F(EditorFieldsTest, TypingIntoASplitAmountReplacesTheShownValue)
{
    for (const Gesture& gesture : gestures()) {
        SCOPED_TRACE(gesture.name);
        Transaction t = stored();
        TransactionEditorSheet editor(*store, t, false);
        showActive(&editor);
        test::toggleSwitch(&editor, "splitToggle");
        test::clickButton(&editor, "addSplitButton");
        test::clickButton(&editor, "addSplitButton"); // the second part starts at 0.00
        QCoreApplication::processEvents();
        QList<QDoubleSpinBox*> parts = editor.findChildren<QDoubleSpinBox*>(QStringLiteral("splitAmount"));
        parts.removeIf([](QDoubleSpinBox* part) { return !part->isVisible(); }); // rows on their way out
        ASSERT_EQ(parts.size(), 2);
        // Picks the part at 0.00 by its value instead of its position in the list; the other part
        // holds the stored 25.
        QDoubleSpinBox* second = parts.at(1)->value() == 0 ? parts.at(1) : parts.at(0);
        second->ensurePolished();
        gesture.focus(second);
        QCoreApplication::processEvents();
        ASSERT_TRUE(second->hasFocus());
        typeKeys(second, QStringLiteral("7.25"));
        EXPECT_DOUBLE_EQ(second->value(), 7.25);
        // The total is the 25 already in the first part plus the 7.25 typed, so the typed value
        // replaced the 0.00.
        EXPECT_DOUBLE_EQ(editor.splitTotal(), 25 + 7.25);
    }
}

TEST_F(EditorFieldsTest, TheCurrencyPickerShowsItsLongestEntryWhole)
{
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    showActive(&editor);
    QComboBox* currency = test::child<CurrencyPicker>(editor, "currencyField")->comboBox();
    ASSERT_GT(currency->count(), 0);
    // Builds the option the style uses to lay out a closed, non-editable combo with a frame, to
    // get the text area's width at the picker's current size.
    QStyleOptionComboBox option;
    option.initFrom(currency);
    option.editable = false;
    option.frame = true;
    option.rect = currency->rect();
    const QRect field =
        currency->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, currency);
    for (int i = 0; i < currency->count(); ++i) {
        const QString entry = currency->itemText(i);
        // Every entry must fit that width in the picker's own font, so no currency name is cut off
        // once it is chosen.
        EXPECT_GE(field.width(), currency->fontMetrics().horizontalAdvance(entry)) << entry.toStdString();
    }
    // The picker must also lie wholly inside the editor, so the entries do not fit only because
    // the picker runs past the sheet's edge.
    EXPECT_TRUE(editor.rect().contains(QRect(currency->mapTo(&editor, QPoint(0, 0)), currency->size())));
}

TEST_F(EditorFieldsTest, TheChosenTypeLooksChosenInTheAccentAndTheOtherDoesNot)
{
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    showActive(&editor);
    auto* expense = test::child<QPushButton>(editor, "typeExpense");
    auto* income = test::child<QPushButton>(editor, "typeIncome");
    ASSERT_TRUE(expense && income);
    ASSERT_TRUE(expense->isChecked() && expense->isEnabled());
    auto fillOf = [](QPushButton* button) {
        // Inside the segment, clear of its edge and its centred text.
        const QImage picture = button->grab().toImage();
        // Example: on a 100 by 30 grab this reads the pixel at (10, 15).
        return picture.pixelColor(picture.width() / 10, picture.height() / 2);
    };
    auto near = [](const QColor& a, const QColor& b) {
        // Near means the red, green and blue differences add up to less than 24; (200,100,50) and
        // (210,95,55) differ by 20 and count as near.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
    };
    EXPECT_TRUE(near(fillOf(expense), Theme::brand())) << fillOf(expense).name().toStdString();
    EXPECT_FALSE(near(fillOf(income), Theme::brand())) << fillOf(income).name().toStdString();

    // After the click the two segments must swap looks: income takes the accent and expense loses
    // it.
    income->click();
    EXPECT_TRUE(near(fillOf(income), Theme::brand())) << fillOf(income).name().toStdString();
    EXPECT_FALSE(near(fillOf(expense), Theme::brand())) << fillOf(expense).name().toStdString();
}

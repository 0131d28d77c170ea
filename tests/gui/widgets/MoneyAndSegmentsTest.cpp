// The shared money field and segmented control.
#include "EventLoop.h"

#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kv;

namespace {

// Builds a shown, active window holding the money field and a second line edit. Focus starts on
// the second edit, so each gesture moves focus into the field.
struct MoneyHarness
{
    QWidget window;
    // Both edits are made with new and reparented into the window by the layout, so the window
    // deletes them.
    MoneyField* field = new MoneyField;
    QLineEdit* other = new QLineEdit;

    MoneyHarness()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Waits for the window to become active, since focus changes in an inactive window do not
        // make hasFocus true.
        EXPECT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
        other->setFocus();
    }

    void type(const QString& text)
    {
        for (const QChar c : text) {
            // Key code 0 with the character as text, sent straight to the field: it gets the
            // characters whatever the keyboard layout, and whichever child holds focus.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &key);
        }
    }
};

bool near(const QColor& a, const QColor& b)
{
    // Sums the absolute red, green and blue differences and ignores alpha. (10, 5, 6) apart sums
    // to 21 and counts as near; (10, 10, 10) sums to 30 and does not.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

QColor fillOf(QWidget* segment)
{
    const QImage picture = segment->grab().toImage();
    // Reads one pixel a tenth of the way across and halfway down the grabbed image, for a 100 by
    // 30 segment pixel (10, 15).
    return picture.pixelColor(picture.width() / 10, picture.height() / 2);
}

} // namespace

// For each way focus can arrive, the typed digits must replace the amount shown and not be
// inserted into it.
TEST(MoneyField, TypingReplacesTheShownAmountWhateverGaveTheFocus)
{
    const QList<std::pair<const char*, std::function<void(MoneyField*)>>> gestures = {
        {"tab", [](MoneyField* f) { f->setFocus(Qt::TabFocusReason); }},
        {"backtab", [](MoneyField* f) { f->setFocus(Qt::BacktabFocusReason); }},
        {"programmatic", [](MoneyField* f) { f->setFocus(Qt::OtherFocusReason); }},
        {"window activation", [](MoneyField* f) { f->setFocus(Qt::ActiveWindowFocusReason); }},
        {"popup closing", [](MoneyField* f) { f->setFocus(Qt::PopupFocusReason); }},
        {"click",
         [](MoneyField* f) {
             // A real click focuses first (as the pointer's press arrives), then the line edit
             // handles the press and places its cursor.
             f->setFocus(Qt::MouseFocusReason);
             QWidget* edit = f->findChild<QLineEdit*>();
             const QPoint pos(3, edit->height() / 2);
             QMouseEvent press(QEvent::MouseButtonPress, pos, edit->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(edit, &press);
             QMouseEvent release(QEvent::MouseButtonRelease, pos, edit->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                                 Qt::NoModifier);
             QApplication::sendEvent(edit, &release);
         }},
    };
    for (const auto& [name, focus] : gestures) {
        SCOPED_TRACE(name);
        MoneyHarness h;
        // Zero is set first, so an amount is shown. Typing "12.40" gives 12.40 only if that amount
        // was replaced.
        h.field->setValue(0);
        focus(h.field);
        QApplication::processEvents();
        ASSERT_TRUE(h.field->hasFocus());
        h.type(QStringLiteral("12.40"));
        EXPECT_DOUBLE_EQ(h.field->value(), 12.40);

        // Leaving and coming back selects the new amount again.
        h.other->setFocus();
        focus(h.field);
        QApplication::processEvents();
        // A single "3" must give 3.0 and not be merged with the 12.40 already shown.
        h.type(QStringLiteral("3"));
        EXPECT_DOUBLE_EQ(h.field->value(), 3.0);
    }
}

// Checks the defaults (two decimals, a minimum of zero, kMaximum as the top), then that each text
// here is Invalid and never merely Intermediate.
TEST(MoneyField, RefusesTextThatIsNotAFiniteAmount)
{
    MoneyField field;
    EXPECT_EQ(field.decimals(), 2);
    EXPECT_EQ(field.minimum(), 0.0);
    EXPECT_EQ(field.maximum(), MoneyField::kMaximum);
    for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e400"),
                                QStringLiteral("Infinity"), QStringLiteral("12abc")}) {
        QString copy = text;
        // The cursor is set at the end, as if the whole text had just been typed. A copy is passed
        // because validate may change its arguments.
        int pos = int(copy.size());
        EXPECT_EQ(field.validate(copy, pos), QValidator::Invalid) << text.toStdString();
    }
    QString fine = QStringLiteral("1,234.50");
    int pos = int(fine.size());
    EXPECT_EQ(field.validate(fine, pos), QValidator::Acceptable);
    // The accepted text must also convert to a finite value.
    EXPECT_TRUE(std::isfinite(field.valueFromText(fine)));
}

TEST(SegmentedControl, TheChosenSegmentIsFilledWithTheAccentAndNoneWhenNothingIsChosen)
{
    SegmentedControl control(QStringLiteral("Type"), {QStringLiteral("Expense"), QStringLiteral("Income")});
    control.resize(240, 30);
    control.show();
    int activated = -1;
    // Records the index each activated signal carries, starting from -1 for none.
    QObject::connect(&control, &SegmentedControl::activated, [&](int i) { activated = i; });

    control.setCurrentIndex(0);
    // On failure, the sampled colour's name is streamed.
    EXPECT_TRUE(near(fillOf(control.segment(0)), Theme::brand())) << fillOf(control.segment(0)).name().toStdString();
    EXPECT_FALSE(near(fillOf(control.segment(1)), Theme::brand()));
    // setCurrentIndex does not emit activated, so the record stays at -1.
    EXPECT_EQ(activated, -1);

    // A click on the chosen segment keeps it chosen; a click on the other moves the choice.
    control.segment(0)->click();
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_TRUE(control.segment(0)->isChecked());
    control.segment(1)->click();
    // Clicking the other segment emits activated with its index and moves the accent fill to it.
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(near(fillOf(control.segment(1)), Theme::brand()));
    EXPECT_FALSE(near(fillOf(control.segment(0)), Theme::brand()));

    // A value the segments do not offer: neither looks chosen.
    control.setCurrentIndex(-1);
    EXPECT_FALSE(near(fillOf(control.segment(0)), Theme::brand()));
    EXPECT_FALSE(near(fillOf(control.segment(1)), Theme::brand()));
    // With index -1, neither segment is checked.
    EXPECT_FALSE(control.segment(0)->isChecked() || control.segment(1)->isChecked());
}

TEST(SegmentedControl, ScreenReadersHearAChoiceOfRadioButtons)
{
    SegmentedControl control(QStringLiteral("Type"), {QStringLiteral("Expense"), QStringLiteral("Income")});
    control.show();
    control.setCurrentIndex(1);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&control);
    // The group is named by the control's title.
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Type"));
    for (int i = 0; i < control.count(); ++i) {
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(control.segment(i));
        EXPECT_EQ(segment->role(), QAccessible::RadioButton);
        // Each segment is a radio button, and only the current one, index 1, reads as checked.
        EXPECT_EQ(segment->state().checked, i == 1);
    }
}

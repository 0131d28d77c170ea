#include "AccessibleTree.h"
#include "ChildByName.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/MicButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kv;

namespace {

// Whether the date field's calendar is up on screen.
bool calendarShown(const CalendarPickerField& field)
{
    return test::child<QFrame>(field, "calendarPopup")->isVisible();
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

Contact contact(const QString& name, const QString& source = QStringLiteral("manual"), const QString& email = {})
{
    Contact c;
    c.name = name;
    c.source = source;
    c.email = email;
    return c;
}

// A window with the field and a second focusable control, shown so focus events happen.
struct ContactHarness
{
    test::TempStore store;
    QWidget window;
    ContactField* field = nullptr;
    QLineEdit* other = nullptr;

    explicit ContactHarness(const QList<Contact>& contacts)
    {
        store->edit(DocumentChange::Contacts, [&](AppData& d) { d.contacts = contacts; });
        auto* layout = new QVBoxLayout(&window);
        field = new ContactField(*store, QStringLiteral("Merchant"));
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        QApplication::processEvents();
    }

    void focusField()
    {
        field->lineEdit()->setFocus();
        QApplication::processEvents();
    }

    // The suggestion rows the list shows, top to bottom; rows being replaced hide at once.
    QList<QPushButton*> shownRows() const
    {
        return test::children<QPushButton>(field, QStringLiteral("contactSuggestion"));
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (QPushButton* row : shownRows())
            names << test::child<QLabel>(row, "contactName")->text();
        return names;
    }
};

} // namespace

TEST(ContactField, FocusingAnEmptyFieldShowsTheFirstSixInStoredOrder)
{
    QList<Contact> ten;
    for (int i = 0; i < 10; ++i)
        ten << contact(QStringLiteral("Person %1").arg(i));
    ContactHarness h(ten);
    EXPECT_FALSE(h.field->suggestionListVisible());
    h.focusField();
    EXPECT_EQ(h.shownNames(), QStringList({"Person 0", "Person 1", "Person 2", "Person 3", "Person 4", "Person 5"}));
}

TEST(ContactField, TypingFiltersIgnoringCaseAndHidesWhenNothingMatches)
{
    ContactHarness h({contact(QStringLiteral("Ama Mensah")), contact(QStringLiteral("Kofi Boateng")),
                      contact(QStringLiteral("Amelia Ward"))});
    h.focusField();
    h.field->lineEdit()->insert(QStringLiteral("am"));
    EXPECT_EQ(h.shownNames(), QStringList({"Ama Mensah", "Amelia Ward"}));
    h.field->lineEdit()->insert(QStringLiteral("zz"));
    EXPECT_FALSE(h.field->suggestionListVisible());
    EXPECT_TRUE(h.field->lineEdit()->hasFocus()); // still focused: a match shows again
    h.field->lineEdit()->backspace();
    h.field->lineEdit()->backspace();
    EXPECT_EQ(h.shownNames(), QStringList({"Ama Mensah", "Amelia Ward"}));
}

TEST(ContactField, RowsMarkGoogleContactsAndShowEmailOnlyWhenPresent)
{
    ContactHarness h({contact(QStringLiteral("G One"), QStringLiteral("google"), QStringLiteral("g@example.com")),
                      contact(QStringLiteral("M Two"), QStringLiteral("mac")),
                      contact(QStringLiteral("Manual Three"))});
    h.focusField();
    const auto rows = h.field->findChildren<QPushButton*>(QStringLiteral("contactSuggestion"));
    QList<QPushButton*> visible;
    for (auto* r : rows)
        if (!r->isHidden())
            visible << r;
    ASSERT_EQ(visible.size(), 3);
    auto symbolOf = [](QPushButton* row) {
        return test::child<QLabel>(row, "contactSymbol")->property("symbol").toString();
    };
    EXPECT_EQ(symbolOf(visible[0]), QStringLiteral("person.crop.circle.badge.checkmark"));
    EXPECT_EQ(symbolOf(visible[1]), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(symbolOf(visible[2]), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(test::child<QLabel>(visible[0], "contactEmail")->text(), QStringLiteral("g@example.com"));
    EXPECT_TRUE(visible[1]->findChildren<QLabel*>(QStringLiteral("contactEmail")).isEmpty());
    // A row has no text of its own; screen readers read the contact it offers.
    EXPECT_EQ(accessibleName(visible[0]), QStringLiteral("G One, g@example.com"));
    EXPECT_EQ(accessibleName(visible[1]), QStringLiteral("M Two"));
}

TEST(ContactField, ChoosingCopiesTheNameExactlyAndFocusLossHidesTheList)
{
    ContactHarness h({contact(QStringLiteral("  Ama  Mensah ")), contact(QStringLiteral("Kofi"))});
    h.focusField();
    h.field->lineEdit()->insert(QStringLiteral("ama"));
    const auto rows = h.field->findChildren<QPushButton*>(QStringLiteral("contactSuggestion"));
    QPushButton* row = nullptr;
    for (auto* r : rows)
        if (!r->isHidden())
            row = r;
    ASSERT_NE(row, nullptr);
    row->click();
    QApplication::processEvents();
    EXPECT_EQ(h.field->text(), QStringLiteral("  Ama  Mensah "));
    // The field kept the focus, so the text change shows the list again, filtered by the name.
    EXPECT_TRUE(h.field->lineEdit()->hasFocus());
    EXPECT_TRUE(h.field->suggestionListVisible());
    EXPECT_EQ(h.shownNames(), QStringList({"  Ama  Mensah "}));

    // Choosing the name already typed changes no text: the list stays hidden.
    h.shownRows().first()->click();
    QApplication::processEvents();
    EXPECT_EQ(h.field->text(), QStringLiteral("  Ama  Mensah "));
    EXPECT_FALSE(h.field->suggestionListVisible());
    EXPECT_TRUE(h.shownRows().isEmpty());

    // Typing again while focused shows the list filtered by the text.
    h.field->lineEdit()->backspace();
    EXPECT_TRUE(h.field->suggestionListVisible());

    h.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(h.field->suggestionListVisible());
    EXPECT_EQ(h.field->text(), QStringLiteral("  Ama  Mensah"));
}

// While the suggestions show under the field, a screen reader hears the field alone focused: the
// box of suggestions and its rows never say they hold the focus, as the keys move the highlight,
// and a click on a row leaves the keyboard in the field.
TEST(ContactField, OnlyTheFieldIsFocusedForAScreenReaderWhileSuggestionsShow)
{
    ContactHarness h(
        {contact(QStringLiteral("Ama Mensah"), QStringLiteral("google"), QStringLiteral("ama@example.com")),
         contact(QStringLiteral("Amara Okafor"))});
    const QStringList field{test::describe(QAccessible::queryAccessibleInterface(h.field->lineEdit()))};
    h.focusField();
    ASSERT_TRUE(h.field->suggestionListVisible());
    EXPECT_EQ(test::focusedElements(&h.window), field);
    QTest::keyClicks(h.field->lineEdit(), QStringLiteral("am"));
    QTest::keyClick(h.field->lineEdit(), Qt::Key_Down);
    ASSERT_EQ(h.field->currentSuggestion(), 0);
    EXPECT_EQ(test::focusedElements(&h.window), field);
    QTest::mouseClick(h.shownRows().at(1), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(h.field->text(), QStringLiteral("Amara Okafor"));
    EXPECT_TRUE(h.field->lineEdit()->hasFocus());
    ASSERT_TRUE(h.field->suggestionListVisible());
    EXPECT_EQ(test::focusedElements(&h.window), field);
}

TEST(ContactField, NoContactsNeverShowsAList)
{
    ContactHarness h({});
    h.focusField();
    h.field->lineEdit()->insert(QStringLiteral("x"));
    EXPECT_FALSE(h.field->suggestionListVisible());
}

TEST(CalendarPickerField, ShowsAbbreviatedDateAndTodayAndDoneWork)
{
    EXPECT_EQ(CalendarPickerField::formatDate(QDate(2026, 2, 3), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Feb 3, 2026"));

    const QDateTime now(QDate(2026, 5, 20), QTime(9, 30), Qt::UTC);
    ScopedClock clock(now);
    CalendarPickerField field(QStringLiteral("Date"), QDateTime(QDate(2026, 2, 3), QTime(12, 0), Qt::UTC));
    field.show();
    QDateTime emitted;
    QObject::connect(&field, &CalendarPickerField::dateChanged, [&](const QDateTime& d) { emitted = d; });

    field.togglePopup();
    EXPECT_TRUE(calendarShown(field));
    test::child<QPushButton>(test::child<QFrame>(field, "calendarPopup"), "todayButton")->click();
    EXPECT_EQ(field.date(), now);
    EXPECT_EQ(emitted, now);
    EXPECT_TRUE(calendarShown(field));
    EXPECT_EQ(test::child<QPushButton>(field, "dateButton")->text(),
              CalendarPickerField::formatDate(QDate(2026, 5, 20)));

    // A day reached with the keyboard is written at once too, keeping the time of day.
    auto* calendar = test::child<QCalendarWidget>(test::child<QFrame>(field, "calendarPopup"), "calendar");
    ASSERT_NE(calendar, nullptr);
    auto* grid = calendar->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grid, &right);
    EXPECT_EQ(field.date(), QDateTime(QDate(2026, 5, 21), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(emitted, field.date());

    auto* done = test::child<QPushButton>(test::child<QFrame>(field, "calendarPopup"), "doneButton");
    EXPECT_TRUE(done->isDefault());
    done->click();
    EXPECT_FALSE(calendarShown(field));

    // Return closes it as Done does, also from "Today".
    auto* today = test::child<QPushButton>(test::child<QFrame>(field, "calendarPopup"), "todayButton");
    for (QWidget* focus : {static_cast<QWidget*>(today), static_cast<QWidget*>(grid)}) {
        field.togglePopup();
        ASSERT_TRUE(calendarShown(field));
        const QDateTime before = field.date();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focus, &enter);
        EXPECT_FALSE(calendarShown(field)) << focus->metaObject()->className();
        EXPECT_EQ(field.date(), before) << "Return on Today closes without pressing it";
    }
}

TEST(CurrencyPicker, RowsFollowTheCatalogueAndUnknownCodesSelectNothing)
{
    CurrencyPicker picker(QStringLiteral("Currency"), QStringLiteral("GHS"));
    QComboBox* combo = picker.comboBox();
    ASSERT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("USD — $ US Dollar"));
    EXPECT_EQ(combo->itemData(19).toString(), QStringLiteral("NZD"));
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("GHS"));

    QString changed;
    QObject::connect(&picker, &CurrencyPicker::codeChanged, [&](const QString& c) { changed = c; });
    picker.setCode(QStringLiteral("XYZ"));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(picker.code(), QStringLiteral("XYZ"));
    EXPECT_TRUE(changed.isEmpty());
    emit combo->activated(1);
    EXPECT_EQ(changed, QStringLiteral("EUR"));
    EXPECT_EQ(picker.code(), QStringLiteral("EUR"));
}

// A picker is read by its own name, not only by the entry it shows: with no entry chosen (a code
// outside the catalogue) it still says what it picks.
TEST(CurrencyPicker, HasANameOfItsOwnWithOrWithoutACaption)
{
    struct Case
    {
        const char* label;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"", "XYZ", "Currency"},
        {"", "EUR", "Currency"},
        {"Base currency", "XYZ", "Base currency"},
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* picker = new CurrencyPicker(QString::fromUtf8(c.label), QString::fromLatin1(c.code), &host);
        layout->addWidget(picker);
        host.show();
        EXPECT_EQ(test::ownComboName(picker->comboBox()), QString::fromLatin1(c.name)) << c.label << c.code;
        EXPECT_EQ(test::unnamedControls(&host).join(QStringLiteral("; ")).toStdString(), "") << c.label << c.code;
    }
}

// A picker that shortens its own text shows each entry whole, as code and symbol, or ending in "…",
// and never with its last letter cut: what it draws fits the room the style draws a picker's text
// in (its edit field less a pixel at each side), at every width it may be given.
TEST(ElidingPicker, WhatItShowsFitsItsTextRoomAtEveryWidth)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* currencies = new CurrencyPicker(QString(), QStringLiteral("USD"), &host);
    layout->addWidget(currencies);
    auto* wallets = new ElidingComboBox(&host);
    for (const char* name : {"M-Pesa", "Kenya Commercial Bank Westlands Branch Premier Savings and Current Ac 1",
                             "Equity Bank Joint Account"})
        wallets->addItem(QString::fromUtf8(name));
    layout->addWidget(wallets);
    host.show();

    struct Picker
    {
        ElidingComboBox* combo;
        int widest;
    };
    auto* currencyCombo = qobject_cast<ElidingComboBox*>(currencies->comboBox());
    ASSERT_NE(currencyCombo, nullptr);
    for (const Picker& picker : {Picker{currencyCombo, 280}, Picker{wallets, 560}}) {
        ElidingComboBox* combo = picker.combo;
        for (int entry = 0; entry < combo->count(); ++entry) {
            combo->setCurrentIndex(entry);
            const QString full = combo->currentText();
            for (int width = combo->minimumSizeHint().width(); width <= picker.widest; ++width) {
                combo->resize(width, combo->height());
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = false;
                option.frame = combo->hasFrame();
                const QRect field =
                    combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
                const int room = field.width() - 2;
                const QString shown = combo->shownText();
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(shown), room)
                    << qPrintable(full) << " at " << width << " px shows " << qPrintable(shown);
                EXPECT_TRUE(shown == full || shown.endsWith(QStringLiteral("\u2026")) || full.startsWith(shown))
                    << qPrintable(full) << " at " << width << " px shows " << qPrintable(shown);
            }
        }
    }
}

// The check every screen's suite runs: a combo box named by nothing but its entry counts as unnamed,
// whether or not it has an entry now; its accessible name or a label naming it are enough.
TEST(AccessibleNames, AComboBoxNeedsANameBesideItsEntry)
{
    struct Case
    {
        const char* what;
        QStringList entries;
        QString accessibleName;
        QString label;
        bool named;
    };
    const Case cases[] = {
        {"empty, no name", {}, {}, {}, false},
        {"with entries, no name", {QStringLiteral("Monthly")}, {}, {}, false},
        {"empty, accessible name", {}, QStringLiteral("Goal"), {}, true},
        {"empty, with a label", {}, {}, QStringLiteral("Goal"), true},
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* combo = new QComboBox(&host);
        combo->addItems(c.entries);
        combo->setAccessibleName(c.accessibleName);
        if (!c.label.isEmpty()) {
            auto* label = new QLabel(c.label, &host);
            label->setBuddy(combo);
            layout->addWidget(label);
        }
        layout->addWidget(combo);
        host.show();
        EXPECT_EQ(test::unnamedControls(&host).isEmpty(), c.named) << c.what;
    }
}

namespace {

// Stands in for SpeechService: same property and slots.
class StandInSpeech : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)

public:
    bool failStart = false;
    int starts = 0;
    int stops = 0;
    bool isRecording() const { return m_recording; }

public slots:
    void start()
    {
        ++starts;
        if (!failStart)
            set(true);
    }
    void stop()
    {
        ++stops;
        set(false);
    }

signals:
    void isRecordingChanged(bool);

private:
    void set(bool value)
    {
        m_recording = value;
        emit isRecordingChanged(value);
    }
    bool m_recording = false;
};

} // namespace

TEST(MicButton, TogglesDictationAndFollowsTheRecordingFlag)
{
    StandInSpeech speech;
    MicButton button(&speech);
    EXPECT_EQ(button.symbol(), QStringLiteral("mic"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Dictate with your voice"));
    EXPECT_EQ(accessibleName(&button), QStringLiteral("Dictate with your voice")) << "a symbol-only button";

    button.click();
    EXPECT_EQ(speech.starts, 1);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Stop dictation"));
    EXPECT_EQ(button.symbol(), QStringLiteral("mic.fill"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Stop dictation"));
    EXPECT_EQ(accessibleName(&button), QStringLiteral("Stop dictation"));

    button.click();
    EXPECT_EQ(speech.stops, 1);
    EXPECT_EQ(button.symbol(), QStringLiteral("mic"));

    // A failed start leaves the idle look; the next press starts again.
    speech.failStart = true;
    button.click();
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Dictate with your voice"));
    button.click();
    EXPECT_EQ(speech.starts, 3);
    EXPECT_EQ(speech.stops, 1);
}

#include "FormFieldsTest.moc"

TEST(ContactField, ItsLabelIsARealLabelThatStaysWhileTextIsTyped)
{
    ContactHarness h({contact(QStringLiteral("Ama Mensah"))});
    auto visibleLabel = [&] {
        for (QLabel* label : h.field->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == QStringLiteral("Merchant") &&
                label->buddy() == h.field->lineEdit())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(visibleLabel());
    h.focusField();
    for (const QChar c : QStringLiteral("Ama")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(h.field->lineEdit(), &key);
    }
    QApplication::processEvents();
    ASSERT_EQ(h.field->text(), QStringLiteral("Ama"));
    EXPECT_TRUE(visibleLabel());
    // A screen reader reads the label as the field's name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(h.field->lineEdit())->text(QAccessible::Name),
              QStringLiteral("Merchant"));
}

// The calendar is a window a screen reader can read, and still closes as a popup does: on a press
// outside it, on Escape inside it, and on a press on its own button, which then does not open it
// again. The application lists it among its accessible windows while it shows.
TEST(CalendarPickerField, CalendarIsAReadableWindowThatClosesAsAPopupDoes)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* field = new CalendarPickerField(QStringLiteral("Due"), QDateTime(QDate(2026, 2, 3), QTime(12, 0), Qt::UTC));
    auto* other = new QLineEdit;
    column->addWidget(field);
    column->addWidget(other);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto listed = [] {
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; i < app->childCount(); ++i) {
            if (app->child(i)->text(QAccessible::Name) == QLatin1String("Due"))
                return true;
        }
        return false;
    };
    auto* grid = test::child<QFrame>(field, "calendarPopup")->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> closers = {
        {"press outside", [&] { QTest::mouseClick(other, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(grid, Qt::Key_Escape); }},
        {"press on its button",
         [&] { QTest::mouseClick(test::child<QPushButton>(field, "dateButton"), Qt::LeftButton); }},
    };
    for (const auto& [what, close] : closers) {
        QTest::mouseClick(test::child<QPushButton>(field, "dateButton"), Qt::LeftButton);
        ASSERT_TRUE(calendarShown(*field)) << what;
        EXPECT_TRUE(test::child<QFrame>(field, "calendarPopup")->isWindow());
        EXPECT_TRUE(listed()) << what;
        close();
        EXPECT_FALSE(calendarShown(*field)) << what;
        EXPECT_TRUE(host.isVisible()) << what;
    }
}

// With the calendar up, a screen reader hears one control focused, its grid of days (and the day
// the grid holds current, as a list's current row), never the calendar or the popup around it.
TEST(CalendarPickerField, OnlyTheGridOfDaysIsFocusedForAScreenReader)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* field = new CalendarPickerField(QStringLiteral("Due"), QDateTime(QDate(2026, 2, 3), QTime(12, 0), Qt::UTC));
    column->addWidget(field);
    column->addWidget(new QLineEdit);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(test::child<QPushButton>(field, "dateButton"), Qt::LeftButton);
    ASSERT_TRUE(calendarShown(*field));
    auto* popup = test::child<QFrame>(field, "calendarPopup");
    auto* grid = popup->findChild<QTableView*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    QStringList focused = test::focusedElements(popup);
    // The day the grid holds current says so, as a list's current row does: one day, read as a
    // button as the Calendar page's days are.
    const QString day = QString::number(int(QAccessible::Button), 16);
    EXPECT_EQ(focused.removeIf([&](const QString& element) { return element.section(QLatin1Char(' '), 0, 0) == day; }),
              1);
    EXPECT_EQ(focused, QStringList{test::describe(QAccessible::queryAccessibleInterface(grid))});
    // Read as a group named by the calendar, around its parts.
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(test::child<QWidget>(popup, "calendar"));
    EXPECT_EQ(calendar->role(), QAccessible::Grouping);
    EXPECT_EQ(calendar->text(QAccessible::Name), QStringLiteral("Calendar"));
}

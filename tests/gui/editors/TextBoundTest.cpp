// Every free-text field whose text goes into the document (the editors, the quick add, the first-run
// flow, Settings) keeps at most the 4,000 UTF-16 units the data file, the imports and QuorbMCP keep: a paste of 4,001
// keeps the first 4,000, and a key typed at the bound adds nothing. One-line fields and multi-line areas alike, through
// the keyboard, the clipboard and the field's setter, and the cut always falls between whole characters: an emoji
// astride the bound is left out whole, never kept as half a surrogate pair that the data file would write as U+FFFD.
#include "ChildByName.h"
#include "EventLoop.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/model/Plausible.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/settings/CategoryColumn.h"
#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/GoogleContactsSection.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/ProfileSection.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/SheetDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kv;

namespace {

struct BoundedField
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(AppStore&)> open;
    // The field's object name; a ContactField's line edit is reached through the field.
    const char* field;
    bool contactField = false;
};

// The first-run flow over a window of its own, on its page that asks for the user's name.
std::unique_ptr<QWidget> onboardingBasics(AppStore& store)
{
    auto host = std::make_unique<QWidget>();
    host->resize(1000, 640);
    auto* view = new OnboardingView(store, host.get(), OnboardingView::Options{0});
    view->show();
    const QList<QPushButton*> buttons = view->findChildren<QPushButton*>();
    const auto start = std::find_if(buttons.cbegin(), buttons.cend(),
                                    [](const QPushButton* b) { return b->text() == QStringLiteral("Get started"); });
    EXPECT_NE(start, buttons.cend());
    if (start != buttons.cend())
        (*start)->click();
    return host;
}

template <typename Sheet, typename Record>
std::function<std::unique_ptr<QWidget>(AppStore&)> editorOf(Record record = {})
{
    return [record](AppStore& store) { return std::make_unique<Sheet>(store, record, true); };
}

const BoundedField kFields[] = {
    {"TransactionPayee",
     [](AppStore& s) {
         return std::make_unique<TransactionEditorSheet>(s, TransactionEditorSheet::newTransaction(s), true);
     },
     "payeeField", true},
    {"TransactionNote",
     [](AppStore& s) {
         return std::make_unique<TransactionEditorSheet>(s, TransactionEditorSheet::newTransaction(s), true);
     },
     "noteField"},
    {"TransactionTag",
     [](AppStore& s) {
         return std::make_unique<TransactionEditorSheet>(s, TransactionEditorSheet::newTransaction(s), true);
     },
     "tagField"},
    {"WalletName", [](AppStore& s) { return std::make_unique<WalletEditorSheet>(s, Account{}, true); },
     "walletNameField"},
    {"WalletNote", [](AppStore& s) { return std::make_unique<WalletEditorSheet>(s, Account{}, true); },
     "walletNoteField"},
    {"DebtTitle", editorOf<DebtEditorSheet, Debt>(), "debtTitle"},
    {"DebtCounterparty", editorOf<DebtEditorSheet, Debt>(), "debtCounterparty", true},
    {"DebtInterestNote", editorOf<DebtEditorSheet, Debt>(), "interestNote"},
    {"HoldingName", [](AppStore& s) { return std::make_unique<HoldingEditorSheet>(s, Holding{}, true); },
     "holdingNameField"},
    {"ContactName", [](AppStore& s) { return std::make_unique<ContactEditorSheet>(s, Contact{}, true); },
     "contactName"},
    {"BudgetNote", editorOf<BudgetEditorSheet, Budget>(), "noteField"},
    {"GoalName", editorOf<GoalEditorSheet, SavingsGoal>(), "nameField"},
    {"GoalDescription", editorOf<GoalEditorSheet, SavingsGoal>(), "descriptionField"},
    {"RecurringName", editorOf<RecurringEditorSheet, RecurringRule>(), "nameField"},
    {"WishName", editorOf<WishEditorSheet, WishlistItem>(), "nameField"},
    {"WishNote", editorOf<WishEditorSheet, WishlistItem>(), "noteField"},
    {"WishDescription", editorOf<WishEditorSheet, WishlistItem>(), "descriptionField"},
    {"TransferNote", [](AppStore& s) { return std::make_unique<TransferSheet>(s); }, "transferNote"},
    // The texts that go into the document from the quick add, the first-run flow and Settings.
    {"QuickAddPayee", [](AppStore& s) { return std::make_unique<QuickAddForm>(s); }, "payeeField"},
    {"OnboardingName", onboardingBasics, "onboardingName"},
    {"ProfileName", [](AppStore& s) { return std::make_unique<ProfileSection>(s); }, "userNameField"},
    {"NewCategory", [](AppStore& s) { return std::make_unique<CategoryColumn>(s, TxType::Expense); },
     "expenseCategoryField"},
    {"NewSubcategory", [](AppStore& s) { return std::make_unique<CategoryManagerSheet>(s); }, "subcategoryField"},
    {"MerchantName", [](AppStore& s) { return std::make_unique<MerchantLogosSheet>(s); }, "merchantNameField"},
    {"RuleText", [](AppStore& s) { return std::make_unique<RulesManagerSheet>(s); }, "ruleContainsField"},
    {"GoogleClientId", [](AppStore& s) { return std::make_unique<GoogleContactsSection>(s); }, "googleClientIdField"},
};

class TextBound : public ::testing::TestWithParam<BoundedField>
{
protected:
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    test::TempStore store;
};

void PrintTo(const BoundedField& field, std::ostream* out)
{
    *out << field.name;
}

std::string fieldName(const ::testing::TestParamInfo<BoundedField>& info)
{
    return info.param.name;
}

QString textOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

void setTextOf(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(field)->setPlainText(text);
}

// The field of `bounded` in its shown editor, with the keyboard focus.
QWidget* focusedField(QWidget& editor, const BoundedField& bounded)
{
    editor.show();
    editor.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return editor.isActiveWindow(); }));
    QWidget* field = bounded.contactField
                         ? static_cast<QWidget*>(test::child<ContactField>(editor, bounded.field)->lineEdit())
                         : test::child<QWidget>(editor, bounded.field);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field)) << bounded.field;
    field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    return field;
}

void paste(QWidget* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

// One key that types `text`, as a keyboard or an input method sends a character outside the Basic
// Multilingual Plane: a single event (QTest::keyClicks would send each half of the pair alone).
void typeKey(QWidget* field, const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
}

// `actual` is `expected`; told by size and last units, as texts of thousands of units would drown the report.
::testing::AssertionResult isText(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto tail = [](const QString& text) {
        QString units;
        for (const QChar c : text.right(2))
            units += QStringLiteral(" U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        return QString::number(text.size()) + QStringLiteral(" units ending in") + units;
    };
    return ::testing::AssertionFailure() << tail(actual).toStdString() << ", expected " << tail(expected).toStdString();
}

const QString kEmoji = QStringLiteral("\U0001F600");
// 3,999 units: an emoji after it straddles the bound.
const QString kStart = QStringLiteral("Groceries, ") + QStringLiteral("x").repeated(3988);
// 5,000 units whose emoji takes units 3,999 and 4,000.
const QString kStraddling = kStart + kEmoji + QStringLiteral("y").repeated(999);

} // namespace

TEST_P(TextBound, KeepsAtMostTheDataFilesBound)
{
    ASSERT_EQ(plausible::maxTextChars, 4000);
    std::unique_ptr<QWidget> editor = GetParam().open(*store);
    QWidget* field = focusedField(*editor, GetParam());
    ASSERT_TRUE(field->hasFocus());

    // A paste of 4,001 units keeps the first 4,000.
    const QString pasted = QStringLiteral("Groceries, ") + QStringLiteral("x").repeated(3988) + QStringLiteral("yz");
    ASSERT_EQ(pasted.size(), 4001);
    paste(field, pasted);
    EXPECT_EQ(textOf(field).size(), 4000);
    EXPECT_TRUE(isText(textOf(field), pasted.left(4000)));

    // A key typed at the bound adds nothing; once a character goes, one fits again.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("q"));
    EXPECT_EQ(textOf(field).size(), 4000);
    EXPECT_FALSE(textOf(field).endsWith(QLatin1Char('q')));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("q"));
    EXPECT_EQ(textOf(field).size(), 4000);
    EXPECT_TRUE(textOf(field).endsWith(QLatin1Char('q')));
}

TEST_P(TextBound, CutsBetweenWholeCharacters)
{
    ASSERT_EQ(kStraddling.size(), 5000);
    std::unique_ptr<QWidget> editor = GetParam().open(*store);
    QWidget* field = focusedField(*editor, GetParam());
    ASSERT_TRUE(field->hasFocus());

    // A paste whose emoji straddles the bound keeps what comes before the emoji.
    paste(field, kStraddling);
    EXPECT_TRUE(isText(textOf(field), kStart));

    // With room for one unit an emoji typed adds nothing, and a letter fits.
    QTest::keyClick(field, Qt::Key_End);
    typeKey(field, kEmoji);
    EXPECT_TRUE(isText(textOf(field), kStart));
    typeKey(field, QStringLiteral("q"));
    EXPECT_TRUE(isText(textOf(field), kStart + QStringLiteral("q")));
    // Two units freed, the emoji fits whole.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    typeKey(field, kEmoji);
    EXPECT_TRUE(isText(textOf(field), kStart.left(3998) + kEmoji));

    // A text the program puts in, as a reading or a record does, is cut the same way.
    setTextOf(field, kStraddling);
    EXPECT_TRUE(isText(textOf(field), kStart));
}

namespace {

// `units` UTF-16 units of numbered words that never repeat, ending in `last`: a text whose every
// prefix is its own.
QString numberedText(qsizetype units, QChar last)
{
    QString text;
    for (int i = 1; text.size() < units; ++i)
        text += QStringLiteral("w%1 ").arg(i);
    text.truncate(units - 1);
    return text + last;
}

// One letter followed by `accents` combining acute accents: a single character as a reader sees it.
QString letterWithAccents(qsizetype accents)
{
    return QStringLiteral("e") + QString(accents, QChar(0x0301));
}

// Pastes the clipboard with Ctrl+V, over whatever the field has selected.
void pasteOverSelection(QWidget* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

} // namespace

// The extremes of a paste: one character longer than the field keeps what fits of it instead of
// emptying the field, and a long paste over a selected word keeps the start of the paste, never the
// start of the paste and the word's last letter.
TEST_P(TextBound, APasteKeepsWhatFitsOfItsOwnStart)
{
    const QString word = QStringLiteral("Tea cat");
    const struct
    {
        const char* name;
        QString held;    // the field's text before the paste
        bool selectWord; // the last word selected (otherwise the whole text)
        QString pasted;
        QString expected;
    } cases[] = {
        {"one_character_of_4501_units_into_an_empty_field", QString(), false, letterWithAccents(4500),
         letterWithAccents(3999)},
        {"one_character_of_4501_units_after_a_word", word, true, letterWithAccents(4500),
         QStringLiteral("Tea ") + letterWithAccents(3995)},
        {"5000_units_over_a_word_ending_alike", word, true, numberedText(5000, u't'),
         QStringLiteral("Tea ") + numberedText(5000, u't').left(3996)},
        {"100000_units_over_a_word_ending_alike", word, true, numberedText(100'000, u't'),
         QStringLiteral("Tea ") + numberedText(100'000, u't').left(3996)},
    };
    std::unique_ptr<QWidget> editor = GetParam().open(*store);
    QWidget* field = focusedField(*editor, GetParam());
    ASSERT_TRUE(field->hasFocus());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTextOf(field, c.held);
        QTest::keyClick(field, Qt::Key_End);
        if (c.selectWord)
            QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        pasteOverSelection(field, c.pasted);
        EXPECT_TRUE(isText(textOf(field), c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(EditorFields, TextBound, ::testing::ValuesIn(kFields), fieldName);

namespace {

// A field whose paste is then saved: the record the store holds and what the data file reads back.
struct SavedField
{
    const char* name;
    BoundedField bounded;
    // Makes the editor savable without touching the field (an amount where one is needed).
    std::function<void(QWidget&)> prepare;
    std::function<QString(const AppData&)> saved;
    // Saves what the field holds; null: the sheet's primary button.
    std::function<void(QWidget&)> save = {};
};

void saveFrom(QWidget& editor, const SavedField& c)
{
    if (c.save) {
        c.save(editor);
        return;
    }
    auto* sheet = qobject_cast<SheetDialog*>(&editor);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->primaryButton()->isEnabled());
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
}

void typeAmount(QWidget& editor)
{
    QLineEdit* amount = test::child<QWidget>(editor, "amountField")->findChild<QLineEdit*>();
    amount->setFocus(Qt::TabFocusReason);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("12"));
}

const SavedField kSavedFields[] = {
    {"TransactionPayee", kFields[0], typeAmount, [](const AppData& d) { return d.transactions.value(0).payee; }},
    {"TransactionNote", kFields[1], typeAmount, [](const AppData& d) { return d.transactions.value(0).note; }},
    {"WalletName", kFields[3], {}, [](const AppData& d) { return d.accounts.value(0).name; }},
    {"ContactName", kFields[9], {}, [](const AppData& d) { return d.contacts.value(0).name; }},
    // The quick add saves with its Add button, the profile's name as it is typed.
    {"QuickAddPayee", kFields[18], typeAmount, [](const AppData& d) { return d.transactions.value(0).payee; },
     [](QWidget& form) { QTest::mouseClick(test::child<QPushButton>(form, "addButton"), Qt::LeftButton); }},
    {"ProfileName", kFields[20], {}, [](const AppData& d) { return d.settings.userName; }, [](QWidget&) {}},
};

void PrintTo(const SavedField& field, std::ostream* out)
{
    *out << field.name;
}

std::string savedName(const ::testing::TestParamInfo<SavedField>& info)
{
    return info.param.name;
}

} // namespace

class SavedText : public ::testing::TestWithParam<SavedField>
{
protected:
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    test::TempStore store;
};

TEST_P(SavedText, KeepsWholeCharactersThroughTheDataFile)
{
    const SavedField& c = GetParam();
    std::unique_ptr<QWidget> editor = c.bounded.open(*store);
    editor->show();
    if (c.prepare)
        c.prepare(*editor);
    QWidget* field = focusedField(*editor, c.bounded);
    ASSERT_TRUE(field->hasFocus());
    paste(field, kStraddling);
    saveFrom(*editor, c);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(isText(c.saved(store->data()), kStart));
    const Result<QByteArray> bytes = DataFile::encode(store->data());
    ASSERT_TRUE(bytes.ok());
    const Result<DecodedDocument> read = DataFile::decode(bytes.value());
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(isText(c.saved(read.value().data), kStart));
}

// One character longer than the field, pasted, is saved with what fits of it, never as an empty text.
TEST_P(SavedText, OneCharacterLongerThanTheFieldIsSavedWithWhatFits)
{
    const SavedField& c = GetParam();
    std::unique_ptr<QWidget> editor = c.bounded.open(*store);
    editor->show();
    if (c.prepare)
        c.prepare(*editor);
    QWidget* field = focusedField(*editor, c.bounded);
    ASSERT_TRUE(field->hasFocus());
    paste(field, letterWithAccents(4500));
    saveFrom(*editor, c);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(isText(c.saved(store->data()), letterWithAccents(3999)));
    const Result<QByteArray> bytes = DataFile::encode(store->data());
    ASSERT_TRUE(bytes.ok());
    const Result<DecodedDocument> read = DataFile::decode(bytes.value());
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(isText(c.saved(read.value().data), letterWithAccents(3999)));
}

INSTANTIATE_TEST_SUITE_P(Editors, SavedText, ::testing::ValuesIn(kSavedFields), savedName);

// Every free-text field of the editors keeps at most the 4,000 characters the data file, the
// imports and QuorbMCP keep: a paste of 4,001 keeps the first 4,000, and a key typed at the bound
// adds nothing. One-line fields and multi-line areas alike, through the keyboard and the clipboard.
#include "ChildByName.h"
#include "EventLoop.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "core/model/Plausible.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/ContactField.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace

TEST_P(TextBound, KeepsAtMostTheDataFilesBound)
{
    ASSERT_EQ(plausible::maxTextChars, 4000);
    std::unique_ptr<QWidget> editor = GetParam().open(*store);
    editor->show();
    editor->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return editor->isActiveWindow(); }));
    QWidget* field = GetParam().contactField
                         ? static_cast<QWidget*>(test::child<ContactField>(*editor, GetParam().field)->lineEdit())
                         : test::child<QWidget>(*editor, GetParam().field);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field)) << GetParam().field;
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));

    // A paste of 4,001 characters keeps the first 4,000.
    const QString pasted = QStringLiteral("Groceries, ") + QStringLiteral("x").repeated(3988) + QStringLiteral("yz");
    ASSERT_EQ(pasted.size(), 4001);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(field).size(), 4000);
    EXPECT_EQ(textOf(field), pasted.left(4000));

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

INSTANTIATE_TEST_SUITE_P(EditorFields, TextBound, ::testing::ValuesIn(kFields), fieldName);

// Every sheet and dialog opens with the keyboard on its first meaningful control: a named control
// of its body, the one the user fills or reads first, never the footer or an element without a
// name; and nothing else under it claims the focus, as a text field's viewport did.
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeSpeech.h"
#include "FinanceTestUtil.h"
#include "TempStore.h"

#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/wishlist/AffordabilitySheet.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishLightbox.h"
#include "gui/reports/ReportReaderSheet.h"
#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/FxRatesSheet.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/LogoAssignSheet.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// A fixed id for the seeded debt, so the cases that open a sheet by debt id (payment history,
// payment edit) find the debt that seed() stores under it.
const QUuid kDebtId = QUuid::fromString(QStringLiteral("{d0000000-0000-4000-8000-000000000001}"));

// A store with what every sheet needs to open on its own content: two wallets, a debt with a
// payment, an AI key.
void seed(AppStore& store)
{
    // One edit flags both accounts and debts as changed. The lambda assigns whole lists, so the
    // store ends up with exactly these two wallets and this one debt, whatever it held before.
    store.edit(DocumentChange::Accounts | DocumentChange::Debts, [](AppData& d) {
        d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 1000),
                      wallet(QStringLiteral("Savings"), AccountType::Savings, 500)};
        Debt debt;
        debt.id = kDebtId;
        debt.title = QStringLiteral("Car loan");
        debt.principal = 12000;
        DebtPayment payment;
        payment.amount = 300;
        debt.payments = {payment};
        d.debts = {debt};
    });
    // The key goes through the secrets service, not the document. Without a key the import
    // assistant shows how to add one instead of its source picker, so the expected focus controls
    // assume a keyed store.
    store.secrets().setAIKey(AIProvider::Anthropic, QStringLiteral("sk-ant"));
}

// Returns the first stored debt by value. seed() must have run first, because constFirst on an
// empty list is undefined.
Debt storedDebt(AppStore& store)
{
    return store.data().debts.constFirst();
}

// One parameter row. The name also becomes the gtest instance name, the factory opens the sheet,
// and focus is the objectName expected to hold the keyboard.
struct FocusCase
{
    const char* name;
    // The test takes the returned widget into a unique_ptr and deletes it at the end. Among the
    // cases shown, only QuickAddSheet uses the speech object.
    std::function<QWidget*(AppStore&, QObject* speech)> open;
    // The control the keyboard is on when it opens, by objectName.
    const char* focus;
};

// gtest calls this to print a parameter in failure output. Without it, gtest would fall back to
// dumping the struct's bytes.
void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

// A named, priced wishlist item for the lightbox case, which is built around one item.
WishlistItem wish()
{
    WishlistItem item;
    item.name = QStringLiteral("Road bike");
    item.price = 1400;
    return item;
}

// Each row opens one sheet or view over the seeded store. The last field is the objectName that
// must have the keyboard once the window is active.
const FocusCase kDialogCases[] = {
    {"AddTransaction", [](AppStore& s, QObject*) { return new TransactionEditorSheet(s, Transaction{}, true); },
     "amountField"},
    {"EditTransaction",
     [](AppStore& s, QObject*) { return new TransactionEditorSheet(s, expense(12.5, local(2026, 3, 4)), false); },
     "amountField"},
    {"SplitTransaction",
     [](AppStore& s, QObject*) {
         // A split expense: two splits of 25 and 15 that add up to the transaction's 40. Even with
         // splits present, the editor must still open on amountField.
         Transaction split = expense(40, local(2026, 3, 4));
         split.splits = {Split{}, Split{}};
         split.splits[0].amount = 25;
         split.splits[1].amount = 15;
         return new TransactionEditorSheet(s, split, false);
     },
     "amountField"},
    {"AIQuickAdd", [](AppStore& s, QObject* speech) { return new QuickAddSheet(s, speech); }, "quickAddText"},
    {"AddWallet", [](AppStore& s, QObject*) { return new WalletEditorSheet(s, Account{}, true); }, "walletNameField"},
    {"Transfer", [](AppStore& s, QObject*) { return new TransferSheet(s); }, "transferFrom"},
    {"AddHolding", [](AppStore& s, QObject*) { return new HoldingEditorSheet(s, Holding{}, true); },
     "holdingNameField"},
    {"AddBudget", [](AppStore& s, QObject*) { return new BudgetEditorSheet(s, Budget{}, true); }, "categoryPicker"},
    {"AddRecurring", [](AppStore& s, QObject*) { return new RecurringEditorSheet(s, RecurringRule{}, true); },
     "nameField"},
    {"AddGoal", [](AppStore& s, QObject*) { return new GoalEditorSheet(s, SavingsGoal{}, true); }, "nameField"},
    {"AddWish", [](AppStore& s, QObject*) { return new WishEditorSheet(s, WishlistItem{}, true); }, "nameField"},
    {"AddDebt", [](AppStore& s, QObject*) { return new DebtEditorSheet(s, Debt{}, true); }, "debtTitle"},
    {"RecordPayment", [](AppStore& s, QObject*) { return new PaymentSheet(s, storedDebt(s)); }, "paymentAmount"},
    {"PaymentHistory", [](AppStore& s, QObject*) { return new DebtPaymentsSheet(s, kDebtId); }, "historyList"},
    {"EditPayment",
     [](AppStore& s, QObject*) { return new DebtPaymentEditSheet(s, kDebtId, storedDebt(s).payments.constFirst()); },
     "editPaymentAmount"},
    {"AddContact", [](AppStore& s, QObject*) { return new ContactEditorSheet(s, Contact{}, true); }, "contactName"},
    {"ImportStatement", [](AppStore& s, QObject*) { return new StatementImportSheet(s); }, "statementText"},
    {"ImportAssistant", [](AppStore& s, QObject*) { return new ImportAssistantSheet(s); }, "segment0"},
    {"ReadReport",
     [](AppStore&, QObject*) {
         // A report whose body mixes bold text, a heading and a list item. The reader must open on
         // its body, not on a footer button.
         SavedReport report;
         report.title = QStringLiteral("March 2026 Report");
         report.body = QStringLiteral("**Spending** fell.\n# Next\n- save more");
         return new ReportReaderSheet(report);
     },
     "reportReaderBody"},
    {"Affordability",
     [](AppStore&, QObject*) {
         // Built from a title and an answer text alone, with no store. The expected focus is the
         // scroll area that holds the answer.
         return new AffordabilitySheet(QStringLiteral("Road bike"), QStringLiteral("Yes, in 3 months."));
     },
     "affordabilityScroll"},
    {"WishPicture", [](AppStore& s, QObject*) { return new WishLightbox(s, wish()); }, "closeButton"},
    {"ExchangeRates", [](AppStore& s, QObject*) { return new FxRatesSheet(s); }, "rate_EUR"},
    {"ManageCategories", [](AppStore& s, QObject*) { return new CategoryManagerSheet(s); }, "expenseCategoryField"},
    {"Rules", [](AppStore& s, QObject*) { return new RulesManagerSheet(s); }, "ruleFieldPicker"},
    {"MerchantLogos", [](AppStore& s, QObject*) { return new MerchantLogosSheet(s); }, "merchantNameField"},
    {"LogoForMerchant",
     [](AppStore& s, QObject*) {
         // A logo sheet aimed at one merchant, with that merchant's name as its shown text. It
         // must open on the domain field.
         return new LogoAssignSheet(s, LogoTarget::merchant(QStringLiteral("Bakery Lumen")),
                                    QStringLiteral("Bakery Lumen"));
     },
     "logoDomain"},
    {"Search", [](AppStore& s, QObject*) { return new GlobalSearchView(s); }, "searchField"},
};

// Each parameter gets a fresh fixture, so every case runs against its own TempStore and
// FakeSpeech.
class DialogFocusTest : public ::testing::TestWithParam<FocusCase>
{
protected:
    TempStore store;
    FakeSpeech speech;
};

TEST_P(DialogFocusTest, OpensOnItsFirstMeaningfulControl)
{
    // Seed before the factory runs, because some factories read the store while constructing
    // (storedDebt, kDebtId lookups).
    seed(*store);
    std::unique_ptr<QWidget> dialog(GetParam().open(*store, &speech));
    dialog->show();
    // Activation and focus assignment arrive through the event loop. waitUntil spins it until the
    // window is active and some widget has focus, and the ASSERT stops this case if that never
    // happens.
    dialog->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow() && QApplication::focusWidget(); }));

    QWidget* focus = QApplication::focusWidget();
    // Compares by objectName. The class name streamed on failure identifies a focused widget that
    // has no name at all.
    EXPECT_EQ(focus->objectName().toStdString(), GetParam().focus) << focus->metaObject()->className();
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(focus);
    ASSERT_TRUE(focused);
    // Trimming means a name of only spaces still counts as missing. The accessible state must also
    // report focused, not only QApplication.
    EXPECT_FALSE(focused->text(QAccessible::Name).trimmed().isEmpty()) << "the focus has no name";
    EXPECT_TRUE(focused->state().focused);

    // Nothing else claims the focus: a reader looking for it finds the control, not a part of it.
    QStringList alsoFocused;
    // Walks the whole accessible tree under the dialog. Every node other than the focused control
    // that still reports focused is collected with its description and name, for example a text
    // field's viewport.
    walkAccessible(QAccessible::queryAccessibleInterface(dialog.get()), [&](QAccessibleInterface* iface) {
        if (iface != focused && iface->state().focused)
            alsoFocused << describe(iface) + QStringLiteral(" '") + iface->text(QAccessible::Name) + u'\'';
    });
    // Joining and comparing against "" makes one failure message list every extra focus holder at
    // once.
    EXPECT_EQ(alsoFocused.join(QStringLiteral("; ")).toStdString(), "");
    // Hidden before the unique_ptr deletes it at scope end.
    dialog->hide();
}

// On Linux a screen reader reads a picker by the entry it shows. Every picker of a dialog, the one
// it opens on included, is therefore labelled by the visible caption beside it (the caption is its
// sibling and its buddy), or, where no caption is shown, says in its description what it picks.
TEST_P(DialogFocusTest, EveryPickerIsLabelledByItsCaptionOrSaysWhatItPicks)
{
    seed(*store);
    std::unique_ptr<QWidget> dialog(GetParam().open(*store, &speech));
    dialog->show();
    // findChildren is recursive, so pickers nested in any layout or page are included. Hidden ones
    // are skipped because a reader never reaches them.
    for (QComboBox* picker : dialog->findChildren<QComboBox*>()) {
        if (!picker->isVisible())
            continue;
        // Adds the picker's objectName to every failure raised in this iteration.
        SCOPED_TRACE(picker->objectName().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(picker);
        ASSERT_TRUE(face);
        QStringList captions;
        // Only visible QLabels with non-blank text count as captions. Each one must name the
        // picker as its buddy and share its parent widget.
        for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
            auto* caption = qobject_cast<QLabel*>(label->object());
            if (caption && caption->isVisible() && !caption->text().trimmed().isEmpty()) {
                EXPECT_EQ(caption->buddy(), picker);
                EXPECT_EQ(caption->parentWidget(), picker->parentWidget());
                captions << caption->text();
            }
        }
        // A picker with no qualifying caption must carry a non-blank accessible description
        // instead.
        if (captions.isEmpty()) {
            EXPECT_FALSE(face->text(QAccessible::Description).trimmed().isEmpty()) << "neither labelled nor described";
        }
    }
    dialog->hide();
}

// Instance names come from FocusCase::name. gtest accepts only letters, digits and underscores
// there, and every name in kDialogCases keeps to that.
INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogFocusTest, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return info.param.name; });

} // namespace

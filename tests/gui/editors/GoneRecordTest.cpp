// An editor whose record goes away while it is open (deleted on another device or by QuorbMCP and
// merged in before a save, or dropped by a reload of the data file) saves nothing and says so: the
// sheet stays open with what was typed, its error line names the record, and neither the document
// nor the data file changes. Every editor is opened from its card or row the way a user opens it.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "MenuDriving.h"
#include "NewPage.h"
#include "OpenSheet.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "core/store/SyncFolderService.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/DebtsPage.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/SheetDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QLockFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// A fixed noon in UTC for a calendar day, for the pinned clock and the seeded dates; it does not
// depend on the machine's time zone.
QDateTime noonOn(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// The longest name a user plausibly types, and an amount in the hundreds of millions.
const QString kLongText = QStringLiteral("Renamed on this computer while the other one deleted it meanwhile, 70ch");
// Nine digits typed key by key into a spin box; only the two payment cases use it.
const QString kBigAmount = QStringLiteral("123456789");

// Clicks into `field` and replaces its text with `text`, key by key.
void typeInto(QWidget* field, const QString& text)
{
    // The click at the field's centre gives it focus, so the keys below reach it.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
    // Ctrl+A selects what the field already holds, so the typed text replaces it instead of adding
    // to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Right-clicks `target` (at `at` when given) and chooses `item` on the menu that opens.
bool chooseFromMenu(QWidget* target, const QString& item, QPoint at = {})
{
    // The first lambda opens the menu and the second picks the item. The bool result is checked by
    // each case's open lambda, and a false becomes a null sheet that the test's not-null assertion
    // reports.
    return withOpenMenu([&] { rightClick(target, at); },
                        [&](QMenu* menu) { choose(menu, menuAction(menu, item), Pick::Mouse); });
}

// The row of `view` whose text holds `text`.
QModelIndex rowWith(QAbstractItemView* view, const QString& text)
{
    // A linear scan of column 0 that uses contains(), so the first row whose text includes `text`
    // wins. An empty index comes back when no row matches.
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex index = view->model()->index(r, 0);
        if (index.data().toString().contains(text))
            return index;
    }
    return {};
}

// Polls for an open sheet of type Sheet under `root` and returns it as its SheetDialog base. A
// timeout leaves it null, so the caller's null check is what reports a sheet that never opened.
template <typename Sheet>
SheetDialog* waitForSheet(QWidget* root)
{
    SheetDialog* sheet = nullptr;
    // The result of waitUntil is dropped because `sheet` already carries the outcome.
    waitUntil([&] { return (sheet = openSheet<Sheet>(root)) != nullptr; });
    return sheet;
}

// An expense in the Dining category with a payee and currency. The transaction case finds its row
// by the payee text "Cafe".
Transaction spent(const QString& payee, double amount, const QDateTime& date)
{
    Transaction t = expense(amount, date, QStringLiteral("Dining"));
    t.payee = payee;
    t.currency = QStringLiteral("USD");
    return t;
}

// A debt with one payment of 100, so its payment history has a row the payment-edit case can
// click. The debt cases look for its card in the "iOweColumn" column.
Debt owed(const QString& title, double principal)
{
    Debt debt;
    debt.title = title;
    debt.counterparty = QStringLiteral("Bank");
    debt.principal = principal;
    debt.currency = QStringLiteral("USD");
    DebtPayment paid;
    paid.amount = 100;
    paid.date = noonOn(2026, 2, 1);
    debt.payments = {paid};
    return debt;
}

// One entry per editor. The test uses seed, editedId, page, open and type in that order, and uses
// noun and list for the message and for the file edit.
struct EditorCase
{
    // Joined with the Way suffix to form the parameterized test name.
    const char* name;
    // How the editor names its record in its message.
    const char* noun;
    // The list of the data file the record is deleted from.
    const char* list;
    // Two records; the first is the one edited, and deleted elsewhere.
    std::function<void(AppData&)> seed;
    // Reads the edited record's id from the store's data after seeding, not from the seed lambda.
    std::function<QUuid(const AppData&)> editedId;
    // Builds the page over the store and figures; the test owns the result through a unique_ptr.
    std::function<QWidget*(AppStore&, LedgerFigures&)> page;
    // Opens the editor on the first record as a user does; returns the sheet.
    std::function<SheetDialog*(QWidget* page)> open;
    // Types a change into the open editor.
    std::function<void(SheetDialog*)> type;
};

// Adapts newPage to the page field's signature, so each case names only its page type.
template <typename Page>
QWidget* make(AppStore& store, LedgerFigures& figures)
{
    return test::newPage<Page>(store, figures);
}

// Types the long text into the named child of the sheet.
void typeName(SheetDialog* sheet, const char* field)
{
    typeInto(child<QWidget>(sheet, field), kLongText);
}

// The order here fixes the parameter indices. Each case seeds two records, so deleting the first
// takes exactly one record out of its list, which is what deleteElsewhere requires.
const EditorCase kEditors[] = {
    {"Wallet", "wallet", "accounts",
     [](AppData& d) {
         // The first wallet, "Checking", is the one edited and deleted.
         d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100),
                       wallet(QStringLiteral("Cash"), AccountType::Cash, 20)};
     },
     [](const AppData& d) { return d.accounts.at(0).id; }, make<WalletsPage>,
     [](QWidget* page) -> SheetDialog* {
         auto* card = children<WalletCard>(page, QStringLiteral("walletCard")).at(0);
         if (!chooseFromMenu(card, QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<WalletEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "walletNameField"); }},
    {"Holding", "holding", "holdings",
     [](AppData& d) {
         // The two holdings share quantity, price and currency and differ only by name.
         for (const char* name : {"Apple", "Bitcoin"}) {
             Holding h;
             h.name = QString::fromLatin1(name);
             h.quantity = 1;
             h.currentPrice = 10;
             h.currency = QStringLiteral("USD");
             d.holdings.append(h);
         }
     },
     [](const AppData& d) { return d.holdings.at(0).id; }, make<InvestmentsPage>,
     [](QWidget* page) -> SheetDialog* {
         auto* card = children<HoldingCard>(page, QStringLiteral("holdingCard")).at(0);
         if (!chooseFromMenu(card, QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<HoldingEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "holdingNameField"); }},
    {"Debt", "debt", "debts",
     [](AppData& d) {
         d.debts = {owed(QStringLiteral("Car"), 900), owed("Loan", 500)};
     },
     [](const AppData& d) { return d.debts.at(0).id; }, make<DebtsPage>,
     [](QWidget* page) -> SheetDialog* {
         // The first card in the "iOweColumn" column is the first seeded debt.
         auto* card = children<DebtCard>(child<DebtColumn>(page, "iOweColumn"), QStringLiteral("debtCard")).at(0);
         if (!chooseFromMenu(card, QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<DebtEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "debtTitle"); }},
    {"RecordPayment", "debt", "debts",
     [](AppData& d) {
         d.debts = {owed(QStringLiteral("Car"), 900), owed("Loan", 500)};
     },
     [](const AppData& d) { return d.debts.at(0).id; }, make<DebtsPage>,
     [](QWidget* page) -> SheetDialog* {
         auto* card = children<DebtCard>(child<DebtColumn>(page, "iOweColumn"), QStringLiteral("debtCard")).at(0);
         // The payment sheet records against a debt, so the record that goes is the debt and the
         // noun is "debt".
         if (!chooseFromMenu(card, QStringLiteral("Add payment")))
             return nullptr;
         return waitForSheet<PaymentSheet>(page);
     },
     [](SheetDialog* sheet) {
         // The amount and the note are both changed; the test then expects the primary button to
         // be enabled.
         typeInto(child<QAbstractSpinBox>(sheet, "paymentAmount"), kBigAmount);
         typeInto(child<QLineEdit>(sheet, "paymentNote"), kLongText);
     }},
    {"PaymentEdit", "debt", "debts",
     [](AppData& d) {
         d.debts = {owed(QStringLiteral("Car"), 900), owed("Loan", 500)};
     },
     [](const AppData& d) { return d.debts.at(0).id; }, make<DebtsPage>,
     [](QWidget* page) -> SheetDialog* {
         auto* card = children<DebtCard>(child<DebtColumn>(page, "iOweColumn"), QStringLiteral("debtCard")).at(0);
         if (!chooseFromMenu(card, QStringLiteral("Payment history\u2026")))
             return nullptr;
         // Two sheets open here: the payment history, then an edit sheet opened from its first
         // row. The edit sheet is looked for under the history, not the page.
         SheetDialog* history = waitForSheet<DebtPaymentsSheet>(page);
         if (!history)
             return nullptr;
         // The seeded debt has one payment, so row 0 is that payment.
         QTest::mouseClick(children<QAbstractButton>(history, QStringLiteral("paymentRow")).at(0), Qt::LeftButton);
         return waitForSheet<DebtPaymentEditSheet>(history);
     },
     [](SheetDialog* sheet) { typeInto(child<QAbstractSpinBox>(sheet, "editPaymentAmount"), kBigAmount); }},
    {"Budget", "budget", "budgets",
     [](AppData& d) {
         // Two budgets with different categories and limits; the first, Dining, is edited.
         Budget dining;
         dining.category = QStringLiteral("Dining");
         dining.monthlyLimit = 300;
         Budget fuel;
         fuel.category = QStringLiteral("Transport");
         fuel.monthlyLimit = 100;
         d.budgets = {dining, fuel};
     },
     [](const AppData& d) { return d.budgets.at(0).id; }, make<BudgetsPage>,
     [](QWidget* page) -> SheetDialog* {
         // The rows are in order of this month's use; both are unused, so stored order.
         if (!chooseFromMenu(static_cast<BudgetsPage*>(page)->row(0), QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<BudgetEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "noteField"); }},
    {"Goal", "goal", "goals",
     [](AppData& d) {
         for (const char* name : {"House", "Car"}) {
             SavingsGoal g;
             g.name = QString::fromLatin1(name);
             g.target = 100;
             g.currency = QStringLiteral("USD");
             d.goals.append(g);
         }
     },
     [](const AppData& d) { return d.goals.at(0).id; }, make<GoalsPage>,
     [](QWidget* page) -> SheetDialog* {
         // row(0) is the first goal row; it is right-clicked for its menu.
         if (!chooseFromMenu(static_cast<GoalsPage*>(page)->row(0), QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<GoalEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "nameField"); }},
    {"Wish", "wish", "wishlist",
     [](AppData& d) {
         for (const char* name : {"Bike", "Camera"}) {
             WishlistItem w;
             w.name = QString::fromLatin1(name);
             w.price = 300;
             w.currency = QStringLiteral("USD");
             d.wishlist.append(w);
         }
     },
     [](const AppData& d) { return d.wishlist.at(0).id; }, make<WishlistPage>,
     [](QWidget* page) -> SheetDialog* {
         // card(0) is the first wish card.
         if (!chooseFromMenu(static_cast<WishlistPage*>(page)->card(0), QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<WishEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "nameField"); }},
    {"Recurring", "recurring item", "recurring",
     [](AppData& d) {
         // The two rules share amount and next date and differ only by name.
         for (const char* name : {"Rent", "Gym"}) {
             RecurringRule r;
             r.name = QString::fromLatin1(name);
             r.amount = 900;
             r.nextDate = noonOn(2026, 4, 1);
             d.recurring.append(r);
         }
     },
     [](const AppData& d) { return d.recurring.at(0).id; }, make<RecurringPage>,
     [](QWidget* page) -> SheetDialog* {
         if (!chooseFromMenu(static_cast<RecurringPage*>(page)->row(0), QStringLiteral("Edit")))
             return nullptr;
         return waitForSheet<RecurringEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "nameField"); }},
    {"Contact", "contact", "contacts",
     [](AppData& d) {
         for (const char* name : {"Ann", "Bob"}) {
             Contact c;
             c.name = QString::fromLatin1(name);
             c.source = QStringLiteral("manual");
             d.contacts.append(c);
         }
     },
     [](const AppData& d) { return d.contacts.at(0).id; }, make<ContactsPage>,
     [](QWidget* page) -> SheetDialog* {
         // The menu is asked for on the list's viewport, at the centre of the row that holds
         // "Ann".
         auto* list = page->findChild<QListView*>(QStringLiteral("contactsList"));
         const QModelIndex ann = rowWith(list, QStringLiteral("Ann"));
         if (!chooseFromMenu(list->viewport(), QStringLiteral("Edit"), list->visualRect(ann).center()))
             return nullptr;
         return waitForSheet<ContactEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "contactName"); }},
    {"Transaction", "transaction", "transactions",
     [](AppData& d) {
         // The first transaction, "Cafe", is the edited one. Its row is found by payee text, not
         // by position in the list.
         d.transactions = {spent(QStringLiteral("Cafe"), 4, noonOn(2026, 3, 4)),
                           spent(QStringLiteral("Market"), 30, noonOn(2026, 3, 2))};
     },
     [](const AppData& d) { return d.transactions.at(0).id; }, make<TransactionsPage>,
     [](QWidget* page) -> SheetDialog* {
         auto* list = test::child<QListView>(page, QStringLiteral("ledgerList"));
         const QModelIndex cafe = rowWith(list, QStringLiteral("Cafe"));
         if (!chooseFromMenu(list->viewport(), QStringLiteral("Edit"), list->visualRect(cafe).center()))
             return nullptr;
         return waitForSheet<TransactionEditorSheet>(page);
     },
     [](SheetDialog* sheet) { typeName(sheet, "noteField"); }},
};

// How the record leaves the document while its editor is open.
enum class Way
{
    // Another device or QuorbMCP deletes it in the data file; the store merges that version in
    // before its next save.
    MergedBeforeSave,
    // The data file is read again (Reload in the data settings, or the sync folder's copy).
    Reloaded,
};

// Gives the whole file, or an empty array when it cannot be opened.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deletes the record with `id` from `list` the way QuorbMCP writes: untyped JSON, under the shared
// lock, atomically.
bool deleteElsewhere(const QString& file, const char* list, const QUuid& id)
{
    // The lock file sits beside the data file. Waiting up to 5000 ms and failing returns false,
    // which the test's assertion reports.
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    if (!lock.tryLock(5000))
        return false;
    // The file is edited as plain JSON, so fields this test does not know are kept; only the named
    // list is replaced.
    QJsonObject root = QJsonDocument::fromJson(readBytes(file)).object();
    const QString key = QString::fromLatin1(list);
    QJsonArray records = root.value(key).toArray();
    const qsizetype before = records.size();
    // Walking backwards keeps removeAt from shifting indices that are still to be visited.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        if (QUuid(records.at(i).toObject().value(QStringLiteral("id")).toString()) == id)
            records.removeAt(i);
    }
    // Exactly one record must go. With two seeded records, 2 before and 1 after passes; a wrong
    // list or id (0 removed) or a duplicate id fails.
    if (records.size() != before - 1)
        return false;
    root.insert(key, records);
    // Returns true only when the atomic write reports success.
    return fileops::writeAtomically(file, QJsonDocument(root).toJson()).ok();
}

// Waits until no save is running, pending or scheduled and the sync folder is idle; false on
// timeout.
bool saved(AppStore& store)
{
    return waitUntil([&] {
        return !store.saves().isSaving() && !store.saves().hasUnsavedChanges() && !store.saves().isScheduled() &&
               !store.syncFolder().busy();
    });
}

// The parameter is an index into kEditors paired with a Way: eleven editors by two ways gives 22
// tests.
class GoneRecord : public ::testing::TestWithParam<std::tuple<int, Way>>
{
protected:
    const EditorCase& editor() const { return kEditors[std::get<0>(GetParam())]; }
    Way way() const { return std::get<1>(GetParam()); }

    // Members are built in declaration order, so the clock is pinned before the store exists, and
    // figures binds to the store declared just above it.
    ScopedClock clock{noonOn(2026, 3, 10)};
    TempStore store;
    LedgerFigures figures{*store};
};

// Works for any list whose elements have an id field.
template <typename Records>
bool listHas(const Records& list, const QUuid& id)
{
    using Record = typename Records::value_type;
    return std::any_of(list.cbegin(), list.cend(), [&](const Record& r) { return r.id == id; });
}

// Searches all nine lists, so the check holds whichever list the case's record lives in.
bool anyRecordHas(const AppData& d, const QUuid& id)
{
    return listHas(d.accounts, id) || listHas(d.holdings, id) || listHas(d.debts, id) || listHas(d.budgets, id) ||
           listHas(d.goals, id) || listHas(d.wishlist, id) || listHas(d.recurring, id) || listHas(d.contacts, id) ||
           listHas(d.transactions, id);
}

// A list missing from the file parses as an empty array, so the result is false.
bool fileHolds(const QByteArray& file, const char* list, const QUuid& id)
{
    const QJsonArray records = QJsonDocument::fromJson(file).object().value(QString::fromLatin1(list)).toArray();
    return std::any_of(records.begin(), records.end(), [&](const QJsonValue& r) {
        return QUuid(r.toObject().value(QStringLiteral("id")).toString()) == id;
    });
}

} // namespace

TEST_P(GoneRecord, SaveKeepsTheSheetOpenSaysWhyAndWritesNothing)
{
    // allParts() is used because the seed lambdas between them touch every list.
    store->edit(DocumentChange::allParts(), editor().seed);
    const QUuid id = editor().editedId(store->data());
    // Saving and waiting first puts both seeded records in the data file before it is edited
    // underneath the store.
    store->saves().saveNow();
    ASSERT_TRUE(saved(*store));
    const QString file = store->saves().dataFilePath();

    std::unique_ptr<QWidget> page(editor().page(*store, figures));
    page->setGeometry(0, 0, 1000, 640);
    ASSERT_TRUE(showActive(page.get()));
    SheetDialog* sheet = editor().open(page.get());
    ASSERT_NE(sheet, nullptr) << "the editor did not open";
    // The QPointer nulls itself if the sheet is destroyed, so the checks below can tell a
    // closed-and-gone sheet from an open one.
    const QPointer<SheetDialog> guard(sheet);

    // The file is changed only after the editor is open, so the record leaves while the sheet is
    // showing.
    ASSERT_TRUE(deleteElsewhere(file, editor().list, id));
    // A save makes the store merge the file's version; the other way reads the file again.
    if (way() == Way::MergedBeforeSave)
        store->saves().saveNow();
    else
        store->syncFolder().reloadFromDisk();
    // Waits until the deletion has reached the store's own data, not just the file.
    ASSERT_TRUE(waitUntil([&] { return !anyRecordHas(store->data(), id); })) << "the deletion was not taken in";
    // A reloaded document is written again (at once here, not after the debounce).
    if (store->saves().isScheduled())
        store->saves().saveNow();
    // After this, the data file's bytes are the baseline that the final comparison must still
    // match.
    ASSERT_TRUE(saved(*store));
    const QByteArray onDisk = readBytes(file);
    // The file must lack the record before the change is typed.
    ASSERT_FALSE(fileHolds(onDisk, editor().list, id));
    ASSERT_FALSE(guard.isNull());
    ASSERT_TRUE(sheet->isVisible()) << "the editor stays open while its record goes";

    editor().type(sheet);
    // An enabled primary button means the click below really tries to save.
    ASSERT_TRUE(sheet->isPrimaryEnabled());
    // Snapshot of the document revision; any write from the click would move it.
    const quint64 revision = store->revision();
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    backInTheLoop();

    // For example, the recurring case gives "This recurring item was deleted on another device;
    // your changes were not saved."
    const QString message = QStringLiteral("This %1 was deleted on another device; your changes were not saved.")
                                .arg(QString::fromLatin1(editor().noun));
    EXPECT_TRUE(sheet->isVisible()) << "the sheet closed as if saved";
    EXPECT_NE(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->error(), message);
    EXPECT_TRUE(sheet->errorLine()->isVisible());
    EXPECT_EQ(store->revision(), revision) << "the document changed";
    EXPECT_FALSE(store->saves().isScheduled()) << "a save was asked for";
    // A forced save afterwards must leave the file byte for byte as it was, which shows nothing
    // reached the document.
    store->saves().saveNow();
    ASSERT_TRUE(saved(*store));
    EXPECT_EQ(readBytes(file), onDisk) << "the data file changed";

    // Cancel still closes the sheet, writing nothing.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // Closing goes through the event loop, so the test waits for the sheet to hide before checking
    // the revision.
    EXPECT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(store->revision(), revision);
}

// Combine pairs every editor index with both ways. The name lambda adds a suffix, for example
// "Wallet_MergedBeforeSave".
INSTANTIATE_TEST_SUITE_P(EveryEditor, GoneRecord,
                         ::testing::Combine(::testing::Range(0, int(std::size(kEditors))),
                                            ::testing::Values(Way::MergedBeforeSave, Way::Reloaded)),
                         [](const auto& info) {
                             return std::string(kEditors[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == Way::MergedBeforeSave ? "_MergedBeforeSave"
                                                                                      : "_Reloaded");
                         });

// The Recurring page and its editor against a store in a temporary folder.
#include "ChildByName.h"
#include "PlanningTestUtil.h"

#include "EventLoop.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/RecurringPosting.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/planning/recurring/RecurringSummaryCard.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds a monthly rule with income filed under "Salary" and every other type, transfers included,
// under "Bills". The default next date of Jul 1, 2026 is after the fixture clock of Jun 15, so
// nothing is due unless a test passes an earlier date.
RecurringRule item(const QString& name, double amount, TxType type, bool enabled = true,
                   const QDateTime& next = test::at(2026, 7, 1))
{
    RecurringRule r;
    r.name = name;
    r.amount = amount;
    r.type = type;
    r.enabled = enabled;
    r.category = type == TxType::Income ? "Salary" : "Bills";
    r.frequency = RecurFrequency::Monthly;
    r.nextDate = next;
    return r;
}

// Whether a row shows greyed out, as an item turned off does.
bool dimmed(const QWidget& row)
{
    // A row with no graphics effect, or with an effect that is not an opacity effect, counts as
    // not dimmed.
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    return effect && effect->opacity() < 1;
}

// Members are built in declaration order, so the store exists before `figures` is built over it.
// The clock is pinned at Jun 15, 2026 for every test of this fixture.
class RecurringPageTest : public ::testing::Test
{
protected:
    test::TempStore store;
    LedgerFigures figures{*store};
    ScopedClock clock{test::at(2026, 6, 15)};

    // Replaces the whole recurring list in one store edit marked as a Recurring change.
    void setItems(QList<RecurringRule> items)
    {
        store->edit(DocumentChange::Recurring, [&](AppData& d) { d.recurring = items; });
    }
};

// With nothing stored, Post Due stays clickable, and a click that posts nothing must leave the
// store revision where it was.
TEST_F(RecurringPageTest, EmptyPageKeepsItsActions)
{
    RecurringPage page(*store, figures);
    EXPECT_TRUE(test::showsEmptyHint(page));
    EXPECT_TRUE(test::child<QPushButton>(page, "postDueButton")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(page, "addRecurringButton")->isEnabled());
    const auto before = store->revision();
    test::child<QPushButton>(page, "postDueButton")->click();
    EXPECT_EQ(store->revision(), before);
}

// Of the five items, the disabled gym is left out of every total, so Items is 4. Bills / mo is
// 1200 + 39.90 = 1239.90; the 500 transfer is not a bill. Net is 3000 − 1239.90 = 1760.10, so the
// transfer is not subtracted either. Bills / yr is 1239.90 × 12 = 14878.80.
TEST_F(RecurringPageTest, SummarySharesAndSigns)
{
    setItems({item("Salary", 3000, TxType::Income), item("Rent", 1200, TxType::Expense),
              item("Phone", 39.9, TxType::Expense), item("Savings", 500, TxType::Transfer),
              item("Old gym", 60, TxType::Expense, false)});
    RecurringPage page(*store, figures);
    RecurringSummaryCard* card = test::child<RecurringSummaryCard>(page, "recurringSummary");
    EXPECT_EQ(card->value("Items")->text(), "4");
    EXPECT_EQ(card->value("Bills / mo")->text(), "$1,239.90");
    EXPECT_EQ(card->value("Income / mo")->text(), "$3,000.00");
    EXPECT_EQ(card->value("Net / mo")->text(), "$1,760.10");
    EXPECT_EQ(card->value("Bills / yr")->text(), "$14,878.80");
    EXPECT_EQ(card->value("Net / mo")->palette().color(QPalette::WindowText), Theme::green());
    // Every item falls due on Jul 1, and Salary, the first in the list, is the one named.
    EXPECT_EQ(test::child<QLabel>(card, "nextDue")->text(), "Next: Salary on Jul 1, 2026");
    EXPECT_FALSE(test::child<QLabel>(card, "insight")->text().isEmpty());

    // The expected amount text, share text and dimming of one row, in list order.
    struct Row
    {
        QString amount;
        QString share;
        bool dimmed;
    };
    // Shares are cut down, not rounded, against the enabled totals: Rent 1200 / 1239.90 is 96.8%,
    // shown as 96%; Phone is 3.2%, shown as 3%; the transfer is 500 / 1239.90 = 40.3%, shown as
    // 40%; the disabled gym is 60 / 1239.90 = 4.8%, shown as 4%. Expenses take the minus sign
    // U+2212, while income and transfers take "+".
    const Row rows[] = {
        {"+$3,000.00", "100% of income", false}, {"\u2212$1,200.00", "96% of bills", false},
        {"\u2212$39.90", "3% of bills", false},  {"+$500.00", "40% of bills", false},
        {"\u2212$60.00", "4% of bills", true},
    };
    for (int i = 0; i < 5; ++i) {
        RecurringRow* row = page.row(i);
        EXPECT_EQ(test::child<QLabel>(row, "recurringAmount")->text(), rows[i].amount) << i;
        EXPECT_EQ(test::child<QLabel>(row, "recurringShare")->text(), rows[i].share) << i;
        EXPECT_EQ(dimmed(*row), rows[i].dimmed) << i;
    }
    EXPECT_EQ(test::child<QLabel>(page.row(0), "recurringAmount")->palette().color(QPalette::WindowText),
              Theme::positive());
    // The detail line is the frequency, the next date and the category, joined by middle dots.
    EXPECT_EQ(test::child<QLabel>(page.row(1), "recurringDetail")->text(),
              "Monthly \u00B7 next Jul 1, 2026 \u00B7 Bills");
}

// The income item is disabled, so Net is 0 − 1200, written with an ASCII hyphen, unlike the U+2212
// used on the rows. With no enabled income there is nothing to share against, so the income row's
// share label is hidden.
TEST_F(RecurringPageTest, NegativeNetIsRedAndNoIncomeMeansNoIncomeShare)
{
    setItems({item("Rent", 1200, TxType::Expense), item("Side", 100, TxType::Income, false)});
    RecurringPage page(*store, figures);
    EXPECT_EQ(test::child<RecurringSummaryCard>(page, "recurringSummary")->value("Net / mo")->text(), "-$1,200.00");
    EXPECT_EQ(test::child<RecurringSummaryCard>(page, "recurringSummary")
                  ->value("Net / mo")
                  ->palette()
                  .color(QPalette::WindowText),
              Theme::red());
    EXPECT_TRUE(test::child<QLabel>(page.row(1), "recurringShare")->isHidden());
}

// A click on the switch writes `enabled = false` to the store at once. The summary then counts
// only Gym: Items is 1, Bills is $50.00, and the next due item skips the disabled Rent.
TEST_F(RecurringPageTest, SwitchTurnsAnItemOffAndTheFiguresFollow)
{
    setItems({item("Rent", 1200, TxType::Expense), item("Gym", 50, TxType::Expense)});
    RecurringPage page(*store, figures);
    test::child<QCheckBox>(page.row(0), "enabledSwitch")->click();
    EXPECT_FALSE(store->data().recurring[0].enabled);
    EXPECT_TRUE(dimmed(*page.row(0)));
    EXPECT_EQ(test::child<RecurringSummaryCard>(page, "recurringSummary")->value("Items")->text(), "1");
    EXPECT_EQ(test::child<RecurringSummaryCard>(page, "recurringSummary")->value("Bills / mo")->text(), "$50.00");
    EXPECT_EQ(test::child<QLabel>(page, "nextDue")->text(), "Next: Gym on Jul 1, 2026");
}

// With Rent next due Apr 1 and the clock at Jun 15, the Apr 1, May 1 and Jun 1 periods are all
// due. That gives three postings and moves the next date to Jul 1. The disabled item posts nothing
// and keeps its Apr 1 date.
TEST_F(RecurringPageTest, PostDueNowPostsEveryMissedPeriodOfEnabledItems)
{
    setItems({item("Rent", 1000, TxType::Expense, true, test::at(2026, 4, 1)),
              item("Off", 10, TxType::Expense, false, test::at(2026, 4, 1))});
    RecurringPage page(*store, figures);
    test::child<QPushButton>(page, "postDueButton")->click();
    const AppData& d = store->data();
    ASSERT_EQ(d.transactions.size(), 3); // April, May, June
    for (const Transaction& t : d.transactions) {
        EXPECT_EQ(t.payee, "Rent");
        EXPECT_EQ(t.note, "Recurring (Monthly)");
    }
    EXPECT_EQ(d.recurring[0].nextDate, test::at(2026, 7, 1));
    EXPECT_EQ(d.recurring[1].nextDate, test::at(2026, 4, 1));
    EXPECT_EQ(test::child<QLabel>(page.row(0), "recurringDetail")->text(),
              "Monthly \u00B7 next Jul 1, 2026 \u00B7 Bills");
}

// The new rule's next date is the clock's current time, not a later period.
TEST_F(RecurringPageTest, NewItemDefaultsAndTheConfirmRule)
{
    RecurringPage page(*store, figures);
    test::child<QPushButton>(page, "addRecurringButton")->click();
    RecurringEditorSheet* editor = test::shownOrNull<RecurringEditorSheet>(page, "recurringEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), "Add Recurring");
    EXPECT_EQ(editor->primaryButton()->text(), "Add");
    EXPECT_EQ(editor->size(), QSize(420, 460));
    const RecurringRule& r = editor->rule();
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.amount, 0);
    EXPECT_EQ(r.type, TxType::Expense);
    EXPECT_EQ(r.category, "Bills");
    EXPECT_EQ(r.frequency, RecurFrequency::Monthly);
    EXPECT_EQ(r.nextDate, test::at(2026, 6, 15));
    EXPECT_TRUE(r.enabled);

    const struct
    {
        QString name;
        double amount;
        bool enabled;
    } cases[] = {{"", 10, false}, {"Rent", 0, false}, {" ", 0.01, true}, {"Rent", 5, true}};
    // Each case sets both fields on the same open editor, so one case's values never carry into
    // the next. An empty name or a zero amount disables Add. A name of one space and 0.01 still
    // enables it, so a space alone passes the name check and one cent passes the amount check.
    for (const auto& c : cases) {
        test::child<QLineEdit>(editor, "nameField")->setText(c.name);
        test::child<MoneyField>(editor, "amountField")->setValue(c.amount);
        EXPECT_EQ(editor->primaryButton()->isEnabled(), c.enabled) << c.name.toStdString() << c.amount;
    }
    // The name is saved untrimmed, and the row shows it with its spaces.
    test::child<QLineEdit>(editor, "nameField")->setText(" Rent ");
    editor->primaryButton()->click();
    ASSERT_EQ(store->data().recurring.size(), 1);
    EXPECT_EQ(store->data().recurring[0].name, " Rent "); // stored as typed
    EXPECT_EQ(test::child<QLabel>(page.row(0), "recurringName")->text(), " Rent ");
}

// Going to Income picks the first income category. Transfer keeps whatever category is current.
// Going to Expense picks the first expense category, and the type control's first segment is
// Expense.
TEST_F(RecurringPageTest, TypeChangePicksTheCategoryOfTheNewList)
{
    RecurringEditorSheet editor(*store, RecurringEditorSheet::newRule(), true);
    const QStringList income = store->rules().incomeCategories();
    const QStringList expense = store->rules().expenseCategories();
    editor.setType(TxType::Income);
    EXPECT_EQ(editor.rule().category, income.first());
    // `setCurrentIndex` alone does not emit `activated`, so the next line emits it to make the
    // change look like a user's pick to the sheet.
    test::child<QComboBox>(editor, "categoryPicker")->setCurrentIndex(1);
    emit test::child<QComboBox>(editor, "categoryPicker")->activated(1);
    editor.setType(TxType::Transfer);
    EXPECT_EQ(editor.rule().category, income.at(1));
    editor.setType(TxType::Expense);
    EXPECT_EQ(editor.rule().category, expense.first());
    EXPECT_EQ(test::child<SegmentedControl>(editor, "typeControl")->currentIndex(), 0);
}

// Each editor sits in its own block, so it is destroyed before the next one opens. Escape leaves
// the list untouched. Saving replaces only index 1. An item removed from the store before Save
// writes nothing back, and the list stays empty.
TEST_F(RecurringPageTest, SaveReplacesInPlaceCancelAndAGoneItemWriteNothing)
{
    setItems({item("A", 1, TxType::Expense), item("B", 2, TxType::Expense)});
    const QList<RecurringRule> before = store->data().recurring;
    {
        RecurringEditorSheet editor(*store, before[1], false);
        EXPECT_EQ(editor.heading(), "Edit Recurring");
        test::child<QLineEdit>(editor, "nameField")->setText("Changed");
        test::press(test::child<QLineEdit>(editor, "nameField"), Qt::Key_Escape);
        EXPECT_EQ(store->data().recurring, before);
    }
    {
        RecurringEditorSheet editor(*store, before[1], false);
        test::child<QLineEdit>(editor, "nameField")->setText("Changed");
        editor.primaryButton()->click();
        EXPECT_EQ(store->data().recurring[1].name, "Changed");
        EXPECT_EQ(store->data().recurring[0], before[0]);
    }
    {
        RecurringEditorSheet editor(*store, before[0], false);
        test::child<QLineEdit>(editor, "nameField")->setText("Gone");
        setItems({});
        editor.primaryButton()->click();
        EXPECT_TRUE(store->data().recurring.isEmpty());
    }
}

// "1e400" overflows a double, and "inf" and "-nan" are not finite; after each one, the rule's
// amount must stay a finite number.
TEST_F(RecurringPageTest, AmountFieldRefusesNonFiniteText)
{
    RecurringEditorSheet editor(*store, RecurringEditorSheet::newRule(), true);
    for (const QString& text : {QStringLiteral("inf"), QStringLiteral("-nan"), QStringLiteral("1e400")}) {
        test::typeText(test::child<MoneyField>(editor, "amountField"), text);
        EXPECT_TRUE(std::isfinite(editor.rule().amount)) << text.toStdString();
    }
}

} // namespace

namespace {

// The rent due since 1 April in a data file both devices read.
QByteArray rentDueSinceApril()
{
    // The rule is due from Apr 1 at 9:00, and the file carries a USD rate of 1.
    AppData d;
    RecurringRule rent = item("Rent", 1200, TxType::Expense, true, test::at(2026, 4, 1, 9));
    d.recurring = {rent};
    d.fxRates.insert(QStringLiteral("USD"), 1);
    return DataFile::encode(d).value();
}

// What the program on another device does with the data file in the sync folder: it reads it, posts
// what has come due, and writes it, under the lock.
void postOnTheOtherDevice(const QString& file, const QDateTime& now)
{
    // The lock file sits beside the data file, with up to 5 s allowed to take it. QLockFile
    // unlocks it when `lock` goes out of scope at the end of this function.
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    ASSERT_TRUE(lock.tryLock(5000));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    auto decoded = DataFile::decode(in.readAll());
    ASSERT_TRUE(decoded.ok());
    AppData doc = decoded.value().data;
    // With `now` in mid-June, the April, May and June periods are posted, so exactly three are
    // expected.
    ASSERT_EQ(RecurringPosting::processRecurring(doc, now).posted, 3);
    ASSERT_TRUE(fileops::writeAtomically(file, DataFile::encode(doc).value()).ok());
}

} // namespace

// This device and another post the same due rent from one copy of the data file, the other one
// saving first; whichever road posts it here (the start, or Post Due Now on this page), the save
// that merges the two leaves one posting of each month, in the file and in the store.
TEST(RecurringPostingTwoDevices, EachRoadLeavesOnePostingPerMonthAfterTheMerge)
{
    // Each road gets its own temporary folder, store and page, so nothing carries from one road
    // into the next.
    const QDateTime june = test::at(2026, 6, 15);
    struct Road
    {
        const char* name;
        QDateTime startedAt; // the clock when the program starts
        bool pressPostDue;   // posted by the page's button, not by the start
    };
    // The second road starts on Mar 15, before Apr 1, so the start posts nothing and only the
    // button can post. The first road starts in June, so its start posts all three months.
    const Road roads[] = {
        {"posted at the start", june, false},
        {"posted by Post Due Now", test::at(2026, 3, 15), true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QDateTime now = road.startedAt;
        // The clock source reads `now` by reference, so later assignments move the clock. The
        // guard restores the default source when the iteration ends, including when an ASSERT
        // returns early.
        Clock::setSourceForTesting([&now] { return now; });
        const auto clockBack = qScopeGuard([] { Clock::setSourceForTesting({}); });
        QTemporaryDir dir;
        const QString dataDir = dir.filePath(QStringLiteral("Kestrelvault"));
        const QString file = dataDir + QStringLiteral("/data.json");
        ASSERT_TRUE(QDir().mkpath(dataDir));
        ASSERT_TRUE(fileops::writeAtomically(file, rentDueSinceApril()).ok());

        AppStore::Options options;
        options.locations.dataDirectory = dataDir;
        options.locations.userDefaultsFile = dir.filePath(QStringLiteral("defaults.ini"));
        options.singleInstance = false;
        // A one-minute delay keeps the store from saving on its own; the save happens only at
        // `saveNow()`.
        options.saveDelayMs = 60000; // saved when the test says
        AppStore store(options);
        ASSERT_TRUE(test::waitUntil([&] { return !store.isLoading(); }));
        LedgerFigures figures(store);
        RecurringPage page(store, figures);
        page.resize(900, 700);
        page.show();

        // The clock moves to June and the other device writes its three postings first, before
        // this store posts or saves.
        now = june;
        postOnTheOtherDevice(file, june);
        if (road.pressPostDue) {
            // On the button road, the store still holds no postings at this point, so the posting
            // here comes from the press.
            ASSERT_TRUE(store.data().transactions.isEmpty());
            QPushButton* postDue = test::child<QPushButton>(page, "postDueButton");
            QTest::mouseClick(postDue, Qt::LeftButton);
        }
        // Three postings, not six, is expected whichever road posted them here.
        ASSERT_EQ(store.data().transactions.size(), 3);
        store.saves().saveNow();
        ASSERT_TRUE(test::waitUntil([&] { return !store.saves().isSaving() && !store.saves().hasUnsavedChanges(); }));

        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        auto onDisk = DataFile::decode(written.readAll());
        ASSERT_TRUE(onDisk.ok());
        const AppData& fromDisk = onDisk.value().data;
        // The same checks run on the store's data and on the file read back from disk. Each must
        // hold Rent only, dated Jun, May and Apr 1 at 9:00, newest first, with the next date on
        // Jul 1.
        for (const AppData* d : {&store.data(), &fromDisk}) {
            QList<QDateTime> months;
            for (const Transaction& t : d->transactions) {
                EXPECT_EQ(t.payee, QStringLiteral("Rent"));
                months.append(t.date);
            }
            EXPECT_EQ(months,
                      (QList<QDateTime>{test::at(2026, 6, 1, 9), test::at(2026, 5, 1, 9), test::at(2026, 4, 1, 9)}));
            EXPECT_EQ(d->recurring.at(0).nextDate, test::at(2026, 7, 1, 9));
        }
        EXPECT_EQ(test::child<QLabel>(page.row(0), "recurringDetail")->text(),
                  "Monthly \u00B7 next Jul 1, 2026 \u00B7 Bills");
    }
}

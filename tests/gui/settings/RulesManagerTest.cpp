#include "ChildByName.h"
#include "OpenSheet.h"
#include "SettingsFixture.h"
#include "TickingGate.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/SettingsEdits.h"
#include "core/store/LedgerNotices.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/settings/SettingsPage.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/SheetDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// The sheet as a user opens it: Settings on screen, then a click on "Auto-categorization rules".
RulesManagerSheet* openFromSettings(SettingsPage& page)
{
    page.resize(1100, 800);
    page.show();
    settle();
    QTest::mouseClick(test::child<QPushButton>(page, "rulesButton"), Qt::LeftButton);
    RulesManagerSheet* sheet = nullptr;
    waitUntil([&] { return (sheet = openSheet<RulesManagerSheet>(page)) != nullptr; });
    settle();
    return sheet;
}

CategoryRule rule(const QString& contains, const QString& category, const QString& subcategory = QString(),
                  const QString& field = QStringLiteral("any"))
{
    CategoryRule r;
    r.id = QUuid::createUuid();
    r.contains = contains;
    r.field = field;
    r.category = category;
    r.subcategory = subcategory;
    r.enabled = true;
    return r;
}

// Holds the rules' worker at its first check until the test lets it go.
class WorkerGate : public TickingGate
{
public:
    WorkerGate()
        : TickingGate([](std::function<void()> probe) { BackgroundJob::setWorkerProbeForTesting(std::move(probe)); })
    {
        holdUntilReleased();
    }
};

// A ledger the rules meet in every way: expenses that match a rule (some already categorised so,
// some split, some whose rule sets a subcategory), income and transfers that match but are never
// touched, and expenses no rule matches.
AppData ruledLedger()
{
    AppData d;
    d.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Taxi")};
    d.rules = {
        rule(QStringLiteral("uber"), QStringLiteral("Transport"), QStringLiteral("Taxi")),
        rule(QStringLiteral("spotify"), QStringLiteral("Subscriptions"), QString(), QStringLiteral("payee")),
        rule(QStringLiteral("lunch"), QStringLiteral("Dining"), QStringLiteral("Lunch"), QStringLiteral("note"))};
    const char* payees[] = {"Uber trip", "Spotify AB", "Corner shop", "UBER EATS", "Market"};
    for (int i = 0; i < 600; ++i) {
        Transaction t = expense(QString::fromLatin1(payees[i % 5]), 1 + i % 50,
                                i % 7 == 0 ? QStringLiteral("team lunch") : QString(),
                                i % 9 == 0 ? QStringLiteral("Subscriptions") : QStringLiteral("Other"));
        t.id = QUuid::createUuid();
        t.date = utc(2026, 3, 1).addSecs(-qint64(i) * 3600);
        if (i % 11 == 0)
            t.type = TxType::Income;
        if (i % 13 == 0)
            t.type = TxType::Transfer;
        if (i % 17 == 0)
            t.splits = {Split{QUuid::createUuid(), QStringLiteral("Groceries"), QString(), t.amount}};
        d.transactions.append(t);
    }
    return d;
}

// What the store's own pass over every transaction makes of `data`, and how many it changes.
std::pair<TransactionList, int> rulesApplied(const AppData& data)
{
    AppData copy = data;
    const int count = CategoryLogic::applyRulesToAll(copy);
    return {copy.transactions, count};
}

QString banner(AppStore& store)
{
    return store.notices().undoBanner().value_or(QString());
}

QPushButton* applyButton(RulesManagerSheet* sheet)
{
    return test::child<QPushButton>(*sheet, "applyRulesButton");
}

} // namespace

// With a long rule among short ones every row still fits the sheet: its text and category end in
// "…" and its trash button is in view, where a wheel or a click reaches it.
TEST_F(SettingsTest, EveryTrashButtonStaysInViewWithALongRule)
{
    const QString longText = QStringLiteral("Weekly farmers market stall by the old railway station, north side ok!");
    const QString longCategory =
        QStringLiteral("Household repairs, garden tools and everything for a big summer house!");
    ASSERT_EQ(longText.size(), 70);
    ASSERT_EQ(longCategory.size(), 70);
    store->edit(DocumentChange::Rules | DocumentChange::Settings, [&](AppData& d) {
        d.settings.customExpenseCategories.append(longCategory);
        d.rules = {rule(QStringLiteral("uber"), QStringLiteral("Transport")), rule(longText, longCategory),
                   rule(QStringLiteral("spotify"), QStringLiteral("Subscriptions")),
                   rule(QStringLiteral("cafe"), QStringLiteral("Dining"))};
    });
    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    auto* list = test::child<QScrollArea>(*sheet, "rulesList");
    QWidget* viewport = list->viewport();

    const QList<QWidget*> rows = test::children<QWidget>(*sheet, QStringLiteral("ruleRow"));
    ASSERT_EQ(rows.size(), 4);
    for (QWidget* row : rows) {
        auto* trash = test::child<QPushButton>(row, "ruleDelete");
        ASSERT_TRUE(trash->isVisibleTo(sheet));
        const QRect inList(trash->mapTo(viewport, QPoint(0, 0)), trash->size());
        EXPECT_TRUE(viewport->rect().contains(inList)) << row->accessibleName().toStdString();
        const QRect inSheet(trash->mapTo(sheet, QPoint(0, 0)), trash->size());
        EXPECT_TRUE(sheet->rect().contains(inSheet)) << row->accessibleName().toStdString();
    }
    // The long rule gives way with "…"; a screen reader still hears it whole.
    QWidget* longRow = rows.at(1);
    EXPECT_TRUE(Labels::shownText(test::child<QLabel>(longRow, "ruleText")).contains(QChar(0x2026)));
    EXPECT_TRUE(Labels::shownText(test::child<QLabel>(longRow, "ruleTarget")).endsWith(QChar(0x2026)));
    EXPECT_TRUE(longRow->accessibleName().contains(longText));
    EXPECT_TRUE(longRow->accessibleName().endsWith(longCategory));
    // Short rules show whole.
    EXPECT_EQ(Labels::shownText(test::child<QLabel>(rows.at(0), "ruleText")), QStringLiteral("\u201Cuber\u201D"));
}

// The pass over every transaction runs on a worker while the window answers, and what it writes is
// what the store's own pass writes: the same transactions in the same order, one change naming
// exactly the transactions it changed, and the banner's count.
TEST_F(SettingsTest, ApplyingRulesRunsOnAWorkerAndWritesWhatTheStoresPassWrites)
{
    store->setData(ruledLedger());
    const auto [expected, count] = rulesApplied(store->data());
    ASSERT_GT(count, 100);
    QSet<QUuid> changedIds;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!(expected.at(i) == store->data().transactions.at(i)))
            changedIds.insert(expected.at(i).id);
    }
    QList<DocumentChange> announced;
    QObject::connect(&store.store(), &AppStore::documentChanged,
                     [&](const DocumentChange& change) { announced.append(change); });

    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    const TransactionList before = store->data().transactions;
    {
        WorkerGate gate;
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
        EXPECT_FALSE(gate.ranOnGuiThread());
        EXPECT_FALSE(applyButton(sheet)->isEnabled()); // busy, refusing a second start
        EXPECT_EQ(store->data().transactions, before);
        EXPECT_TRUE(banner(*store).isEmpty());
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return !banner(*store).isEmpty(); }));
    }
    EXPECT_EQ(banner(*store), SettingsEdits::rulesBannerText(count));
    EXPECT_EQ(store->data().transactions, expected);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.first().transactionsExact());
    EXPECT_EQ(announced.first().changedTransactions(), changedIds);
    EXPECT_TRUE(announced.first().addedTransactions().isEmpty());
    EXPECT_TRUE(announced.first().removedTransactions().isEmpty());
    settle();
    EXPECT_TRUE(applyButton(sheet)->isEnabled());

    // Again: nothing left to change, so nothing is announced, and the banner says 0.
    store->notices().setUndoBanner(std::nullopt);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return banner(*store) == SettingsEdits::rulesBannerText(0); }));
    EXPECT_EQ(announced.size(), 1);
}

// A transaction changed while the rules run keeps the later change: one recategorised by hand keeps
// its category, one whose amount changed takes the rule's category with the new amount, and one
// deleted stays deleted. Neither is counted unless it changed.
TEST_F(SettingsTest, ATransactionChangedWhileTheRulesRunKeepsTheLaterChange)
{
    store->setData(ruledLedger());
    const auto [expected, count] = rulesApplied(store->data());
    // Three expenses the rules change.
    QList<qsizetype> matched;
    for (qsizetype i = 0; i < expected.size() && matched.size() < 3; ++i) {
        if (!(expected.at(i) == store->data().transactions.at(i)))
            matched.append(i);
    }
    ASSERT_EQ(matched.size(), 3);
    const Transaction byHand = store->data().transactions.at(matched.at(0));
    const Transaction newAmount = store->data().transactions.at(matched.at(1));
    const Transaction deleted = store->data().transactions.at(matched.at(2));

    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    {
        WorkerGate gate;
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
        Transaction edited = byHand;
        edited.category = QStringLiteral("Gifts");
        ASSERT_EQ(store->update(edited), RecordWrite::Written);
        Transaction moved = newAmount;
        moved.amount = 999.5;
        ASSERT_EQ(store->update(moved), RecordWrite::Written);
        store->deleteTransactions({deleted.id});
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return !banner(*store).isEmpty(); }));
    }
    EXPECT_EQ(banner(*store), SettingsEdits::rulesBannerText(count - 2));
    const auto stored = [&](const QUuid& id) {
        for (const Transaction& t : store->data().transactions) {
            if (t.id == id)
                return std::optional<Transaction>(t);
        }
        return std::optional<Transaction>();
    };
    EXPECT_EQ(stored(byHand.id)->category, QStringLiteral("Gifts"));
    EXPECT_EQ(stored(newAmount.id)->amount, 999.5);
    EXPECT_EQ(stored(newAmount.id)->category, expected.at(matched.at(1)).category);
    EXPECT_EQ(stored(newAmount.id)->subcategory, expected.at(matched.at(1)).subcategory);
    EXPECT_FALSE(stored(deleted.id).has_value());
    // Every other transaction as the store's own pass left it.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (matched.contains(i))
            continue;
        EXPECT_EQ(stored(expected.at(i).id), std::optional<Transaction>(expected.at(i)));
    }
}

// Cancel on the busy sheet stops the pass: nothing is written and no banner comes.
TEST_F(SettingsTest, CancellingTheRulesWritesNothing)
{
    store->setData(ruledLedger());
    const TransactionList before = store->data().transactions;
    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    {
        WorkerGate gate;
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        SheetDialog* progress = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (progress = openSheet<SheetDialog>(*sheet, "rulesApplyProgress")); }));
        QTest::mouseClick(test::child<QPushButton>(*progress, "rulesApplyCancel"), Qt::LeftButton);
        gate.release();
    }
    settle();
    EXPECT_TRUE(applyButton(sheet)->isEnabled());
    EXPECT_EQ(store->data().transactions, before);
    EXPECT_TRUE(banner(*store).isEmpty());
}

// A pass whose worker fails on its way (memory runs out) ends in a message, never in silence:
// nothing is written, no banner comes and the button is on for another try.
TEST_F(SettingsTest, ARulesPassThatFailsIsReportedAndWritesNothing)
{
    store->setData(ruledLedger());
    const TransactionList before = store->data().transactions;
    SettingsPage page(*store);
    RulesManagerSheet* sheet = openFromSettings(page);
    ASSERT_NE(sheet, nullptr);
    BackgroundJob::setWorkerProbeForTesting([] { throw std::bad_alloc(); });
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    const bool reported = waitUntil([&] { return store->lastError().has_value(); });
    BackgroundJob::setWorkerProbeForTesting({});
    ASSERT_TRUE(reported) << "the pass ended without a word";
    EXPECT_EQ(*store->lastError(), QStringLiteral("There was not enough memory to finish it."));
    EXPECT_TRUE(waitUntil([&] { return applyButton(sheet)->isEnabled(); }));
    EXPECT_EQ(store->data().transactions, before);
    EXPECT_TRUE(banner(*store).isEmpty());
}

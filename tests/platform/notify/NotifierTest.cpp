/*
 * Tests the daily notification run: which upcoming recurring items, debts due soon and anomalies
 * it posts, in what order and with what texts, and the once-a-day mark it keeps in the defaults
 * file. Each test puts a RecordingSender in place of the desktop sender and pins the clock to
 * kNow. It then opens an AppStore in a temporary directory with in-memory secrets and loads
 * householdDocument. Notifier::runChecks answers later through a callback on a context object, so
 * the fixture's runChecks spins the event loop until that answer arrives. The day mark is read
 * back from the INI defaults file under "kv.notify.lastRun" as a date string.
 */
#include "platform/notify/Notifier.h"

#include "EventLoop.h"
#include "ScopedZone.h"

#include "core/finance/Anomalies.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;

namespace {

// Keeps what would have reached the desktop.
class RecordingSender : public NotificationSender
{
public:
    // Records each notification in the order it was sent, and sends nothing anywhere.
    void send(const Notification& n) override { sent.append(n); }
    QList<Notification> sent;
};

// Compares only title and body. The ids are generated UUIDs and are checked on their own.
struct Shown
{
    QString title;
    QString body;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << '{' << s.title.toStdString() << " | " << s.body.toStdString() << '}';
}

QList<Shown> shown(const QList<Notification>& list)
{
    QList<Shown> out;
    for (const Notification& n : list)
        out.append({n.title, n.body});
    return out;
}

// 09:30 UTC, so the three-day and seven-day windows in the document below end at 09:30 too.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);

QDateTime inDays(const QDateTime& from, qint64 days, qint64 extraSecs = 0)
{
    // Days are added first, then seconds; inDays(kNow, 3, 1) is Dec 17 09:30:01, one second past
    // the recurring window.
    return from.addDays(days).addSecs(extraSecs);
}

Debt makeDebt(const QString& title, const QString& who, double principal, const QString& currency,
              std::optional<QDateTime> due, QList<double> payments = {}, bool settled = false)
{
    Debt d;
    d.title = title;
    d.counterparty = who;
    d.principal = principal;
    d.currency = currency;
    d.dueDate = std::move(due);
    d.settled = settled;
    // Each payment becomes a DebtPayment with only its amount set.
    for (double p : payments) {
        DebtPayment payment;
        payment.amount = p;
        d.payments.append(payment);
    }
    return d;
}

RecurringRule makeRule(const QString& name, TxType type, double amount, const QDateTime& next, bool enabled = true)
{
    RecurringRule r;
    r.name = name;
    r.type = type;
    r.amount = amount;
    r.nextDate = next;
    r.enabled = enabled;
    return r;
}

// A household's document around kNow: items inside, on the edges of and outside both windows.
AppData householdDocument(const QDateTime& now)
{
    AppData d;
    d.settings.baseCurrency = QStringLiteral("USD");
    d.settings.currencySymbol = QStringLiteral("US$"); // the notifications use the catalogue's symbol
    d.settings.notificationsEnabled = true;
    d.fxRates.insert(QStringLiteral("USD"), 1.0);
    d.fxRates.insert(QStringLiteral("EUR"), 1.1);

    d.recurring = {
        makeRule(QStringLiteral("Rent"), TxType::Expense, 1250, inDays(now, 3)), // last instant inside
        makeRule(QStringLiteral("Salary"), TxType::Income, 3200, inDays(now, 1)),
        makeRule(QStringLiteral("Gym"), TxType::Expense, 45, inDays(now, 1), false),      // disabled
        makeRule(QStringLiteral("Streaming"), TxType::Expense, 15.99, inDays(now, 3, 1)), // just beyond
        makeRule(QStringLiteral("Phone"), TxType::Expense, 30, inDays(now, 0, -1)),       // just passed
        makeRule(QStringLiteral("Savings sweep"), TxType::Transfer, 200, now),            // this very moment
    };
    // The debt window runs seven days. Car loan at exactly +7 days is inside, and Next month one
    // second later is not. Debts that are settled, overdue or have no due date are not announced
    // as due soon.
    d.debts = {
        makeDebt(QStringLiteral("Old tab"), QStringLiteral("Sam"), 80, QStringLiteral("USD"), inDays(now, -2)),
        makeDebt(QStringLiteral("Car loan"), QStringLiteral("Bank"), 5000, QStringLiteral("USD"), inDays(now, 7),
                 {1000, 500}),
        makeDebt(QString(), QStringLiteral("Maria"), 200, QStringLiteral("EUR"), inDays(now, 2)),
        makeDebt(QStringLiteral("Concert tickets"), QStringLiteral("Lee"), 100, QStringLiteral("USD"), inDays(now, 1),
                 {60, 90}),
        makeDebt(QStringLiteral("Settled"), QStringLiteral("Kim"), 300, QStringLiteral("USD"), inDays(now, 1), {},
                 true),
        makeDebt(QStringLiteral("Someday"), QStringLiteral("Ada"), 300, QStringLiteral("USD"), std::nullopt),
        makeDebt(QStringLiteral("Next month"), QStringLiteral("Ben"), 300, QStringLiteral("USD"), inDays(now, 7, 1)),
    };
    return d;
}

class NotifierTest : public ::testing::Test
{
protected:
    // Fixes number and date formatting to US English, so the expected strings read "$1,250.00" and
    // "Dec 17, 2026".
    test::ScopedLocale usEnglish;
    QTemporaryDir tmp;
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::unique_ptr<ScopedClock> clock;
    std::unique_ptr<AppStore> store;

    // The same path as the store's defaults location, so storedMark reads the file the store
    // writes.
    QString defaultsFile() const { return tmp.filePath(QStringLiteral("config/com.local.kestrelvault.conf")); }

    void SetUp() override
    {
        // The test sender is static state, so TearDown clears it again after the store is gone.
        Notifier::setSenderForTesting(sender);
        pin(kNow);
        store = openStore();
        store->setData(householdDocument(kNow));
    }

    void TearDown() override
    {
        // The store is closed while the recording sender is still installed.
        store.reset();
        Notifier::setSenderForTesting(nullptr);
    }

    void pin(const QDateTime& at)
    {
        // The old clock is destroyed before the new one is built, where plain assignment would
        // destroy it only afterwards.
        clock.reset();
        clock = std::make_unique<ScopedClock>(at);
    }

    std::unique_ptr<AppStore> openStore()
    {
        AppStore::Options o;
        o.locations = StoreLocations{tmp.filePath(QStringLiteral("data")), defaultsFile()};
        o.secrets = std::make_shared<MemorySecretStore>();
        // A one-minute save delay means no document file gets written while a test runs.
        o.saveDelayMs = 60000; // nothing here needs the file
        o.singleInstance = false;
        return std::make_unique<AppStore>(o);
    }

    // The checks as the window runs them, and their outcome once it is in.
    Notifier::RunResult runChecks()
    {
        std::optional<Notifier::RunResult> outcome;
        QObject context;
        // The context lives only in this call, and the helper waits here until the callback has
        // fired.
        Notifier::runChecks(*store, &context, [&outcome](Notifier::RunResult result) { outcome = result; });
        EXPECT_TRUE(test::waitUntil([&outcome] { return outcome.has_value(); }));
        // If the wait timed out, the EXPECT above has already failed, and a default result is
        // returned so the caller can go on.
        return outcome.value_or(Notifier::RunResult{});
    }

    // A fresh QSettings on the file, so only what reached the file is seen. The value is invalid
    // if no mark was ever written.
    QVariant storedMark() const { return QSettings(defaultsFile(), QSettings::IniFormat).value("kv.notify.lastRun"); }

    void setEnabled(bool on)
    {
        // The change goes through the store's edit path, the same way the settings screen would
        // make it.
        store->edit(DocumentChange::Settings, [on](AppData& d) { d.settings.notificationsEnabled = on; });
    }
};

TEST_F(NotifierTest, PostsTheDaysItemsInOrderWithTheirTexts)
{
    // The anomalies are computed from the same document and time, so the expected texts come from
    // the same source.
    const QList<Anomaly> anomalies = Anomalies::anomalies(store->data(), Clock::now());
    // More than three are needed to show that only the first three are posted.
    ASSERT_GT(anomalies.size(), 3) << "the document should hold more anomalies than are announced";

    const Notifier::RunResult result = runChecks();
    EXPECT_EQ(result.outcome, Notifier::Outcome::Ran);
    EXPECT_EQ(result.posted, sender->sent.size());

    // Rent at +3 days is the last instant inside the window, Maria's untitled debt is titled by
    // counterparty, and the order is recurring, then debts, then anomalies. Remaining amounts: Car
    // loan 5000 − 1000 − 500 = 3500. Maria 200 EUR × 1.1 = $220. Concert tickets 100 − 150 shows
    // as $0.00.
    const QList<Shown> expected = {
        {"Upcoming: Rent", "Expense $1,250.00 due Dec 17, 2026"},
        {"Upcoming: Salary", "Income $3,200.00 due Dec 15, 2026"},
        {"Upcoming: Savings sweep", "Transfer $200.00 due Dec 14, 2026"},
        {"Debt due soon: Car loan", "$3,500.00 remaining, due Dec 21, 2026"},
        {"Debt due soon: Maria", "$220.00 remaining, due Dec 16, 2026"},
        {"Debt due soon: Concert tickets", "$0.00 remaining, due Dec 15, 2026"},
        {"Heads up", anomalies[0].text},
        {"Heads up", anomalies[1].text},
        {"Heads up", anomalies[2].text},
    };
    EXPECT_EQ(shown(sender->sent), expected);
    // The store's order: the overdue tab comes first, the fourth line is left out.
    EXPECT_TRUE(anomalies[0].text.contains(QStringLiteral("Old tab")));

    QSet<QString> ids;
    for (const Notification& n : sender->sent) {
        // Every id must parse as a UUID.
        EXPECT_FALSE(QUuid::fromString(n.id).isNull()) << n.id.toStdString();
        ids.insert(n.id);
    }
    EXPECT_EQ(ids.size(), sender->sent.size()) << "no notification may replace another";
    // The mark is the date of the run.
    EXPECT_EQ(storedMark().toString(), QStringLiteral("2026-12-14"));
}

TEST_F(NotifierTest, DisabledRunPostsNothingAndLeavesTheDayMark)
{
    setEnabled(false);
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::Disabled);
    EXPECT_TRUE(sender->sent.isEmpty());
    // A disabled run writes no mark, so enabling later that day can still run.
    EXPECT_FALSE(storedMark().isValid());

    // An older mark stays as it was, and switching on later that day still runs.
    store->userDefaults().settings().setValue("kv.notify.lastRun", "2026-12-13");
    store->userDefaults().settings().sync();
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::Disabled);
    EXPECT_EQ(storedMark().toString(), QStringLiteral("2026-12-13"));

    setEnabled(true);
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::Ran);
    EXPECT_FALSE(sender->sent.isEmpty());
}

TEST_F(NotifierTest, NothingTwiceOnTheSameDay)
{
    ASSERT_EQ(runChecks().outcome, Notifier::Outcome::Ran);
    const qsizetype first = sender->sent.size();
    ASSERT_GT(first, 0);

    // 09:30 plus 14 hours is 23:30, still the same date.
    pin(kNow.addSecs(qint64(3600) * 14)); // 23:30 the same day
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::AlreadyRanToday);

    // Switching the setting off and on again that day.
    setEnabled(false);
    // Running while disabled must not clear the mark written by the earlier run.
    runChecks();
    setEnabled(true);
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::AlreadyRanToday);

    // A second launch reads the mark from the defaults file.
    store.reset();
    store = openStore();
    store->setData(householdDocument(kNow));
    EXPECT_EQ(runChecks().outcome, Notifier::Outcome::AlreadyRanToday);
    EXPECT_EQ(sender->sent.size(), first);
}

TEST_F(NotifierTest, NextDayRunsAgainAndRepeatsItemsStillInTheirWindow)
{
    // The two runs are two seconds apart but fall on different dates, so both run.
    pin(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59), Qt::UTC));
    ASSERT_EQ(runChecks().outcome, Notifier::Outcome::Ran);
    EXPECT_EQ(storedMark().toString(), QStringLiteral("2026-12-14"));
    const QList<Shown> firstDay = shown(sender->sent);
    sender->sent.clear();

    pin(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1), Qt::UTC));
    ASSERT_EQ(runChecks().outcome, Notifier::Outcome::Ran);
    EXPECT_EQ(storedMark().toString(), QStringLiteral("2026-12-15"));
    const QList<Shown> secondDay = shown(sender->sent);
    const Shown carLoan{"Debt due soon: Car loan", "$3,500.00 remaining, due Dec 21, 2026"};
    EXPECT_TRUE(firstDay.contains(carLoan));
    EXPECT_TRUE(secondDay.contains(carLoan));
    // The transfer due at 09:30 on the 14th has passed by the second run.
    EXPECT_FALSE(secondDay.contains(Shown{"Upcoming: Savings sweep", "Transfer $200.00 due Dec 14, 2026"}));
}

// The day, the windows and the dates follow the local zone, not UTC.
TEST_F(NotifierTest, DayMarkAndDatesFollowTheLocalZone)
{
    // The zone is only set inside this test.
    const test::ScopedZone newYork("America/New_York");
    // 03:00 UTC on the 15th is 22:00 on the 14th in New York.
    const QDateTime now(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC);
    pin(now);
    AppData d = householdDocument(now);
    // Rent falls on Dec 18 03:00 UTC, which is Dec 17 22:00 in New York. Hence "Dec 17" in the
    // text.
    d.recurring = {makeRule(QStringLiteral("Rent"), TxType::Expense, 1250, inDays(now, 3))};
    d.debts.clear();
    store->setData(d);

    const Notifier::RunResult result = runChecks();
    const QString mark = storedMark().toString();
    const QList<Shown> got = shown(sender->sent);

    EXPECT_EQ(result.outcome, Notifier::Outcome::Ran);
    // The mark is the local date, not the UTC date of the 15th.
    EXPECT_EQ(mark, QStringLiteral("2026-12-14"));
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.first(), (Shown{"Upcoming: Rent", "Expense $1,250.00 due Dec 17, 2026"}));
}

// The defaults file is locked and synced to disk, and the anomalies are a pass over every
// transaction: the window does not wait for either. While another writer holds the file's lock the
// call returns at once, with nothing marked or posted yet; once the lock goes, the day is marked and
// its items go out.
TEST_F(NotifierTest, TheWindowNeverWaitsForTheDefaultsFile)
{
    // The config directory must exist before the lock file can be created beside the defaults
    // file.
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    // Holding the lock file next to the defaults file stands in for another writer.
    QLockFile otherWriter(defaultsFile() + QStringLiteral(".lock"));
    ASSERT_TRUE(otherWriter.tryLock());
    std::optional<Notifier::RunResult> outcome;
    QObject context;
    Notifier::runChecks(*store, &context, [&outcome](Notifier::RunResult result) { outcome = result; });
    // Nothing is answered inside the call itself.
    EXPECT_FALSE(outcome.has_value()) << "the outcome comes from the event loop";
    test::settle();
    EXPECT_FALSE(outcome.has_value()) << "nothing is checked while the file is locked";
    EXPECT_TRUE(sender->sent.isEmpty());
    QFile onDisk(defaultsFile());
    // Either the file does not exist yet or it does not hold the day yet.
    EXPECT_FALSE(onDisk.open(QIODevice::ReadOnly) && onDisk.readAll().contains("2026-12-14"));
    otherWriter.unlock();
    // Once the lock is released, the run goes ahead without being started again.
    ASSERT_TRUE(test::waitUntil([&outcome] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->outcome, Notifier::Outcome::Ran);
    EXPECT_EQ(outcome->posted, sender->sent.size());
    EXPECT_FALSE(sender->sent.isEmpty());
    EXPECT_EQ(storedMark().toString(), QStringLiteral("2026-12-14"));
}

TEST_F(NotifierTest, NotifyHandsOnTheGivenTexts)
{
    Notifier::notify(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("id-1"));
    // The notification reaches the sender before notify returns, with no event loop needed.
    ASSERT_EQ(sender->sent.size(), 1);
    EXPECT_EQ(sender->sent.first(), (Notification{"T", "B", "id-1"}));
}

} // namespace

// The figures are computed in single passes with indexes; these tests recompute them the slow, direct
// way on random documents and demand identical results.
#include "FinanceTestUtil.h"

#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/Search.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds a document from a fixed seed, so each seed always gives the same data. It holds 7 wallets
// of random type, opening amount and currency, plus one duplicate, then 6 budgets and 1500
// transactions.
AppData randomDocument(quint32 seed, const QDateTime& now)
{
    QRandomGenerator rng(seed);
    AppData data;
    // USD and XOF have no rate and fall back to 1. ZZZ has a rate of zero.
    data.fxRates = {{QStringLiteral("EUR"), 1.1}, {QStringLiteral("GHS"), 0.08}, {QStringLiteral("ZZZ"), 0.0}};
    const QStringList currencies = {"USD", "EUR", "GHS", "ZZZ", "XOF"};
    // The empty category makes budgets and transactions without a category appear too.
    const QStringList categories = {"Groceries", "Dining", "Rent", "Bills", "", "Gifts"};
    const QStringList subs = {"", "", "A", "B"};
    const QList<AccountType> types = allAccountTypes();
    for (int i = 0; i < 7; ++i) {
        Account a = test::wallet(QStringLiteral("W%1").arg(i), types.at(rng.bounded(types.size())), rng.bounded(1000),
                                 currencies.at(rng.bounded(currencies.size())));
        a.archived = rng.bounded(5) == 0;
        a.includeInNetWorth = rng.bounded(4) != 0;
        data.accounts << a;
    }
    // The copy shares the second wallet's id but has a different currency, so lookups by id meet
    // two accounts.
    data.accounts << data.accounts.at(1); // a duplicated id
    data.accounts.last().currency = QStringLiteral("EUR");
    for (int i = 0; i < 6; ++i) {
        Budget b;
        b.category = categories.at(rng.bounded(categories.size()));
        b.subcategory = subs.at(rng.bounded(subs.size()));
        b.monthlyLimit = rng.bounded(300);
        b.rollover = rng.bounded(2) == 1;
        data.budgets << b;
    }
    // 400 days in seconds.
    const qint64 span = qint64(400) * 86400;
    for (int i = 0; i < 1500; ++i) {
        Transaction t;
        t.type = TxType(rng.bounded(3));
        t.amount = rng.bounded(50000) / 100.0;
        t.currency = currencies.at(rng.bounded(currencies.size()));
        t.category = categories.at(rng.bounded(categories.size()));
        t.subcategory = subs.at(rng.bounded(subs.size()));
        // Dates fall between 360 days before now and 40 days after it, so some transactions lie in
        // the future.
        t.date = now.addSecs(-qint64(rng.bounded(span)) + qint64{40} * 86400);
        if (rng.bounded(10) == 0) // month boundaries exactly
            t.date = PeriodFigures::addUnits(test::local(2026, 1, 1, 0), CalendarUnit::Month, int(rng.bounded(14)) - 6);
        // About a quarter of transactions have no account, and about a third name a transfer
        // account, possibly the same one.
        if (rng.bounded(4) != 0)
            t.accountID = data.accounts.at(rng.bounded(data.accounts.size())).id;
        if (rng.bounded(3) == 0)
            t.transferAccountID = data.accounts.at(rng.bounded(data.accounts.size())).id;
        // About one in eight transactions gets one to three splits with their own categories and
        // amounts.
        if (rng.bounded(8) == 0) {
            for (int k = 1 + int(rng.bounded(3)); k > 0; --k)
                t.splits << Split{QUuid::createUuid(), categories.at(rng.bounded(categories.size())),
                                  subs.at(rng.bounded(subs.size())), rng.bounded(10000) / 100.0};
        }
        data.transactions << t;
    }
    return data;
}

// Balance as of an exclusive end, directly.
double balanceBefore(const AppData& data, const Account& a, const QDateTime& end)
{
    return Balances::balance(data, a, end.addMSecs(-1));
}

void checkDocument(const AppData& data, const QDateTime& now)
{
    // Every wallet's balance.
    const QList<double> all = Balances::currentBalances(data);
    for (qsizetype i = 0; i < data.accounts.size(); ++i)
        ASSERT_EQ(all.at(i), Balances::balance(data, data.accounts.at(i), Balances::distantFuture())) << i;

    // Net-worth history against balances as of each month's end.
    const QList<NetWorthPoint> history = Balances::netWorthHistory(data, 8, now);
    ASSERT_EQ(history.size(), 8);
    for (int k = 0; k < 8; ++k) {
        // Each history point covers its month up to the start of the next one.
        const QDateTime end = PeriodFigures::addUnits(history.at(k).month, CalendarUnit::Month, 1);
        double want = 0;
        for (const Account& a : data.accounts) {
            // Archived wallets and wallets left out of net worth add nothing.
            if (a.archived || !a.includeInNetWorth)
                continue;
            double rate = 1;
            // A currency other than the base one uses its rate, with 1 when it has none.
            if (a.currency != data.settings.baseCurrency)
                rate = data.fxRates.value(a.currency, 1.0);
            const double v = balanceBefore(data, a, end) * rate;
            // A liability always subtracts the size of its balance, whatever the sign.
            want += isLiability(a.type) ? -std::abs(v) : v;
        }
        // A tolerance is used because the sums may be added in a different order.
        EXPECT_NEAR(history.at(k).value, want, 1e-6) << k;
    }

    // Budget spending and rollover against spent().
    const QList<BudgetStatusEntry> status = BudgetFigures::budgetStatus(data, now);
    ASSERT_EQ(status.size(), data.budgets.size());
    for (const BudgetStatusEntry& e : status)
        EXPECT_EQ(e.spent, PeriodFigures::spent(data, e.budget.category, e.budget.subcategory, now));
    const QList<double> limits = BudgetFigures::effectiveLimits(data, now);
    // Rollover recomputed directly: the carry is the sum, over the six earlier months, of the
    // limit minus that month's spending, clamped at zero. For a limit of 100 with 120 spent one
    // month and nothing in the other five, the carry is -20 + 500 = 480, giving a limit of 580.
    for (qsizetype b = 0; b < data.budgets.size(); ++b) {
        const Budget& budget = data.budgets.at(b);
        double want = budget.monthlyLimit;
        if (budget.rollover) {
            double carry = 0;
            for (int k = 1; k <= 6; ++k)
                carry +=
                    budget.monthlyLimit - PeriodFigures::spent(data, budget.category, budget.subcategory,
                                                               PeriodFigures::addUnits(now, CalendarUnit::Month, -k));
            want += std::max(carry, 0.0);
        }
        EXPECT_EQ(limits.at(b), want) << b;
        EXPECT_EQ(BudgetFigures::effectiveLimit(data, budget, now), want) << b;
    }

    // Bucketed series against per-window figures.
    const QDateTime start = PeriodFigures::addUnits(now, CalendarUnit::Month, -7).addSecs(-3700);
    const QList<HistoryEntry> h = PeriodFigures::history(data, start, CalendarUnit::Month, now);
    for (const HistoryEntry& e : h) {
        // Each bucket must equal the totals for the month starting at its date.
        const Totals t = PeriodFigures::totals(data, e.date, PeriodFigures::addUnits(e.date, CalendarUnit::Month, 1));
        EXPECT_EQ(e.income, t.income);
        EXPECT_EQ(e.expenses, t.expenses);
    }
    const QList<MonthlyHistoryEntry> months = PeriodFigures::monthlyHistory(data, 6, now);
    for (const MonthlyHistoryEntry& e : months)
        EXPECT_EQ((Totals{e.income, e.expenses}), PeriodFigures::totalsInMonthOf(data, e.month));
    const QList<CategorySeries> series = PeriodFigures::categorySeries(data, start, CalendarUnit::Month, 4, now);
    for (const CategorySeries& s : series) {
        for (const SeriesPoint& p : s.value) {
            double want = 0;
            // A category missing from a window's spending leaves the expected total at zero.
            for (const CategoryTotal& c : PeriodFigures::spendByCategory(
                     data, p.date, PeriodFigures::addUnits(p.date, CalendarUnit::Month, 1))) {
                if (c.category == s.key)
                    want = c.total;
            }
            EXPECT_EQ(p.total, want) << s.key.toStdString();
        }
    }

    // Duplicate flags against the direct pairwise test.
    const QList<Transaction> candidates = data.transactions.mid(0, 40);
    const QList<bool> flags = Search::duplicateFlags(data, candidates);
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        const Transaction& x = candidates.at(c);
        bool want = false;
        for (const Transaction& y : data.transactions) {
            // The amount in the base currency, using rate 1 for the base currency or a missing
            // rate.
            auto base = [&](const Transaction& t) {
                return t.amount *
                       (t.currency == data.settings.baseCurrency ? 1.0 : data.fxRates.value(t.currency, 1.0));
            };
            // A pair counts when it has the same type, base amounts within 0.01 of each other, the
            // same local date, and payees that are empty or where either contains the other,
            // ignoring case.
            if (y.type == x.type && std::abs(base(x) - base(y)) < 0.01 &&
                y.date.toLocalTime().date() == x.date.toLocalTime().date() &&
                (x.payee.isEmpty() || y.payee.isEmpty() || x.payee.contains(y.payee, Qt::CaseInsensitive) ||
                 y.payee.contains(x.payee, Qt::CaseInsensitive)))
                want = true;
        }
        EXPECT_EQ(flags.at(c), want) << c;
    }
}

TEST(CrossCheck, RandomDocumentsUtc)
{
    const QDateTime now = test::local(2026, 3, 17, 15);
    // Three seeds give three different documents, each the same on every run.
    for (quint32 seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        checkDocument(randomDocument(seed, now), now);
    }
}

TEST(CrossCheck, RandomDocumentBerlin)
{
    test::ScopedZone berlin("Europe/Berlin");
    const QDateTime now = test::local(2026, 3, 29, 3); // the night summer time starts
    checkDocument(randomDocument(11, now), now);
}

} // namespace

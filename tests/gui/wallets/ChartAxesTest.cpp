// The net-worth chart's amounts: grouped by thousands however large, distinct round numbers.
#include "CardGridFixture.h"
#include "ChartLabels.h"
#include "ChildByName.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/wallets/NetWorthChartCard.h"
#include "gui/wallets/WalletsPage.h"

#include <QChartView>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

// For each balance, the net-worth chart's left axis must include the given label, must not repeat
// a label, and must never show four digits in a row. For example, −45,000 gives a round tick at
// −50,000, just beyond the balance.
TEST(WalletsChart, AmountsAreGroupedByThousandsAndNeverRepeat)
{
    const struct
    {
        double balance;
        const char* shown;
    } cases[] = {{2'000'000'000, "2,000,000,000"}, {-45'000, "-50,000"}, {3, "3"}};
    for (const auto& c : cases) {
        // Each case builds its own store and page, so the balances never add up across cases.
        PinnedWorld world;
        TempStore store;
        LedgerFigures figures{*store};
        store->edit(DocumentChange::Accounts, [&](AppData& d) {
            d.accounts.append(wallet(QStringLiteral("Main"), AccountType::Savings, c.balance, QStringLiteral("USD")));
        });
        WalletsPage page(*store, figures);
        ASSERT_TRUE(test::child<NetWorthChartCard>(page, "netWorthChartCard")->isVisibleTo(&page)) << c.balance;
        // The labels are read from the left axis with the chart laid out 640 wide.
        const QStringList amounts = chartLabels(test::child<QChartView>(page, "netWorthChart"), 640).leftTexts();
        ASSERT_GE(amounts.size(), 2) << c.balance;
        // Equal sizes for the set and the list mean that no label appears twice.
        EXPECT_EQ(QSet<QString>(amounts.cbegin(), amounts.cend()).size(), amounts.size())
            << amounts.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(amounts.contains(QString::fromLatin1(c.shown))) << amounts.join(QLatin1Char(' ')).toStdString();
        // A run of four digits would mean the thousands were left ungrouped.
        for (const QString& label : amounts)
            EXPECT_FALSE(label.contains(QRegularExpression(QStringLiteral("\\d{4}")))) << label.toStdString();
    }
}

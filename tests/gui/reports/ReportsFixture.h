#pragma once

#include "FinanceTestUtil.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/widgets/FilePanels.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kv::test {

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

inline Transaction makeTx(TxType type, double amount, const QDateTime& date,
                          const QString& payee = QStringLiteral("Shop"),
                          const QString& category = QStringLiteral("Other"),
                          const QString& currency = QStringLiteral("USD"))
{
    Transaction t = tx(type, amount, date, category, currency);
    t.payee = payee;
    return t;
}

inline SavedReport makeReport(const QString& title, const QDateTime& created, const QString& body = QString())
{
    SavedReport r;
    r.id = QUuid::createUuid();
    r.title = title;
    r.created = created;
    r.body = body;
    return r;
}

// The save dialog answers with a path chosen by the test and remembers what it suggested.
class ScriptedSave : public FileDialogs
{
public:
    std::optional<QString> answer;
    QStringList suggested;

    std::optional<QString> saveFile(const QString&, const QString& suggestedName) override
    {
        suggested.append(suggestedName);
        return answer;
    }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return true; }
};

// Sunday 13 December 2026, 15:30 UTC (tests run with TZ=UTC), money in US English.
class ReportsTest : public ::testing::Test
{
protected:
    ScopedLocale usEnglish;
    ScopedClock clock{utc(2026, 12, 13, 15, 30)};
    TempStore store;
    LedgerFigures figures{*store};
    ScriptedSave dialogs;

    void SetUp() override { FilePanels::setDialogsForTesting(&dialogs); }
    void TearDown() override { FilePanels::setDialogsForTesting(nullptr); }

    // This month: in 3,000, out 135 (the transfer counts nowhere). Streamly charges 15 three
    // times, once in euros at 2. The prior year holds one rent of 500.
    void seed()
    {
        store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [](AppData& d) {
            d.fxRates[QStringLiteral("EUR")] = 2.0;
            d.transactions = {
                makeTx(TxType::Income, 3000, utc(2026, 12, 1), QStringLiteral("Acme Payroll"),
                       QStringLiteral("Salary")),
                makeTx(TxType::Expense, 120, utc(2026, 12, 2), QStringLiteral("Green Grocer"),
                       QStringLiteral("Groceries")),
                makeTx(TxType::Expense, 15, utc(2026, 12, 5), QStringLiteral("Streamly"),
                       QStringLiteral("Subscriptions")),
                makeTx(TxType::Transfer, 999, utc(2026, 12, 6)),
                makeTx(TxType::Expense, 7.5, utc(2026, 11, 5), QStringLiteral("Streamly"),
                       QStringLiteral("Subscriptions"), QStringLiteral("EUR")),
                makeTx(TxType::Expense, 15, utc(2026, 10, 5), QStringLiteral("streamly"),
                       QStringLiteral("Subscriptions")),
                makeTx(TxType::Expense, 500, utc(2025, 11, 20), QStringLiteral("Old Rent"), QStringLiteral("Rent")),
            };
        });
    }
};

} // namespace kv::test

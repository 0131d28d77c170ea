// The ledger over a data file another device or an older version left: absurd amounts are kept
// aside and the Net stays a figure, and a payee of megabytes is shown shortened.
#include "LedgerRows.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

// Two expenses of 1e308 made the ledger say "Net: $—" and print 309-digit amounts; a payee of
// seven megabytes stopped the page answering.
TEST(LedgerFromAFile, AbsurdAmountsAreLeftOutAndLongTextsShownShortened)
{
    const ScopedClock clock(utc(2026, 3, 5, 15));
    const QString payee = QStringLiteral("Shop ") + QString(qsizetype{7} * 1024 * 1024, u'x');
    AppData doc;
    Transaction huge = tx(payee, 5, TxType::Expense, utc(2026, 3, 3));
    huge.note = QString(qsizetype{7} * 1024 * 1024, u'n');
    doc.transactions = {tx(QStringLiteral("Absurd"), 1e308, TxType::Expense, utc(2026, 3, 5, 9)),
                        tx(QStringLiteral("Coffee"), 10, TxType::Expense, utc(2026, 3, 5, 8)),
                        tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 4)),
                        tx(QStringLiteral("Absurd too"), 1e308, TxType::Expense, utc(2026, 3, 4)), huge};
    doc.fxRates.insert(QStringLiteral("USD"), 1);

    QTemporaryDir dir;
    AppStore::Options options;
    options.locations.dataDirectory = dir.filePath(QStringLiteral("Kestrelvault"));
    options.locations.userDefaultsFile = dir.filePath(QStringLiteral("defaults.ini"));
    options.singleInstance = false;
    options.saveDelayMs = 60000;
    QDir().mkpath(options.locations.dataDirectory);
    QFile file(options.locations.dataDirectory + QStringLiteral("/data.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DataFile::encode(doc).value());
    file.close();

    AppStore store(options);
    ASSERT_TRUE(store.lastError().has_value());
    EXPECT_TRUE(store.lastError()->contains(QStringLiteral("2 transactions could not be read and were left out")))
        << store.lastError()->toStdString();

    TransactionsPage view(store);
    EXPECT_EQ(test::ledgerNet(view), QStringLiteral("Net: $85.00"));
    const LedgerModel& model = *test::ledgerModel(view);
    bool shownShortened = false;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString text = model.index(r).data(Qt::AccessibleTextRole).toString();
        EXPECT_LT(text.size(), 5000) << r;
        shownShortened = shownShortened || (text.contains(QStringLiteral("Shop xxx")) && text.contains(QChar(0x2026)));
    }
    EXPECT_TRUE(shownShortened);
}

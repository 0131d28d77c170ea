#include "CurrentPage.h"
#include "ReportsFixture.h"

#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollArea>

using namespace kv;
using namespace kv::test;

namespace {

void seedYear(AppStore& store)
{
    store.edit(DocumentChange::Transactions | DocumentChange::Reports, [](AppData& d) {
        const QStringList cats = {"Groceries", "Dining", "Rent", "Transport", "Shopping", "Entertainment", "Health"};
        for (int m = 0; m < 24; ++m) {
            const QDateTime month = utc(2026, 12, 1).addMonths(-m);
            d.transactions.append(makeTx(TxType::Income, 3200 + 40 * (m % 5), month.addDays(0),
                                         QStringLiteral("Acme Payroll"), QStringLiteral("Salary")));
            d.transactions.append(makeTx(TxType::Expense, 15.49, month.addDays(4), QStringLiteral("Streamly"),
                                         QStringLiteral("Subscriptions")));
            d.transactions.append(
                makeTx(TxType::Expense, 42, month.addDays(8), QStringLiteral("FitClub"), QStringLiteral("Health")));
            for (int i = 0; i < cats.size(); ++i)
                d.transactions.append(makeTx(TxType::Expense, 30 + 45 * i + 13 * ((m + i) % 4), month.addDays(1 + i),
                                             QStringLiteral("Shop %1").arg(i), cats[i]));
        }
        d.reports = {makeReport("November 2026 Report (auto)", utc(2026, 12, 1, 8), "**Fine**."),
                     makeReport("December 2026 Report", utc(2026, 12, 12, 18), "Good.")};
    });
}

} // namespace

// Writes pictures of the reports page at the two window sizes, and of the PDF's image, for a person
// to look at; runs only when KV_REPORTS_SCREENSHOT_DIR names a folder.
TEST_F(ReportsTest, PicturesAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_REPORTS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_REPORTS_SCREENSHOT_DIR to write the pictures";
    seedYear(*store);
    PageRegistry::clearForTesting();
    registerReportsPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Reports);
        window.resize(size);
        window.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto* view = test::currentPage<ReportsPage>(window);
        ASSERT_NE(view, nullptr);
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        EXPECT_TRUE(
            window.grab().save(QDir(dir).filePath(QStringLiteral("reports") + suffix + QStringLiteral(".png"))));
        QWidget* column = test::child<QScrollArea>(view, "reportsScroll")->widget();
        EXPECT_TRUE(column->grab().save(
            QDir(dir).filePath(QStringLiteral("reports-column") + suffix + QStringLiteral(".png"))));
    }
    const QImage pdf =
        ReportPdf::render(reports::reportContentFigures(store->data(), reports::ReportRange::Months12, Clock::now()),
                          QStringLiteral("$"));
    EXPECT_TRUE(pdf.save(QDir(dir).filePath(QStringLiteral("reports-pdf.png"))));
    PageRegistry::clearForTesting();
}

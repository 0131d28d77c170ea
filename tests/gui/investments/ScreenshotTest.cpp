// Writes pictures of the Investments page and the holding editor at the two window sizes for a
// person to look at; runs only when KV_WALLETS_SCREENSHOT_DIR names a folder.
#include "CurrentPage.h"
#include "InvestmentsFixture.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

// With no folder named in the environment, the test is skipped rather than failed.
TEST(InvestmentsScreenshotTest, PageAndEditorAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_WALLETS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_WALLETS_SCREENSHOT_DIR to write the pictures";
    PinnedWorld world;
    TempStore store;
    // The main window needs ledger figures as well as the store, so they are built over the same
    // store.
    LedgerFigures figures{*store};
    store->edit(DocumentChange::Holdings, [](AppData& d) {
        // Four holdings cover both crypto and non-crypto kinds, and one row has no name.
        const QList<std::tuple<const char*, const char*, HoldingKind, double, double, double>> rows = {
            {"Apple", "AAPL", HoldingKind::Stock, 12, 189.5, 1900},
            {"Bitcoin", "bitcoin", HoldingKind::Crypto, 0.15, 61000, 10250},
            {"", "VWRL", HoldingKind::Other, 40, 98.2, 4200},
            {"Ethereum", "ethereum", HoldingKind::Crypto, 2.5, 2950, 8000},
        };
        for (const auto& [name, symbol, kind, q, p, c] : rows) {
            Holding h;
            h.name = QString::fromUtf8(name);
            h.symbol = QString::fromUtf8(symbol);
            h.kind = kind;
            h.quantity = q;
            h.currentPrice = p;
            h.costBasis = c;
            d.holdings.append(h);
        }
    });
    // The registry is emptied and only the investments page is registered; it is emptied again at
    // the end so the next test starts clean.
    PageRegistry::clearForTesting();
    registerInvestmentsPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        // The file name gets the window size appended, for example investments-1000x640.png.
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        auto save = [&](QWidget* widget, const QString& name) {
            // Several rounds of events let the resized window lay out and paint before it is
            // grabbed.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        // A new window for each size, destroyed at the end of the loop body.
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Investments);
        window.resize(size);
        window.show();
        auto* page = test::currentPage<InvestmentsPage>(window);
        ASSERT_NE(page, nullptr);
        save(&window, QStringLiteral("investments"));
        // Holding 1 is the Bitcoin row, so the editor is pictured in its crypto form.
        HoldingEditorSheet* editor = page->openEditor(store->data().holdings.at(1));
        save(editor, QStringLiteral("holding-editor"));
        // The editor is closed before the window that owns it goes, ready for the next size.
        editor->reject();
    }
    PageRegistry::clearForTesting();
}

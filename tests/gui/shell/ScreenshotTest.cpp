/*
 * Saves PNG pictures of the main window at 1000x640, the global search sheet with a query typed,
 * and the quick add popup, all built over a temporary store of thirty transactions. The Dashboard
 * section is registered to show a gallery of shared widgets, so the window picture shows them
 * together. The gallery is registered before the window is built and cleared after the last
 * picture. The test is skipped when KV_SCREENSHOT_DIR is unset or empty.
 */
#include "ChildByName.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/Card.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Pill.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A page made of the shared components, to look at them together in the window.
QWidget* galleryPage(AppStore&, LedgerFigures&, QWidget* parent)
{
    // The scroll area is the page handed back; it owns the inner page, and with a resizable widget
    // the page takes the area's width and scrolls only when taller.
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    auto* tiles = new QGridLayout;
    // These two tiles differ in the sign of their last value, 0.123 and -0.057, and the second has
    // no caption (std::nullopt), so both looks show side by side.
    tiles->addWidget(new StatTile(QStringLiteral("Net worth"), QStringLiteral("$48,210.55"), QStringLiteral("banknote"),
                                  Theme::brand(), QStringLiteral("across 4 wallets"), 0.123),
                     0, 0);
    tiles->addWidget(new StatTile(QStringLiteral("Spent this month"), QStringLiteral("$2,104.90"),
                                  QStringLiteral("cart"), Theme::negative(), std::nullopt, -0.057),
                     0, 1);
    // A twelve-digit amount, to see how the widest figure fits in a third of the row.
    tiles->addWidget(new StatCard(QStringLiteral("Income"), QStringLiteral("$123,456,789,012.00"),
                                  QStringLiteral("arrow.down.circle"), Theme::positive(), QStringLiteral("salary")),
                     0, 2);
    column->addLayout(tiles);

    auto* card = new Card(QStringLiteral("Budgets"), QStringLiteral("March 2026"));
    // The third fraction is over 1, so one bar is past full; its pill takes the negative colour.
    for (const auto& [name, fraction] :
         {std::pair{QStringLiteral("Groceries"), 0.45}, std::pair{QStringLiteral("Transport"), 0.92},
          std::pair{QStringLiteral("Dining"), 1.4}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new CategoryBadge(name, 28));
        row->addWidget(new ProgressBar(fraction, Theme::categoryTint(name), 8), 1);
        // The label is the fraction times 100, cut to an int, followed by a percent sign.
        row->addWidget(new Pill(QStringLiteral("%1%").arg(int(fraction * 100)),
                                fraction > 1 ? Theme::negative() : Theme::brand()));
        card->contentLayout()->addLayout(row);
    }
    auto* rings = new QHBoxLayout;
    // The ring values 0, 0.35 and 2.0 give an empty ring, a partial one and one past full.
    for (double p : {0.0, 0.35, 2.0}) {
        auto* ring = new Ring(p, Theme::indigo(), 6);
        ring->setFixedSize(44, 44);
        rings->addWidget(ring);
    }
    rings->addStretch(1);
    card->contentLayout()->addLayout(rings);
    column->addWidget(card);

    auto* hints = new QHBoxLayout;
    auto* emptyCard = new Card(QStringLiteral("Recent"));
    emptyCard->contentLayout()->addWidget(new EmptyHint(QStringLiteral("No expenses yet this month.")));
    // Stretch factors 1 and 2 give the AI card about two thirds of the row's width.
    hints->addWidget(emptyCard, 1);
    auto* aiCard = new Card();
    aiCard->contentLayout()->addWidget(new AISetupHint(QStringLiteral("read your statements")));
    hints->addWidget(aiCard, 2);
    column->addLayout(hints);
    // The final stretch keeps the cards at the top when the window is taller than they need.
    column->addStretch(1);
    return scroll;
}

} // namespace

// Saves pictures of the window at its minimum size when KV_SCREENSHOT_DIR names a folder.
TEST(Screenshots, WindowAtMinimumSize)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // An unset variable also reads as empty, so both cases skip.
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_SCREENSHOT_DIR to write screenshots";
    QDir().mkpath(dir);
    // The theme is applied before any widget is made, so every widget in the pictures is built
    // under it.
    Theme::applyToApplication(*qApp);
    test::TempStore store;
    LedgerFigures figures{*store};
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        // The payees run from "Corner Bakery 0" to "Corner Bakery 29", so the later search for
        // "bakery" has hits to show.
        for (int i = 0; i < 30; ++i) {
            Transaction tx;
            tx.payee = QStringLiteral("Corner Bakery %1").arg(i);
            tx.amount = 3.5 + i;
            d.transactions.append(tx);
        }
    });
    // Registered before the window exists, so the window's Dashboard is the gallery page.
    PageRegistry::registerPage(Section::Dashboard, galleryPage);
    MainWindow window(*store, figures, {});
    window.resize(1000, 640);
    window.show();
    // Lets layout and painting run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/window-1000x640.png")));

    window.openSearch();
    test::child<QLineEdit>(test::shownChild<GlobalSearchView>(&window, "globalSearch"), "searchField")
        ->setText(QStringLiteral("bakery"));
    QApplication::processEvents();
    EXPECT_TRUE(
        test::shownChild<GlobalSearchView>(&window, "globalSearch")->grab().save(dir + QStringLiteral("/search.png")));
    // Closes the sheet, so the popup picture is taken without it.
    test::shownChild<GlobalSearchView>(&window, "globalSearch")->reject();

    QuickAddPopup popup(*store);
    popup.show();
    QApplication::processEvents();
    EXPECT_TRUE(popup.grab().save(dir + QStringLiteral("/quickadd.png")));
    // Clearing the registry keeps the gallery from showing up in later tests that build a window.
    PageRegistry::clearForTesting();
}

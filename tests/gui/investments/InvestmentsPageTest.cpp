// The investments screen, its cards and the holding editor.
#include "CardGridFixture.h"
#include "ChildByName.h"
#include "KitShown.h"

#include "EventLoop.h"
#include "HeldServer.h"
#include "ScopedEnv.h"
#include "core/finance/HoldingFigures.h"
#include "core/store/AppStore.h"
#include "core/store/PricesService.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/DecimalField.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

Holding holding(const QString& name, double quantity, double price, double cost, HoldingKind kind = HoldingKind::Stock,
                const QString& currency = QStringLiteral("USD"))
{
    Holding h;
    h.name = name;
    h.symbol = name.toLower();
    h.quantity = quantity;
    h.currentPrice = price;
    h.costBasis = cost;
    h.kind = kind;
    h.currency = currency;
    return h;
}

} // namespace

// An empty store must still show zeroed totals, the empty hint and a disabled price button;
// nothing here divides by the zero amount invested.
TEST(InvestmentsPage, NoHoldings)
{
    // PinnedWorld sets the US English default locale, so every money text below reads as dollars
    // with a point for decimals and commas for groups.
    PinnedWorld world;
    TempStore store;
    InvestmentsPage page(*store);
    EXPECT_EQ(test::child<StatCard>(page, "portfolioValueTile")->value(), QStringLiteral("$0.00"));
    EXPECT_EQ(test::child<StatCard>(page, "investedTile")->value(), QStringLiteral("$0.00"));
    EXPECT_EQ(test::child<StatCard>(page, "gainTile")->value(), QStringLiteral("$0.00"));
    EXPECT_TRUE(test::tileTint(test::child<StatCard>(page, "gainTile")) == Theme::green());
    // With nothing invested there is no percentage to show, so the gain tile's subtitle holds no
    // visible text; trimming lets spacing pass.
    EXPECT_EQ(test::child<QLabel>(test::child<StatCard>(page, "gainTile"), "tileSubtitle")->text().trimmed(),
              QString());
    // isVisibleTo is used because the page is never shown; it asks whether the hint would show
    // once the page does, which plain isVisible cannot.
    EXPECT_TRUE(test::child<EmptyHint>(page, "investmentsEmpty")->isVisibleTo(&page));
    EXPECT_EQ(test::child<EmptyHint>(page, "investmentsEmpty")->text(),
              QStringLiteral("No investments yet.\nAdd shares or crypto to track their value and feed it into your net "
                             "worth. Crypto prices update live; enter stock prices manually."));
    // The button fetches crypto prices only, so with no crypto holding it stays disabled.
    EXPECT_FALSE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
}

TEST(InvestmentsPage, TotalsGainTextsAndCards)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Holdings | DocumentChange::FxRates, [](AppData& d) {
        // A rate of 2.0 makes each euro count as two dollars in the totals: the fund's €95 value
        // (10 × 9.5) and €100 cost become $190 and $200.
        d.fxRates[QStringLiteral("EUR")] = 2.0;
        d.holdings = {holding(QStringLiteral("Apple"), 2, 150, 250),
                      holding(QStringLiteral("Fund"), 10, 9.5, 100, HoldingKind::Other, QStringLiteral("EUR"))};
    });
    // The page is built after the edit, so its first draw already has both holdings and the rate.
    InvestmentsPage page(*store);
    // 300 + 190 = 490 against 250 + 200 = 450: a gain of 40, 8.9 % cut to 8.
    EXPECT_EQ(test::child<StatCard>(page, "portfolioValueTile")->value(), QStringLiteral("$490.00"));
    EXPECT_EQ(test::child<StatCard>(page, "investedTile")->value(), QStringLiteral("$450.00"));
    EXPECT_EQ(test::child<StatCard>(page, "gainTile")->value(), QStringLiteral("$40.00"));
    EXPECT_EQ(test::child<QLabel>(test::child<StatCard>(page, "gainTile"), "tileSubtitle")->text(),
              QStringLiteral("+8%"));
    EXPECT_TRUE(test::tileTint(test::child<StatCard>(page, "gainTile")) == Theme::green());
    EXPECT_FALSE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled()); // nothing crypto

    ASSERT_EQ(holdingCards(page).size(), 2);
    // Cards follow the order of the stored holdings, so index 0 is Apple and index 1 the fund.
    HoldingCard* apple = holdingCards(page).at(0);
    EXPECT_EQ(test::child<QLabel>(apple, "holdingTitle")->text(), QStringLiteral("Apple"));
    // Apple's unit line joins the quantity and the price: 2 @ $150.00.
    EXPECT_EQ(test::child<QLabel>(apple, "holdingUnit")->text(), QStringLiteral("2 @ $150.00"));
    EXPECT_EQ(test::child<FitLabel>(apple, "holdingValue")->text(), QStringLiteral("$300.00"));
    // The gain is 300 − 250 = 50, and 50 / 250 gives +20%.
    EXPECT_EQ(test::child<QLabel>(apple, "holdingGain")->text(), QStringLiteral("$50.00 (+20%)"));
    EXPECT_EQ(test::child<QLabel>(apple, "holdingGain")->palette().color(QPalette::WindowText), Theme::positive());
    // A stock holding's card takes the violet tint; the crypto card below takes the warm one.
    EXPECT_EQ(apple->tint(), Theme::violet());
    HoldingCard* fund = holdingCards(page).at(1);
    EXPECT_EQ(test::child<FitLabel>(fund, "holdingValue")->text(), QStringLiteral("\u20ac95.00")); // its own currency
    // The loss is 95 − 100 = −5 in euros, and −5 / 100 gives −5%; a negative gain takes
    // Theme::negative().
    EXPECT_EQ(test::child<QLabel>(fund, "holdingGain")->text(), QStringLiteral("-\u20ac5.00 (-5%)"));
    EXPECT_EQ(test::child<QLabel>(fund, "holdingGain")->palette().color(QPalette::WindowText), Theme::negative());
    // Each figure is read once, with what it is; the description says none of them again.
    EXPECT_EQ(test::child<QLabel>(fund, "holdingUnit")->accessibleName(),
              QStringLiteral("Units at price, 10 @ \u20ac9.50"));
    // Each accessible name puts what the figure is before the same text the label shows.
    EXPECT_EQ(test::child<FitLabel>(fund, "holdingValue")->accessibleName(),
              QStringLiteral("Current value, \u20ac95.00"));
    EXPECT_EQ(test::child<QLabel>(fund, "holdingGain")->accessibleName(),
              QStringLiteral("Loss so far, -\u20ac5.00 (-5%)"));
    EXPECT_EQ(fund->accessibleDescription(), QString());

    // A loss turns the tile red, and a small one truncates to 0%.
    store->edit(DocumentChange::Holdings, [](AppData& d) {
        d.fxRates.clear();
        // Value 1 × 99.6 against a cost of 100 gives a gain of −0.40. −0.4% truncates to 0, shown
        // as "0%" with no sign.
        d.holdings = {holding(QStringLiteral("Coin"), 1, 99.6, 100, HoldingKind::Crypto)};
    });
    EXPECT_FALSE(test::tileTint(test::child<StatCard>(page, "gainTile")) == Theme::green());
    EXPECT_EQ(test::child<StatCard>(page, "gainTile")->value(), QStringLiteral("-$0.40"));
    EXPECT_EQ(test::child<QLabel>(test::child<StatCard>(page, "gainTile"), "tileSubtitle")->text(),
              QStringLiteral("0%"));
    ASSERT_EQ(holdingCards(page).size(), 1);
    // A crypto holding gets the warm tint and the bitcoin icon, so each card's look follows its
    // kind.
    EXPECT_EQ(holdingCards(page).first()->tint(), Theme::warm());
    EXPECT_EQ(holdingCards(page).first()->iconSymbol(), QStringLiteral("bitcoinsign.circle"));
    // Now a crypto holding exists, so the update button is enabled again.
    EXPECT_TRUE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
}

// The button's enabled and busy looks follow the prices service's busy flag, toggled here by hand
// with no request sent.
TEST(InvestmentsPage, UpdatePricesFollowsTheStoresBusyState)
{
    PinnedWorld world;
    TempStore store;
    Holding coin = holding(QStringLiteral("Coin"), 1, 1, 1, HoldingKind::Crypto);
    coin.symbol.clear(); // still counts as crypto for the button
    store->edit(DocumentChange::Holdings, [&](AppData& d) { d.holdings = {coin}; });
    InvestmentsPage page(*store);
    // One crypto holding, even with no symbol, is enough to enable the button.
    EXPECT_TRUE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
    // While the service is busy, the button is disabled and shows its busy look. Both come back
    // once the flag clears.
    store->prices().setBusy(true);
    EXPECT_FALSE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(page, "updatePricesButton")));
    // The accessible name stays "Update prices" while busy, so a screen reader still names the
    // button the same way.
    EXPECT_EQ(test::child<BusyButton>(page, "updatePricesButton")->accessibleName(), QStringLiteral("Update prices"));
    store->prices().setBusy(false);
    EXPECT_TRUE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
    EXPECT_FALSE(test::showsBusy(test::child<BusyButton>(page, "updatePricesButton")));
    EXPECT_EQ(test::child<BusyButton>(page, "updatePricesButton")->toolTip(),
              QStringLiteral("Fetch live crypto prices (CoinGecko)"));
}

// A real click starts a real price request. The button must stay busy from the moment the request
// leaves until its reply is stored.
TEST(InvestmentsPage, UpdatePricesShowsThePricesServiceAtWork)
{
    PinnedWorld world;
    // HeldServer answers no request until release() is called, so the test controls how long the
    // service stays busy.
    test::HeldServer server;
    // Set before the store exists, this variable sends the service's CoinGecko requests to the
    // held local server instead of the public one.
    const ScopedEnv coingeckoUrl("QUORB_URL_COINGECKO", server.baseUrl().toUtf8());
    TempStore store;
    store->edit(DocumentChange::Holdings,
                [&](AppData& d) { d.holdings = {holding(QStringLiteral("Bitcoin"), 1, 1, 1, HoldingKind::Crypto)}; });
    InvestmentsPage page(*store);
    page.show();

    // The click asks the service; the button shows the service's state, not a flag of its own.
    QTest::mouseClick(test::child<BusyButton>(page, "updatePricesButton"), Qt::LeftButton);
    // The server has seen the request but holds the reply, so the service is still mid-request
    // while the checks below run. The 20 s bound allows for a loaded machine.
    ASSERT_TRUE(test::waitUntil([&] { return server.seen(); }, 20000));
    EXPECT_TRUE(store->prices().busy());
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(page, "updatePricesButton")));
    EXPECT_FALSE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());

    // The reply is keyed by "bitcoin", the symbol helper() made by lowercasing "Bitcoin". This is
    // how the service matches the price 2 to this holding.
    server.release(R"({"bitcoin":{"usd":2}})");
    // The busy flag clears only after the reply is handled, so the wait also covers the price
    // being written to the store.
    ASSERT_TRUE(test::waitUntil([&] { return !store->prices().busy(); }, 20000));
    EXPECT_FALSE(test::showsBusy(test::child<BusyButton>(page, "updatePricesButton")));
    EXPECT_TRUE(test::child<BusyButton>(page, "updatePricesButton")->isEnabled());
    // The stored price moves from 1 to the fetched 2.
    EXPECT_EQ(store->data().holdings.first().currentPrice, 2);
}

TEST(InvestmentsPage, DeleteRemovesEveryHoldingWithTheIdAndRedrawsOnlyForHoldings)
{
    PinnedWorld world;
    TempStore store;
    const Holding a = holding(QStringLiteral("A"), 1, 10, 5);
    const Holding b = holding(QStringLiteral("B"), 1, 20, 5);
    // The list holds two copies of a, which share its id. The test checks that deleting by id
    // removes both.
    store->edit(DocumentChange::Holdings, [&](AppData& d) { d.holdings = {a, b, a}; });
    InvestmentsPage page(*store);
    const int before = page.refreshCount();
    Transaction t;
    // A transaction changes only the ledger. The page does not read the ledger, so its refresh
    // count must not move.
    store->add(t);
    EXPECT_EQ(page.refreshCount(), before); // the ledger is not read here
    // Both entries with a's id go in a single redraw: the count rises by one, not by the number of
    // entries removed.
    page.remove(a.id);
    EXPECT_EQ(page.refreshCount(), before + 1);
    ASSERT_EQ(store->data().holdings.size(), 1);
    EXPECT_EQ(store->data().holdings.first(), b);
    EXPECT_EQ(holdingCards(page).size(), 1);
    // Only b is left: 1 × 20 = $20.00.
    EXPECT_EQ(test::child<StatCard>(page, "portfolioValueTile")->value(), QStringLiteral("$20.00"));
}

TEST(HoldingEditor, EnableRuleAndSymbolTitle)
{
    PinnedWorld world;
    TempStore store;
    // The last argument marks the sheet as adding a new holding, which gives the "Add Holding"
    // heading and the "Add" button.
    HoldingEditorSheet sheet(*store, HoldingFigures::newHolding(store->data()), true);
    EXPECT_EQ(sheet.heading(), QStringLiteral("Add Holding"));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Add"));
    // Add is enabled once the name or the symbol holds any text. A lone space counts as text, so
    // only both fields empty disables it.
    const QList<std::tuple<QString, QString, bool>> table = {
        {"", "", false}, {"", "AAPL", true}, {"Apple", "", true}, {" ", "", true}, {"", " ", true}};
    for (const auto& [name, symbol, enabled] : table) {
        test::child<QLineEdit>(sheet, "holdingNameField")->setText(name);
        test::child<QLineEdit>(sheet, "holdingSymbolField")->setText(symbol);
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), enabled)
            << '"' << name.toStdString() << "\" \"" << symbol.toStdString() << '"';
    }

    EXPECT_EQ(test::child<QLabel>(sheet, "holdingSymbolLabel")->text(), QStringLiteral("Ticker (e.g. AAPL)"));
    EXPECT_TRUE(test::child<QLabel>(sheet, "holdingCryptoTip")->isHidden());
    test::child<QLineEdit>(sheet, "holdingSymbolField")->setText(QStringLiteral("bitcoin"));
    // Segment 1 is Crypto, as the next line confirms. The symbol's label switches to a CoinGecko
    // id and the tip appears.
    test::child<SegmentedControl>(sheet, "holdingKindField")->segment(1)->click();
    EXPECT_EQ(sheet.holding().kind, HoldingKind::Crypto);
    EXPECT_EQ(test::child<QLabel>(sheet, "holdingSymbolLabel")->text(),
              QStringLiteral("CoinGecko id (e.g. bitcoin, ethereum)"));
    EXPECT_FALSE(test::child<QLabel>(sheet, "holdingCryptoTip")->isHidden());
    EXPECT_EQ(test::child<QLabel>(sheet, "holdingCryptoTip")->text(),
              QStringLiteral("Tip: use the CoinGecko id (lowercase, e.g. \"bitcoin\") so live prices update."));
    // Choosing another type hides the tip again but keeps the symbol already typed.
    test::child<SegmentedControl>(sheet, "holdingKindField")->segment(2)->click();
    EXPECT_TRUE(test::child<QLabel>(sheet, "holdingCryptoTip")->isHidden());
    EXPECT_EQ(test::child<QLineEdit>(sheet, "holdingSymbolField")->text(), QStringLiteral("bitcoin"));
}

TEST(HoldingEditor, FieldsLineUpAndChoosingATypeMovesNone)
{
    PinnedWorld world;
    TempStore store;
    HoldingEditorSheet sheet(*store, HoldingFigures::newHolding(store->data()), true);
    // The sheet is shown and events processed so its layouts give every field its final geometry
    // before positions are read.
    sheet.show();
    QCoreApplication::processEvents();
    // Positions are mapped into the sheet's coordinates, so fields inside different nested layouts
    // can be compared.
    auto leftOf = [&](QWidget* w) { return w->mapTo(&sheet, QPoint(0, 0)).x(); };
    struct Place
    {
        int left;
        int width;
        bool operator==(const Place&) const = default;
    };
    // places() records the symbol, quantity, price, cost and currency fields in that order;
    // indices 0–4 below refer to it.
    auto places = [&] {
        QList<Place> out;
        for (QWidget* field : QList<QWidget*>{test::child<QLineEdit>(sheet, "holdingSymbolField"),
                                              test::child<DecimalField>(sheet, "holdingQuantityField"),
                                              test::child<MoneyField>(sheet, "holdingPriceField"),
                                              test::child<MoneyField>(sheet, "holdingCostField"),
                                              test::child<CurrencyPicker>(sheet, "holdingCurrencyField")})
            out.append({leftOf(field), field->width()});
        return out;
    };
    // The stock layout is taken as the reference every other type must match.
    const QList<Place> stock = places();
    // The price starts where the fields above and below it start.
    EXPECT_EQ(stock.at(2).left, stock.at(1).left);
    EXPECT_EQ(stock.at(2).left, stock.at(3).left);
    EXPECT_EQ(stock.at(0).left, stock.at(1).left);
    // Its currency picker ends where the fields end.
    EXPECT_EQ(stock.at(4).left + stock.at(4).width, stock.at(0).left + stock.at(0).width);
    // Each type is visited, including a return to Stock. The crypto label is longer and may wrap,
    // but no field may move or resize because of it.
    for (int kind : {1, 2, 1, 0}) {
        test::child<SegmentedControl>(sheet, "holdingKindField")->segment(kind)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(places() == stock) << "type " << kind;
        // The symbol's title shows whole, on as many lines as it needs.
        QLabel* title = test::child<QLabel>(sheet, "holdingSymbolLabel");
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "type " << kind;
    }
}

TEST(HoldingEditor, AddAppendsAndSaveReplacesByIdOrDoesNothing)
{
    PinnedWorld world;
    TempStore store;
    const Holding a = holding(QStringLiteral("A"), 1, 10, 5);
    store->edit(DocumentChange::Holdings, [&](AppData& d) { d.holdings = {a}; });
    {
        // A fresh sheet in add mode. Leaving its block destroys it after Add has been clicked.
        HoldingEditorSheet sheet(*store, HoldingFigures::newHolding(store->data()), true);
        test::child<QLineEdit>(sheet, "holdingSymbolField")->setText(QStringLiteral("eth"));
        // typeInto sends real key presses and a focus-out, so each field parses the text the way a
        // user's typing would be parsed.
        typeInto(test::child<DecimalField>(sheet, "holdingQuantityField"), QStringLiteral("0.5"));
        // "2,000" is read with the US English group separator PinnedWorld set, giving 2000.
        typeInto(test::child<MoneyField>(sheet, "holdingPriceField"), QStringLiteral("2,000"));
        // A negative cost basis is stored as typed; the checks below expect −1, not a clamped
        // value.
        typeInto(test::child<MoneyField>(sheet, "holdingCostField"), QStringLiteral("-1"));
        sheet.primaryButton()->click();
    }
    // Add appends, so the new holding sits after a at index 1. Its name stays empty because a
    // symbol alone is enough.
    ASSERT_EQ(store->data().holdings.size(), 2);
    const Holding& added = store->data().holdings.at(1);
    EXPECT_TRUE(added.name.isEmpty());
    EXPECT_EQ(added.symbol, QStringLiteral("eth"));
    EXPECT_EQ(added.quantity, 0.5);
    EXPECT_EQ(added.currentPrice, 2000);
    EXPECT_EQ(added.costBasis, -1);

    // A price update while the editor is open is overwritten by the editor's copy on Save.
    {
        // The sheet holds its own copy of a, with price 10. The store edit that follows does not
        // reach that copy.
        HoldingEditorSheet sheet(*store, a, false);
        EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Save"));
        store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings[0].currentPrice = 99; });
        test::child<QLineEdit>(sheet, "holdingNameField")->setText(QStringLiteral("A2"));
        sheet.primaryButton()->click();
    }
    EXPECT_EQ(store->data().holdings.at(0).name, QStringLiteral("A2"));
    // Save wrote the whole copy back under a's id, so the 99 set meanwhile became 10 again.
    EXPECT_EQ(store->data().holdings.at(0).currentPrice, 10);

    // Gone meanwhile: nothing is written, and the sheet stays open saying so.
    HoldingEditorSheet sheet(*store, store->data().holdings.at(0), false);
    store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings.removeFirst(); });
    // The revision is read after the removal, so any change it shows would come from the click
    // alone.
    const quint64 revision = store->revision();
    sheet.primaryButton()->click();
    EXPECT_EQ(store->revision(), revision);
    // The sheet is not accepted; it stays open and shows the error below instead.
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.error(),
              QStringLiteral("This holding was deleted on another device; your changes were not saved."));
}

TEST(HoldingEditor, CancelWritesNothingAndNumberFieldsRefuseNonFiniteText)
{
    PinnedWorld world;
    TempStore store;
    const Holding a = holding(QStringLiteral("A"), 3, 10, 5);
    store->edit(DocumentChange::Holdings, [&](AppData& d) { d.holdings = {a}; });
    const quint64 revision = store->revision();
    HoldingEditorSheet sheet(*store, a, false);
    // Each entry names a number field, reads its value back from the sheet's holding copy and
    // gives the value it starts with.
    struct Field
    {
        const char* what;
        QAbstractSpinBox* field;
        std::function<double()> value;
        double before;
    };
    const QList<Field> fields = {
        {"quantity", test::child<DecimalField>(sheet, "holdingQuantityField"), [&] { return sheet.holding().quantity; },
         3},
        {"price", test::child<MoneyField>(sheet, "holdingPriceField"), [&] { return sheet.holding().currentPrice; },
         10},
        {"cost basis", test::child<MoneyField>(sheet, "holdingCostField"), [&] { return sheet.holding().costBasis; },
         5},
    };
    for (const Field& f : fields) {
        // "nan" cannot be read as a number, so leaving the field puts back the stored value.
        typeInto(f.field, QStringLiteral("nan"));
        EXPECT_DOUBLE_EQ(f.value(), f.before) << f.what;
        for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e400")}) {
            // Each case starts from 25, so a refused text visibly returns to 25 and not to the
            // stored value.
            typeInto(f.field, QStringLiteral("25"));
            typeInto(f.field, text);
            EXPECT_TRUE(std::isfinite(f.value())) << f.what << " <- " << text.toStdString();
            // "inf" and "nan" fall back to 25. For "1e400", the expected 1400 means the "e" key is
            // refused while the digits are kept, leaving a finite number.
            EXPECT_EQ(f.value(), text == QStringLiteral("1e400") ? 1400 : 25) << f.what << " <- " << text.toStdString();
        }
    }
    // Cancel writes nothing: the revision is unchanged and the stored holding is still a, although
    // the sheet's copy was edited.
    sheet.cancelButton()->click();
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(store->data().holdings.first(), a);
}

TEST(InvestmentsPage, DoubleClickAndEditOpenTheSameEditor)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings = {holding(QStringLiteral("A"), 1, 10, 5)}; });
    InvestmentsPage page(*store);
    page.show();
    HoldingCard* card = holdingCards(page).first();
    // The double click is sent at a point inside the card, with its matching global position.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &dbl);
    // Double click and Add both look up the sheet named "holdingEditor", so both paths are shown
    // to open the same editor.
    auto* editor = test::shownOrNull<HoldingEditorSheet>(page, "holdingEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->holding(), store->data().holdings.first());
    editor->reject();
    // Waiting until the rejected editor is no longer shown keeps the next lookup from finding the
    // one that is closing.
    waitUntil([&] { return test::shownOrNull<HoldingEditorSheet>(page, "holdingEditor") == nullptr; });
    test::child<QPushButton>(page, "addHoldingButton")->click();
    editor = test::shownOrNull<HoldingEditorSheet>(page, "holdingEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), QStringLiteral("Add Holding"));
    editor->reject();
}

// What a change of the document redraws on the investments page: the card of the holding that
// changed, and nothing of the others; a rate change reaches the totals only.
#include "CardGridFixture.h"
#include "ChildByName.h"
#include "MenuDriving.h"

#include "core/store/AppStore.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/widgets/StatTile.h"

#include <QEvent>
#include <QHash>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

Holding stock(const QString& name, double price, const QString& currency = QStringLiteral("USD"))
{
    Holding h;
    h.name = name;
    h.symbol = name.toLower();
    h.quantity = 2;
    h.currentPrice = price;
    h.costBasis = price;
    h.currency = currency;
    return h;
}

// Counts the paints each watched widget receives.
class PaintCounter : public QObject
{
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        m_paints.insert(widget, 0);
    }
    int paints(QWidget* widget) const { return m_paints.value(widget); }
    void reset()
    {
        for (auto it = m_paints.begin(); it != m_paints.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto it = m_paints.find(static_cast<QWidget*>(watched));
            if (it != m_paints.end())
                ++it.value();
        }
        return false;
    }

private:
    QHash<QWidget*, int> m_paints;
};

struct RedrawCase
{
    const char* name;
    std::function<void(AppStore&)> change;
    const char* redrawn; // the one card that must be painted again, or none
};

class CardRedraw : public ::testing::TestWithParam<RedrawCase>
{
};

} // namespace

TEST_P(CardRedraw, OnlyTheChangedHoldingsCardIsPaintedAgain)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Holdings | DocumentChange::FxRates, [](AppData& d) {
        d.fxRates[QStringLiteral("EUR")] = 1.5;
        d.holdings = {stock(QStringLiteral("Apple"), 10), stock(QStringLiteral("Bayer"), 20, QStringLiteral("EUR")),
                      stock(QStringLiteral("Canon"), 30)};
    });
    InvestmentsPage page(*store);
    page.resize(1000, 800);
    ASSERT_TRUE(showActive(&page));
    ASSERT_EQ(holdingCards(page).size(), 3);
    PaintCounter counter;
    for (HoldingCard* card : holdingCards(page))
        counter.watch(card);
    counter.watch(test::child<StatCard>(page, "portfolioValueTile"));
    // Whatever showing the page left to paint is painted now.
    settle();
    page.repaint();
    counter.reset();

    GetParam().change(*store);
    // The portfolio's value changes in every case, so the value tile is painted in the pass that
    // paints whatever else the change left to redraw.
    ASSERT_TRUE(waitUntil([&] { return counter.paints(test::child<StatCard>(page, "portfolioValueTile")) > 0; }));
    for (HoldingCard* card : holdingCards(page)) {
        const bool redrawn = card->holding().name == QString::fromUtf8(GetParam().redrawn);
        EXPECT_EQ(counter.paints(card) > 0, redrawn) << card->holding().name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, CardRedraw,
                         ::testing::Values(RedrawCase{"Price",
                                                      [](AppStore& s) {
                                                          s.edit(DocumentChange::Holdings,
                                                                 [](AppData& d) { d.holdings[1].currentPrice = 25; });
                                                      },
                                                      "Bayer"},
                                           RedrawCase{"Rate",
                                                      [](AppStore& s) {
                                                          s.edit(DocumentChange::FxRates, [](AppData& d) {
                                                              d.fxRates[QStringLiteral("EUR")] = 2.0;
                                                          });
                                                      },
                                                      ""}),
                         [](const auto& info) { return std::string(info.param.name); });

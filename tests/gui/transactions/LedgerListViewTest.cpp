// The ledger's list repaints changed rows without looking at the rows off screen: a span of changed
// rows as wide as the ledger (another device's edits merged in) costs it what the rows on screen
// cost, and the rows shown are repainted.
#include "EventLoop.h"

#include "gui/transactions/LedgerListView.h"

#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;

namespace {

constexpr int kRows = 100000;

// Counts what QAbstractItemView asks of the list while it works out what to repaint.
class CountingList : public LedgerListView
{
public:
    mutable int rectsAsked = 0;

    QRect visualRect(const QModelIndex& index) const override
    {
        ++rectsAsked;
        return LedgerListView::visualRect(index);
    }
};

// Counts the list's repaints.
class PaintCounter : public QObject
{
public:
    int painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted;
        return QObject::eventFilter(watched, event);
    }
};

TEST(LedgerListViewTest, AChangedSpanCostsWhatTheRowsOnScreenCost)
{
    QStringList texts;
    texts.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        texts.append(QStringLiteral("Row %1").arg(i));
    QStringListModel model(texts);
    CountingList list;
    list.setUniformItemSizes(true);
    list.setModel(&model);
    list.resize(780, 590);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    PaintCounter paints;
    list.viewport()->installEventFilter(&paints);

    struct Case
    {
        const char* what;
        int first;
        int last;
    };
    const Case cases[] = {
        {"one row on screen", 3, 3},
        {"a few rows on screen", 2, 6},
        {"every row, as edits spread over the ledger make it", 0, kRows - 1},
        {"rows on screen and far below", 5, kRows / 2},
    };
    for (const Case& c : cases) {
        list.rectsAsked = 0;
        paints.painted = 0;
        emit model.dataChanged(model.index(c.first), model.index(c.last));
        EXPECT_LT(list.rectsAsked, 200) << c.what;
        EXPECT_TRUE(test::waitUntil([&] { return paints.painted > 0; })) << c.what;
    }
}

} // namespace

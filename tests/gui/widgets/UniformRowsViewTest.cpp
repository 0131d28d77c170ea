// A list of rows of one height placed arithmetically: a row added to a long list costs what the
// rows on screen cost, and every place, click, key and selection lands where QListView's would.
#include "EventLoop.h"

#include "gui/widgets/UniformRowsView.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kv;

namespace {

constexpr int kRowHeight = 22;

// Rows "0", "1", …; every third row is a heading that cannot be selected, as the ledger's days are.
// Counts how often a view asks for a row.
class CountingRows : public QAbstractListModel
{
public:
    explicit CountingRows(int rows)
        : m_rows(rows)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return index.row() % 3 == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void addAtTop()
    {
        beginInsertRows({}, 0, 0);
        ++m_rows;
        endInsertRows();
    }

    mutable qint64 asked = 0;

private:
    int m_rows;
};

class FixedRows : public QStyledItemDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, kRowHeight}; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable int painted = 0;
};

// A view as the ledger sets its list up, shown at a fixed size.
template <typename View>
std::unique_ptr<View> shownView(CountingRows& model, FixedRows& delegate)
{
    auto view = std::make_unique<View>();
    view->setModel(&model);
    view->setItemDelegate(&delegate);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(320, 10 * kRowHeight + 7);
    view->show();
    test::settle();
    return view;
}

} // namespace

// QListView lays out every row again for one row added (the model asked for each row twice); this
// list asks for the rows on screen, however long the list.
TEST(UniformRowsView, ARowAddedToALongListAsksOnlyForTheRowsOnScreen)
{
    CountingRows model(300000);
    FixedRows delegate;
    const auto view = shownView<UniformRowsView>(model, delegate);
    view->scrollTo(model.index(150000, 0), QAbstractItemView::PositionAtCenter);
    test::settle();
    model.asked = 0;
    delegate.painted = 0;
    model.addAtTop();
    test::settle();
    view->repaint();
    EXPECT_LT(model.asked, 1000);
    EXPECT_GT(delegate.painted, 0);
    EXPECT_LE(delegate.painted, 3 * 12) << "only the rows on screen are painted";
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 300001 * kRowHeight - view->viewport()->height());
}

// The same model in both, side by side: each place, hit, scroll and key lands on the same row.
TEST(UniformRowsView, PlacesHitsScrollsAndKeysAsAQListView)
{
    CountingRows model(500);
    FixedRows delegate;
    const auto mine = shownView<UniformRowsView>(model, delegate);
    const auto reference = shownView<QListView>(model, delegate);
    ASSERT_EQ(mine->viewport()->size(), reference->viewport()->size());
    EXPECT_EQ(mine->verticalScrollBar()->maximum(), reference->verticalScrollBar()->maximum());
    EXPECT_EQ(mine->verticalScrollBar()->singleStep(), reference->verticalScrollBar()->singleStep());
    EXPECT_EQ(mine->verticalScrollBar()->pageStep(), reference->verticalScrollBar()->pageStep());

    const QAbstractItemView::ScrollHint hints[] = {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                                                   QAbstractItemView::PositionAtBottom,
                                                   QAbstractItemView::PositionAtCenter};
    for (int row : {0, 1, 9, 10, 11, 250, 498, 499}) {
        for (QAbstractItemView::ScrollHint hint : hints) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", hint " << hint);
            for (QAbstractItemView* view :
                 {static_cast<QAbstractItemView*>(mine.get()), static_cast<QAbstractItemView*>(reference.get())})
                view->scrollTo(model.index(row, 0), hint);
            test::settle();
            ASSERT_EQ(mine->verticalScrollBar()->value(), reference->verticalScrollBar()->value());
            for (int near : {row - 1, row, row + 1})
                EXPECT_EQ(mine->visualRect(model.index(near, 0)), reference->visualRect(model.index(near, 0)));
            for (int y : {0, 1, kRowHeight - 1, kRowHeight, 5 * kRowHeight + 3, mine->viewport()->height() - 1})
                EXPECT_EQ(mine->indexAt({10, y}), reference->indexAt({10, y})) << "y " << y;
        }
    }

    struct Key
    {
        Qt::Key key;
        const char* name;
    };
    const Key keys[] = {{Qt::Key_Down, "Down"},     {Qt::Key_Up, "Up"},   {Qt::Key_PageDown, "PageDown"},
                        {Qt::Key_PageUp, "PageUp"}, {Qt::Key_End, "End"}, {Qt::Key_Home, "Home"}};
    for (int from : {1, 2, 7, 250, 498}) {
        for (const Key& key : keys) {
            SCOPED_TRACE(testing::Message() << key.name << " from row " << from);
            for (QAbstractItemView* view :
                 {static_cast<QAbstractItemView*>(mine.get()), static_cast<QAbstractItemView*>(reference.get())}) {
                view->setCurrentIndex(model.index(from, 0));
                view->setFocus();
                QTest::keyClick(view, key.key);
            }
            EXPECT_EQ(mine->currentIndex().row(), reference->currentIndex().row());
            EXPECT_EQ(mine->verticalScrollBar()->value(), reference->verticalScrollBar()->value());
        }
    }
}

// A click takes a row, Shift+click the rows between, Ctrl+click adds one: the same rows either way.
TEST(UniformRowsView, ClicksSelectTheSameRowsAsAQListView)
{
    CountingRows model(500);
    FixedRows delegate;
    const auto mine = shownView<UniformRowsView>(model, delegate);
    const auto reference = shownView<QListView>(model, delegate);
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        for (QAbstractItemView* view :
             {static_cast<QAbstractItemView*>(mine.get()), static_cast<QAbstractItemView*>(reference.get())}) {
            view->scrollTo(model.index(row, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              view->visualRect(model.index(row, 0)).center());
        }
        test::settle();
    };
    const auto rows = [](QAbstractItemView& view) {
        QList<int> out;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
            out.append(index.row());
        std::sort(out.begin(), out.end());
        return out;
    };
    click(4, Qt::NoModifier);
    EXPECT_EQ(rows(*mine), rows(*reference));
    click(40, Qt::ShiftModifier);
    EXPECT_EQ(rows(*mine), rows(*reference));
    EXPECT_EQ(rows(*mine).size(), 25); // rows 4 to 40 less the headings among them
    click(300, Qt::ControlModifier);
    EXPECT_EQ(rows(*mine), rows(*reference));
    click(3, Qt::NoModifier); // a heading selects nothing
    EXPECT_EQ(rows(*mine), rows(*reference));
}

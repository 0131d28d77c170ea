// The test helper that collects a page's cards or a sheet's rows by object name: they come in the
// order the layouts place them, not the order they were made in, and parts hidden on purpose are
// left out.
#include "ChildByName.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

QLabel* named(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("item"));
    return label;
}

QStringList texts(const QList<QLabel*>& labels)
{
    QStringList out;
    for (const QLabel* label : labels)
        out << label->text();
    return out;
}

} // namespace

TEST(ChildrenByName, FollowTheLayoutsThroughNestedRowsAndHolders)
{
    auto root = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(root.get());
    // Made in one order, placed in another: the last one made goes on top, a row sits in between.
    QLabel* bottom = named(QStringLiteral("bottom"), root.get());
    QLabel* right = named(QStringLiteral("right"), root.get());
    QLabel* left = named(QStringLiteral("left"), root.get());
    QLabel* top = named(QStringLiteral("top"), root.get());
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addWidget(right);
    column->addWidget(top);
    column->addLayout(row);
    column->addWidget(bottom);
    // A holder with its own layout comes where the holder is placed.
    auto* holder = new QWidget(root.get());
    auto* inner = new QVBoxLayout(holder);
    inner->addWidget(named(QStringLiteral("held second"), holder));
    inner->insertWidget(0, named(QStringLiteral("held first"), holder));
    column->insertWidget(1, holder);

    EXPECT_EQ(texts(test::children<QLabel>(root, QStringLiteral("item"))),
              QStringList({"top", "held first", "held second", "left", "right", "bottom"}));
    EXPECT_EQ(texts(test::children<QLabel>(holder, QStringLiteral("item"))),
              QStringList({"held first", "held second"}));
    EXPECT_TRUE(test::children<QLabel>(root, QStringLiteral("other")).isEmpty());
}

TEST(ChildrenByName, AGridReadsLeftToRightThenDown)
{
    auto root = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(root.get());
    grid->addWidget(named(QStringLiteral("b2"), root.get()), 1, 1);
    grid->addWidget(named(QStringLiteral("a1"), root.get()), 0, 0);
    grid->addWidget(named(QStringLiteral("b1"), root.get()), 1, 0);
    grid->addWidget(named(QStringLiteral("a2"), root.get()), 0, 1);
    EXPECT_EQ(texts(test::children<QLabel>(root, QStringLiteral("item"))), QStringList({"a1", "a2", "b1", "b2"}));
}

TEST(ChildrenByName, LeaveOutWhatIsHiddenOnPurposeButNotWhatWaitsToBeShown)
{
    auto root = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(root.get());
    column->addWidget(named(QStringLiteral("kept"), root.get()));
    QLabel* spare = named(QStringLiteral("spare"), root.get());
    column->addWidget(spare);
    spare->hide();
    auto* box = new QWidget(root.get());
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(named(QStringLiteral("in a hidden box"), box));
    column->addWidget(box);
    box->hide();
    // Never shown yet: the page itself is not on screen.
    EXPECT_EQ(texts(test::children<QLabel>(root, QStringLiteral("item"))), QStringList({"kept"}));

    root->show();
    // Added to a page on screen: shown by the layout on the next turn of the event loop, and listed
    // already.
    column->addWidget(named(QStringLiteral("new"), root.get()));
    EXPECT_EQ(texts(test::children<QLabel>(root, QStringLiteral("item"))), QStringList({"kept", "new"}));
    spare->show();
    EXPECT_EQ(texts(test::children<QLabel>(root, QStringLiteral("item"))), QStringList({"kept", "spare", "new"}));
}

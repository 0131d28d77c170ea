// A screen reader lists a container's children in the order they were made; a container whose
// children move in its layout has them listed as they show once it follows its layout.
#include "AccessibleOrder.h"

#include "gui/widgets/AdaptiveGridLayout.h"
#include "gui/widgets/ReadingOrder.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;

namespace {

// Collects the label texts in the order test::readingOrder yields them for host, so a whole
// arrangement is checked with one list comparison.
QStringList readLabels(QWidget* host)
{
    QStringList names;
    for (QLabel* label : test::readingOrder<QLabel>(host))
        names << label->text();
    return names;
}

QLabel* orderedLabel(const QString& text, QWidget* parent)
{
    // Gives each label its text as its accessible name too, so what is read matches what is shown.
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}

// Pairs a case name, used only in SCOPED_TRACE, with a builder that returns the order the layout
// shows.
struct Arrangement
{
    const char* name;
    // Makes A, B and C on `host`, moves them, and returns the order shown.
    std::function<QStringList(QWidget* host)> arrange;
};

} // namespace

TEST(ReadingOrder, ChildrenMovedInTheirLayoutAreReadAsTheyShow)
{
    const QList<Arrangement> arrangements{
        {"a column, the last moved to the top",
         [](QWidget* host) {
             auto* column = new QVBoxLayout(host);
             for (const char* text : {"A", "B", "C"})
                 column->addWidget(orderedLabel(QString::fromLatin1(text), host));
             // Item 2 is C, the last one added; removing it and inserting it at 0 changes the
             // layout's order, while the children stay in creation order A, B, C.
             QWidget* last = column->itemAt(2)->widget();
             column->removeWidget(last);
             column->insertWidget(0, last);
             return QStringList{"C", "A", "B"};
         }},
        {"a nested list below a heading made after it",
         [](QWidget* host) {
             auto* column = new QVBoxLayout(host);
             auto* rows = new QVBoxLayout;
             // A and B are made first but sit in the nested layout, which is added below C, so
             // creation order A, B, C differs from the shown C, A, B.
             for (const char* text : {"A", "B"})
                 rows->addWidget(orderedLabel(QString::fromLatin1(text), host));
             column->addWidget(orderedLabel(QStringLiteral("C"), host));
             column->addLayout(rows);
             return QStringList{"C", "A", "B"};
         }},
        {"a grid filled backwards",
         [](QWidget* host) {
             auto* grid = new QGridLayout(host);
             // Cells go C (0,0), B (0,1), A (1,0), so reading row by row gives C, B, A, the
             // reverse of creation.
             grid->addWidget(orderedLabel(QStringLiteral("A"), host), 1, 0);
             grid->addWidget(orderedLabel(QStringLiteral("B"), host), 0, 1);
             grid->addWidget(orderedLabel(QStringLiteral("C"), host), 0, 0);
             return QStringList{"C", "B", "A"};
         }},
        {"cards of an adaptive grid reordered",
         [](QWidget* host) {
             auto* grid = new AdaptiveGridLayout(100, 8, host);
             QList<QWidget*> cards;
             for (const char* text : {"A", "B", "C"}) {
                 cards << orderedLabel(QString::fromLatin1(text), host);
                 grid->addWidget(cards.last());
             }
             // After the reorder the cards show as B, C, A.
             grid->reorder({cards.at(1), cards.at(2), cards.at(0)});
             return QStringList{"B", "C", "A"};
         }},
    };
    for (const Arrangement& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.name);
        // A fresh host on the stack for each case, so no children carry over from one case to the
        // next.
        QWidget host;
        const QStringList shown = arrangement.arrange(&host);
        // Runs only after the arrangement is complete, so it sees the final layout order.
        a11y::followLayoutOrder(&host);
        EXPECT_EQ(readLabels(&host), shown);
    }
}

// A child outside the layout (an overlay) keeps its place above the rows it covers.
TEST(ReadingOrder, AChildOutsideTheLayoutStaysWhereItWas)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    QLabel* a = orderedLabel(QStringLiteral("A"), &host);
    QLabel* b = orderedLabel(QStringLiteral("B"), &host);
    column->addWidget(a);
    column->addWidget(b);
    // Made last and never added to the column, so it is the child outside the layout.
    QLabel* overlay = orderedLabel(QStringLiteral("overlay"), &host);
    column->removeWidget(b);
    column->insertWidget(0, b);
    a11y::followLayoutOrder(&host);
    EXPECT_EQ(readLabels(&host), (QStringList{"B", "A", "overlay"}));
    // The overlay must still be the host's last child after the reordering.
    EXPECT_EQ(host.children().indexOf(overlay), host.children().size() - 1);
}

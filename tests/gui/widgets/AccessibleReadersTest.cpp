// A widget asks for the kit's reading of it by an a11y:: call, often again as its owner refreshes.
// The reading a screen reader already holds stays the same one: the same id, the same row and part
// readings kept inside it.
#include "gui/widgets/Accessibility.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace kv;

namespace {

struct Call
{
    const char* name;
    QAccessible::Role role;
    std::function<QWidget*(QWidget* host)> make;
    std::function<void(QWidget* widget)> call;
};

void PrintTo(const Call& c, std::ostream* out)
{
    *out << c.name;
}

QWidget* plain(QWidget* host)
{
    return new QWidget(host);
}

QWidget* label(QWidget* host)
{
    return new QLabel(QStringLiteral("$12.50"), host);
}

QWidget* rows(QWidget* host)
{
    auto* view = new QListView(host);
    view->setModel(new QStringListModel({QStringLiteral("Bakery Lumen"), QStringLiteral("Grocer Halvard")}, view));
    return view;
}

const Call kCalls[] = {
    {"exposeRows", QAccessible::List, rows,
     [](QWidget* w) { a11y::exposeRows(static_cast<QListView*>(w), QStringLiteral("Transactions")); }},
    {"setRole", QAccessible::Chart, plain, [](QWidget* w) { a11y::setRole(w, QAccessible::Chart); }},
    {"readPaintedParts", QAccessible::Grouping, plain, [](QWidget* w) { a11y::readPaintedParts(w); }},
    {"readAsOne", QAccessible::StaticText, label, [](QWidget* w) { a11y::readAsOne(w); }},
    {"setDecorative", QAccessible::Graphic, label, [](QWidget* w) { a11y::setDecorative(w); }},
    {"lendFocus", QAccessible::Grouping, plain,
     [](QWidget* w) { a11y::lendFocus(w, w->parentWidget(), QAccessible::Grouping); }},
    {"actAsClick", QAccessible::Button, plain, [](QWidget* w) { a11y::actAsClick(w, QAccessible::Button); }},
};

class AccessibleReading : public ::testing::TestWithParam<Call>
{
};

} // namespace

TEST_P(AccessibleReading, ReplacesQtsAnswerOnceAndKeepsItsOwnAfter)
{
    const Call& c = GetParam();
    QWidget host;
    QWidget* widget = c.make(&host);
    widget->setAccessibleName(QStringLiteral("Figure"));
    // Qt answers for the widget before it is given the kit's reading, as a name set while it is
    // built makes it do.
    ASSERT_NE(QAccessible::queryAccessibleInterface(widget), nullptr);

    c.call(widget);
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), c.role);
    const QAccessible::Id id = QAccessible::uniqueId(first);

    c.call(widget);
    QAccessibleInterface* again = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QAccessible::uniqueId(again), id);
    EXPECT_EQ(QAccessible::accessibleInterface(id), first);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, AccessibleReading, ::testing::ValuesIn(kCalls));

TEST(AccessibleReading, AListCalledAgainKeepsItsRowReadings)
{
    QWidget host;
    auto* view = static_cast<QListView*>(rows(&host));
    a11y::exposeRows(view, QStringLiteral("Transactions"));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view)->child(1);
    ASSERT_NE(row, nullptr);
    const QAccessible::Id rowId = QAccessible::uniqueId(row);

    a11y::exposeRows(view, QStringLiteral("Transactions"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    EXPECT_EQ(QAccessible::uniqueId(list->child(1)), rowId);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Grocer Halvard"));
}

// A busy button keeps the keyboard focus while it is disabled for its work.
#include "ChildByName.h"
#include "EventLoop.h"

#include "gui/widgets/BusyButton.h"
#include "gui/widgets/ErrorLine.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class AnnouncementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        column->addWidget(field);
        button = new BusyButton(QStringLiteral("AI Monthly Report"), &window);
        button->setObjectName(QStringLiteral("reportButton"));
        column->addWidget(button);
        after = new QPushButton(QStringLiteral("Export PDF"), &window);
        after->setObjectName(QStringLiteral("after"));
        column->addWidget(after);
        error = new ErrorLine(&window);
        column->addWidget(error);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    }

    // What a caller does: busy and disabled while the work runs, then neither.
    void work(bool busy)
    {
        button->setBusy(busy);
        button->setEnabled(!busy);
    }

    QWidget window;
    QLineEdit* field = nullptr;
    BusyButton* button = nullptr;
    QPushButton* after = nullptr;
    ErrorLine* error = nullptr;
};

TEST_F(AnnouncementsTest, ABusyButtonKeepsTheFocusWhileItsWorkRuns)
{
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Space);
    work(true);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), button);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    EXPECT_TRUE(face->state().focused);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("AI Monthly Report"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Busy"));

    work(false);
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_TRUE(button->isEnabled());

    // Tab still moves on from a busy button, and one disabled for another reason lets the focus go.
    work(true);
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    work(false);
    button->setFocus(Qt::TabFocusReason);
    button->setEnabled(false);
    EXPECT_NE(QApplication::focusWidget(), button);
}

} // namespace

// Messages that come and go are read out by a screen reader: each is a notification holding its
// text as a label, and the end of a busy state the user saw says "Done" unless a message of its own
// said how it ended. A busy button keeps the keyboard focus while it is disabled for its work.
// (What reaches the bus, the showing events, is checked end to end in tests/e2e/gui.)
#include "ChildByName.h"
#include "EventLoop.h"
#include "KitShown.h"

#include "gui/widgets/Announcements.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ErrorLine.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// The labels a screen reader reads under a notification: its text parts and label children.
QStringList readUnder(QWidget* message)
{
    QStringList texts;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(message);
    if (!node || node->role() != QAccessible::Notification)
        return {QStringLiteral("<not a notification>")};
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* part = node->child(i);
        if (part && part->role() == QAccessible::StaticText && !part->state().invisible)
            texts << part->text(QAccessible::Name);
    }
    return texts;
}

// Runs what the event loop has queued for the end of this turn, the kit's deferred checks among it.
void finishTurn()
{
    for (int round = 0; round < 2; ++round) {
        bool ran = false;
        QTimer::singleShot(0, qApp, [&ran] { ran = true; });
        ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    }
}

QLabel* spoken(QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("spokenAnnouncement"), Qt::FindDirectChildrenOnly);
}

QString spokenWords(QWidget* window)
{
    QLabel* line = spoken(window);
    return line && line->isVisible() ? readUnder(line).join(u'|') : QString();
}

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

TEST_F(AnnouncementsTest, EachKindOfMessageIsANotificationHoldingItsText)
{
    // An error line: a label, read through a part of its own.
    error->setMessage(QStringLiteral("Could not connect to the server."));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(readUnder(error), QStringList{QStringLiteral("Could not connect to the server.")});

    // A note made of a symbol and a label ("Added"): unnamed, so Orca reads the label inside.
    auto* note = new QWidget(&window);
    auto* row = new QHBoxLayout(note);
    auto* symbol = new QLabel(note);
    symbol->setPixmap(QPixmap(8, 8));
    symbol->setAccessibleName(QString());
    row->addWidget(symbol);
    row->addWidget(new QLabel(QStringLiteral("Added"), note));
    window.layout()->addWidget(note);
    note->hide();
    a11y::announce(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note)->text(QAccessible::Name), QString());
    EXPECT_TRUE(readUnder(note).contains(QStringLiteral("Added")));

    // A status line: hidden while empty, the longest plain text a service can send kept whole.
    auto* status = new QLabel(&window);
    window.layout()->addWidget(status);
    const QString long1 = QStringLiteral("Imported 100000 contacts from a contacts file. Left out 99999 cards without "
                                         "a name. <b>not bold</b> & more");
    a11y::showStatus(status, long1);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->textFormat(), Qt::AutoText);
    a11y::showStatus(status, QString());
    EXPECT_TRUE(status->isHidden());
    status->setTextFormat(Qt::PlainText);
    a11y::showStatus(status, long1);
    EXPECT_EQ(readUnder(status), QStringList{long1});
}

TEST_F(AnnouncementsTest, TheEndOfABusyStateSaysDoneOnlyWhenNothingElseSaysHowItEnded)
{
    struct Ending
    {
        const char* what;
        std::function<void()> end;
        QString said;
    };
    const Ending endings[] = {
        {"the work ends", [this] { work(false); }, QStringLiteral("Done")},
        {"an error, then the end",
         [this] {
             error->setMessage(QStringLiteral("No AI key set for this model."));
             work(false);
         },
         QString()},
        {"the end, then an error",
         [this] {
             work(false);
             error->setMessage(QStringLiteral("Unexpected response from the AI service."));
         },
         QString()},
        {"an alert over the window",
         [this] {
             auto* alert = new QDialog(&window);
             alert->setAttribute(Qt::WA_DeleteOnClose);
             alert->setModal(true);
             alert->show();
             work(false);
         },
         QString()},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        error->clear();
        if (QLabel* line = spoken(&window))
            line->hide();
        work(true);
        ASSERT_TRUE(test::busyIndicator(*button)->isVisible());
        finishTurn();
        EXPECT_EQ(spokenWords(&window), QString()) << "said while still busy";
        ending.end();
        finishTurn();
        EXPECT_EQ(spokenWords(&window), ending.said);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        finishTurn();
    }
}

TEST_F(AnnouncementsTest, DoneIsGoneAtTheNextKeyAndQuickWorkSaysNothing)
{
    work(true);
    work(false);
    ASSERT_TRUE(test::waitUntil([&] { return spokenWords(&window) == QStringLiteral("Done"); }));
    // Kept off the window's area, and out of the keyboard's way.
    QLabel* line = spoken(&window);
    EXPECT_FALSE(QRect(QPoint(0, 0), window.size()).intersects(line->geometry()));
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    EXPECT_TRUE(line->isHidden());

    // An indicator that waits before it shows, stopped before it did: nothing was seen to end.
    auto* quiet = new BusyIndicator(&window);
    quiet->setShowDelay(60000);
    quiet->start();
    quiet->stop();
    finishTurn();
    EXPECT_EQ(spokenWords(&window), QString());
}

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

/*
 * Drives the assistant page end to end through its real widgets: typing and sending questions,
 * streamed replies, failures, choosing a mode by mouse, keyboard and accessible actions, Clear,
 * dictation, the missing-key hint, the model menu, the input field, how message text renders, and
 * how bubbles are sized and built. Tests that must control when each part of a reply arrives point
 * the Anthropic URL at a HeldStreamServer for their scope. The others queue a canned reply on the
 * fixture's `anthropic` fake with replyStream. The helpers below read bubbles back through their
 * accessible names, which give the plain words rather than the label's markup, and deliver
 * synthetic mouse and key events straight to a widget. Tests that open several pages in a loop
 * call view.reset() between rounds, so each round starts with a new page and an empty
 * conversation.
 */
#include "AssistantTestSupport.h"
#include "CpuTime.h"
#include "EventLoop.h"
#include "KitShown.h"

#include "HeldStreamServer.h"

#include "core/ai/AIError.h"
#include "core/ai/AssistantPrompt.h"
#include "core/ai/AssistantSession.h"
#include "core/model/Catalogues.h"
#include "gui/assistant/AssistantEmptyState.h"
#include "gui/assistant/ChatBubble.h"
#include "gui/assistant/ChatInputBar.h"
#include "gui/assistant/MessageList.h"
#include "gui/assistant/ModelMenu.h"
#include "gui/assistant/StreamingBubble.h"
#include "gui/assistant/SuggestionChip.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/MicButton.h"
#include "gui/widgets/SegmentedControl.h"

#include <QAccessible>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>

using namespace kv;
using namespace kv::test;

namespace {

// Returns the Name text that a screen reader would get for the widget, or an empty string when Qt
// has no accessible interface for it.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The conversation's finished bubbles as they show, oldest first; the streaming reply is not one.
QList<ChatBubble*> bubbles(const MessageList& list)
{
    // children<ChatBubble> also finds the live bubble, so the qobject_cast check drops it and only
    // settled messages are counted.
    QList<ChatBubble*> finished;
    for (ChatBubble* bubble : children<ChatBubble>(list, QString())) {
        if (!qobject_cast<StreamingBubble*>(bubble))
            finished.append(bubble);
    }
    return finished;
}

QStringList bubbleTexts(const MessageList& list)
{
    QStringList texts;
    for (ChatBubble* bubble : bubbles(list))
        texts.append(accessibleName(child<QLabel>(bubble, "chatBubbleText")));
    return texts;
}

// The streamed reply as it reads, without the breaks its provisional blocks add where the wrap breaks.
QString shownUnbroken(const StreamingText& live)
{
    // This only holds for replies that have no line breaks of their own, because every '\n' is
    // removed, real ones included; the long-line test below uses it on exactly such a reply.
    return live.toPlainText().remove(QLatin1Char('\n'));
}

void pressReturn(QWidget* target, Qt::KeyboardModifiers modifiers)
{
    // The "\r" text is what a real Return key carries. The modifiers decide whether the field
    // sends the question or breaks the line, as the Return test below shows.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, modifiers, QStringLiteral("\r"));
    // sendEvent delivers the event synchronously, so its effect can be checked on the next line
    // without running the event loop.
    QCoreApplication::sendEvent(target, &press);
}

// A left click at the widget's centre, as the mouse gives it.
void click(QWidget* target)
{
    // The position is the centre in the widget's own coordinates; the global point is mapped from
    // it so the event carries both positions, as a real mouse event does.
    const QPointF pos = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The release reports NoButton as held because the left button is up by then; the pair forms
    // one full click that a button acts on.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void typeInto(ChatInputBar* bar, const QString& text)
{
    // The field gets focus first and the text is inserted at the cursor rather than replacing the
    // contents, so consecutive calls add to what is already there; "one", then Shift+Return, then
    // "two" gives "one\ntwo".
    auto* field = child<ChatInputField>(bar, "assistantInput");
    field->setFocus();
    field->insertPlainText(text);
}

} // namespace

// Sends a padded question, checks what the page shows at once, then streams three pieces one by
// one and ends the stream, expecting a single settled reply.
TEST_F(AssistantPageTest, StreamedPiecesGrowTheLiveBubbleAndBecomeOneReply)
{
    // The held server keeps the response open until the test pushes data. The scoped environment
    // variable sends the page's Anthropic requests to it for as long as heldUrl lives.
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantPage& page = open();
    typeInto(inputOf(page), QStringLiteral("  How am I doing?  "));
    ASSERT_TRUE(child<BusyButton>(&page, "assistantSend")->isEnabled());
    child<BusyButton>(&page, "assistantSend")->click();

    // The input is emptied and disabled at the moment of sending, before any reply arrives, and
    // the send button shows that it is busy.
    EXPECT_TRUE(inputOf(page)->text().isEmpty());
    EXPECT_FALSE(child<ChatInputField>(&page, "assistantInput")->isEnabled());
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(&page, "assistantSend")));
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(), messagesOf(page));
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"How am I doing?"}));

    // Pushing is only meaningful once the page's request has reached the held server.
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    StreamingText* live = child<StreamingBubble>(&page, "streamingBubble")->text();
    QString seen;
    for (const QString& piece : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        held.push(anthropicDelta(piece));
        seen += piece;
        // Waiting until each piece shows before pushing the next lets every step see the live text
        // grow: "A", then "AB", then "ABC".
        ASSERT_TRUE(spinUntil([&] { return live->toPlainText() == seen; }));
        EXPECT_TRUE(child<StreamingBubble>(&page, "streamingBubble")->isVisible());
        EXPECT_EQ(live->toPlainText(), seen);
    }
    // The stop event ends the message and finish closes the response; idle() must then report that
    // the page has gone quiet.
    held.push(anthropicStop());
    held.finish();
    ASSERT_TRUE(idle());
    // Once settled, the reply lives in an ordinary assistant bubble and the live bubble is hidden.
    EXPECT_FALSE(child<StreamingBubble>(&page, "streamingBubble")->isVisible());
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"How am I doing?", "ABC"}));
    ASSERT_EQ(bubbles(*messagesOf(page)).size(), 2);
    EXPECT_EQ(bubbles(*messagesOf(page)).at(0)->objectName(), "userBubble");
    EXPECT_EQ(bubbles(*messagesOf(page)).at(1)->objectName(), "assistantBubble");
    EXPECT_TRUE(child<ChatInputField>(&page, "assistantInput")->isEnabled());
    // isVisibleTo checks visibility relative to the page, which does not depend on whether the
    // page is shown on screen.
    EXPECT_FALSE(child<ErrorLine>(&page, "assistantError")->isVisibleTo(&page));
}

// A question sent with Return leaves the keyboard in the field while the reply comes, disabled as
// it is then, and the next question is typed there.
TEST_F(AssistantPageTest, TheFieldKeepsTheFocusWhileTheReplyComes)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantPage& page = open();
    // Focus checks need an active window; the spin waits until the window system has activated it.
    page.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return page.isActiveWindow(); }));
    auto* field = child<ChatInputField>(&page, "assistantInput");
    // QTest key clicks go through the field's real key handling, unlike typeInto, so Return here
    // really sends.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, QStringLiteral("How am I doing?"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    // The field is disabled while the reply runs, yet it stays the application's focus widget.
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field);

    held.push(anthropicDelta("Fine."));
    held.push(anthropicStop());
    held.finish();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Once the reply ends and the field is enabled again, typing goes straight into it without any
    // new focus step.
    QTest::keyClicks(field, QStringLiteral("And next month?"));
    EXPECT_EQ(inputOf(page)->text(), QStringLiteral("And next month?"));
}

TEST_F(AssistantPageTest, FailureAfterAPieceLeavesNoReplyAndShowsTheRedLine)
{
    // The connection drops inside a chunk, or closes cleanly where nothing frames the body: the
    // reply's end never came either way, so its text is no answer.
    for (const auto framing : {HeldStreamServer::Framing::Chunked, HeldStreamServer::Framing::Unframed}) {
        // The trace names the framing, so a failure shows which round it came from.
        SCOPED_TRACE(framing == HeldStreamServer::Framing::Chunked ? "chunked" : "unframed");
        HeldStreamServer held(framing);
        const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
        AssistantPage& page = open();
        typeInto(inputOf(page), QStringLiteral("hello"));
        click(child<BusyButton>(&page, "assistantSend"));
        ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
        held.push(anthropicDelta("Half an"));
        StreamingText* live = child<StreamingBubble>(&page, "streamingBubble")->text();
        // Waiting for "Half an" to show makes sure the failure comes after a piece has been
        // displayed.
        ASSERT_TRUE(spinUntil([&] { return live->toPlainText() == "Half an"; }));
        // The pushed fragment is an incomplete event line, so the stream breaks off in the middle
        // of an event.
        held.cut("data: {\"type\":\"content_blo");
        ASSERT_TRUE(idle());
        // Only the question is left: the partial text becomes no bubble, the live text is emptied,
        // and the session holds just the one user message.
        EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"hello"}));
        EXPECT_FALSE(child<StreamingBubble>(&page, "streamingBubble")->isVisible());
        EXPECT_TRUE(live->toPlainText().isEmpty());
        EXPECT_TRUE(child<ErrorLine>(&page, "assistantError")->isVisibleTo(&page));
        EXPECT_EQ(child<ErrorLine>(&page, "assistantError")->message(), "The network connection was lost.");
        EXPECT_EQ(page.session().messages().size(), 1);
    }
    // Clear leaves the line; the next request removes it.
    AssistantPage& page = *view;
    click(child<QPushButton>(&page, "assistantClear"));
    // Clearing the conversation does not hide the network error.
    EXPECT_TRUE(child<ErrorLine>(&page, "assistantError")->isVisibleTo(&page));
    // Each held server's address went with its round; the fixture's fake answers now.
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    typeInto(inputOf(page), QStringLiteral("again"));
    click(child<BusyButton>(&page, "assistantSend"));
    // The error line is hidden as soon as the new request starts, before its reply arrives.
    EXPECT_FALSE(child<ErrorLine>(&page, "assistantError")->isVisibleTo(&page));
    ASSERT_TRUE(idle());
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"again", "ok"}));
}

// 32 KB with no line break, streamed in 8,000 pieces: each piece lays out a short stretch of the
// open line, not the whole line so far, so the reply arrives in bounded time and shows as one
// paragraph wrapped exactly as its whole text would be.
TEST_F(AssistantPageTest, ALongUnbrokenLineStreamsInBoundedTimeAndShowsWhole)
{
    // Same held-server setup as the first test, so the pieces can be pushed in bursts.
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantPage& page = open();
    typeInto(inputOf(page), QStringLiteral("one long line"));
    click(child<BusyButton>(&page, "assistantSend"));
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));

    QString whole;
    QByteArray burst;
    // Processor time of this thread is measured rather than wall time, so a slow or busy machine
    // does not skew the bound.
    const std::chrono::milliseconds before = test::threadCpuTime();
    for (int i = 0; i < 8000; ++i) {
        // Every piece is four characters: "xyz " on every third step and otherwise "w", a digit
        // and "ab"; 8000 × 4 gives the 32000 checked below. The spaces give the wrap places to
        // break, but there is never a newline.
        const QString piece = i % 3 == 2 ? QStringLiteral("xyz ") : QStringLiteral("w%1ab").arg(i % 10);
        whole += piece;
        burst += anthropicDelta(piece);
        // The pieces go out in bursts of 100, so there are 80 pushes in all.
        if (i % 100 == 99) {
            held.push(burst);
            burst.clear();
        }
    }
    ASSERT_EQ(whole.size(), 32000);
    StreamingText* live = child<StreamingBubble>(&page, "streamingBubble")->text();
    // Waits with a 60000 timeout until all 32000 characters show, measured with the provisional
    // breaks removed.
    ASSERT_TRUE(spinUntil([&] { return shownUnbroken(*live).size() == whole.size(); }, 60000));
    // The layout runs on this thread. Quadratic work took well over a minute of it here; linear work
    // takes a fraction of a second, a few seconds in the unoptimised sanitizer build.
    const qint64 spent = (test::threadCpuTime() - before).count();
    // The bound is 8000 ms of this thread's processor time.
    EXPECT_LT(spent, 8000) << "streaming the line took " << spent << " ms of processor time";
    // The provisional blocks hold the whole text, and break only where the wrap breaks anyway.
    EXPECT_EQ(shownUnbroken(*live), whole);
    // The reference document gets the same font, margin and text width as the live one and holds
    // the whole text at once, so equal heights mean the same number of wrapped lines.
    QTextDocument reference;
    reference.setDefaultFont(live->document()->defaultFont());
    reference.setDocumentMargin(live->document()->documentMargin());
    reference.setTextWidth(live->document()->textWidth());
    reference.setPlainText(whole);
    EXPECT_EQ(live->document()->size().height(), reference.size().height());

    // After the stop, the settled bubble must hold exactly the 32000-character text.
    held.push(anthropicStop());
    held.finish();
    ASSERT_TRUE(idle());
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"one long line", whole}));
}

TEST_F(AssistantPageTest, ChipSendsItsPromptInItsModeAndSwitchesThePicker)
{
    // The fixture's fake gets its reply queued before the page opens, so the chip's request finds
    // an answer.
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    AssistantPage& page = open();
    auto* empty = child<AssistantEmptyState>(&page, "assistantEmptyState");
    ASSERT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(), empty);
    // The empty state offers seven chips.
    ASSERT_EQ(empty->findChildren<SuggestionChip*>().size(), 7);
    // The chip named "suggestionChip6" must send AssistantPrompt::suggestions()[5]'s prompt, as
    // the request body check below requires; the name's number is one higher than the list index.
    auto* chip = child<SuggestionChip>(empty, "suggestionChip6");
    ASSERT_EQ(chip->text(), QStringLiteral("What if I cut dining 30%? \U0001F52E"));
    chip->click();
    // Index 3 of the mode picker is Forecast; the picker runs Chat, Coach, Roast, Forecast from
    // index 0.
    EXPECT_EQ(child<SegmentedControl>(&page, "assistantModes")->currentIndex(), 3);
    EXPECT_EQ(page.session().mode(), AIMode::Forecast);
    ASSERT_TRUE(idle());
    // Only the chip's prompt went out; switching the picker through the chip sent no kick-off of
    // its own.
    EXPECT_EQ(anthropic.requests().size(), 1); // no kick-off followed
    const QJsonObject body = lastBody(anthropic);
    // The system text only has to start with the mode's instructions; anything after them is not
    // checked.
    EXPECT_TRUE(body["system"].toString().startsWith(AssistantPrompt::texts(AIMode::Forecast).instructions));
    EXPECT_EQ(body["messages"].toArray(),
              (QJsonArray{QJsonObject{{"role", "user"}, {"content", AssistantPrompt::suggestions()[5].prompt}}}));
}

TEST_F(AssistantPageTest, PickingAModeOverAnEmptyConversationSendsItsKickOff)
{
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    AssistantPage& page = open();
    // Picking Coach while the conversation is empty sends Coach's opening message, which then
    // shows as the user bubble.
    child<SegmentedControl>(&page, "assistantModes")->segment(1)->click(); // Coach
    ASSERT_TRUE(idle());
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"Coach me on my finances based on my current data.", "ok"}));
    // Now that there are messages, picking Roast sends nothing, yet the empty-state line still
    // follows the new mode.
    child<SegmentedControl>(&page, "assistantModes")->segment(2)->click(); // Roast: not empty any more
    EXPECT_FALSE(page.session().isBusy());
    EXPECT_EQ(anthropic.requests().size(), 1);
    EXPECT_EQ(child<QLabel>(&page, "assistantEmptyLine")->text(), AssistantPrompt::texts(AIMode::Roast).emptyLine);
}

// A screen reader picks a mode through the segment's accessible actions; each must do what the
// mouse does: choose the mode and send its kick-off, so the conversation goes on in that mode.
TEST_F(AssistantPageTest, PickingAModeThroughAScreenReaderDoesWhatTheMouseDoes)
{
    const QString roast = AssistantPrompt::texts(AIMode::Roast).label;
    // The kick-off is optional for a mode; value_or gives an empty string when it is missing, and
    // the assertion requires Roast to have one.
    const QString kickOff = AssistantPrompt::texts(AIMode::Roast).kickOff.value_or(QString());
    ASSERT_FALSE(kickOff.isEmpty());
    // "mouse" is a marker for a real click; the other two are Qt's standard toggle and press
    // action names.
    const QStringList ways{QStringLiteral("mouse"), QAccessibleActionInterface::toggleAction(),
                           QAccessibleActionInterface::pressAction()};
    for (const QString& way : ways) {
        SCOPED_TRACE(way.toStdString());
        anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
        // The fake keeps counting requests across rounds, so each round compares against the count
        // it started with.
        const qsizetype before = anthropic.requests().size();
        AssistantPage& page = open();
        Segment* segment = child<SegmentedControl>(&page, "assistantModes")->segment(2);
        ASSERT_EQ(segment->text(), roast);
        if (way == QStringLiteral("mouse")) {
            QTest::mouseClick(segment, Qt::LeftButton);
        } else {
            QAccessibleInterface* picker =
                QAccessible::queryAccessibleInterface(child<SegmentedControl>(&page, "assistantModes"));
            ASSERT_TRUE(picker);
            QAccessibleInterface* found = nullptr;
            // Searches the picker's accessible children for the one named like Roast; if several
            // match, the last one wins.
            for (int i = 0; i < picker->childCount(); ++i) {
                if (picker->child(i) && picker->child(i)->text(QAccessible::Name) == roast)
                    found = picker->child(i);
            }
            ASSERT_TRUE(found);
            ASSERT_TRUE(found->actionInterface());
            // On failure, the message lists the actions the segment does offer.
            ASSERT_TRUE(found->actionInterface()->actionNames().contains(way))
                << found->actionInterface()->actionNames().join(u',').toStdString();
            found->actionInterface()->doAction(way);
        }
        // Waits until the kick-off request has reached the fake before checking the result.
        ASSERT_TRUE(spinUntil([&] { return anthropic.requests().size() > before; }));
        ASSERT_TRUE(idle());
        EXPECT_EQ(page.session().mode(), AIMode::Roast);
        EXPECT_EQ(child<SegmentedControl>(&page, "assistantModes")->currentIndex(), 2);
        // The segment itself reports checked, not only the picker's current index.
        EXPECT_TRUE(segment->isChecked());
        EXPECT_EQ(anthropic.requests().size(), before + 1);
        const QJsonObject body = lastBody(anthropic);
        EXPECT_TRUE(body["system"].toString().startsWith(AssistantPrompt::texts(AIMode::Roast).instructions));
        EXPECT_EQ(body["messages"].toArray(), (QJsonArray{QJsonObject{{"role", "user"}, {"content", kickOff}}}));
        EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({kickOff, "ok"}));
        // Dropping the page makes the next round open a fresh one with an empty conversation, so
        // its mode pick sends a kick-off again.
        view.reset();
    }
}

// The keyboard's way to every mode: Shift+Tab from the model picker enters the mode picker at Chat,
// the arrows (also round its ends), Home and End only move along it, and Space or Return chooses.
// Passing over Coach on the way to Roast starts nothing; exactly one request goes out, carrying the
// chosen mode's instructions and opening message.
TEST_F(AssistantPageTest, TheKeyboardChoosesAnyModeAndSendsOnlyItsKickOff)
{
    // One keyboard route: a label for the trace, the mode it must end on, and the keys pressed in
    // order.
    struct Way
    {
        const char* what;
        AIMode mode;
        QList<Qt::Key> keys;
    };
    // Traced with Chat at 0 and Forecast at 3: Left from 0 wraps round to 3. End gives 3, Left 2,
    // Up 1, Down 2, so Roast; Up moves like Left and Down like Right. Down gives 1, Home 0, Right
    // 1, so Coach.
    const Way ways[] = {
        {"Right, Space", AIMode::Coach, {Qt::Key_Right, Qt::Key_Space}},
        {"Right, Right, Space", AIMode::Roast, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}},
        {"Right x3, Return", AIMode::Forecast, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}},
        {"Left round the start, Enter", AIMode::Forecast, {Qt::Key_Left, Qt::Key_Enter}},
        {"End, Left, Up, Down, Return",
         AIMode::Roast,
         {Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}},
        {"Down, Home, Right, Space", AIMode::Coach, {Qt::Key_Down, Qt::Key_Home, Qt::Key_Right, Qt::Key_Space}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
        const qsizetype before = anthropic.requests().size();
        AssistantPage& page = open();
        page.activateWindow();
        ASSERT_TRUE(spinUntil([&] { return page.isActiveWindow(); }));
        auto* picker = child<SegmentedControl>(&page, "assistantModes");
        // Focus starts on the model menu so that Shift+Tab has a known widget to leave.
        child<ModelMenu>(&page, "assistantModelMenu")->setFocus(Qt::OtherFocusReason);
        // Each key goes to whatever widget has focus now, because the arrows move focus along the
        // segments.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), picker->segment(0));
        const QString kickOff = AssistantPrompt::texts(way.mode).kickOff.value_or(QString());
        ASSERT_FALSE(kickOff.isEmpty());

        // After every key except the last, nothing may be chosen yet: the mode stays Chat, nothing
        // is busy, and the picker's index stays 0.
        for (qsizetype i = 0; i < way.keys.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), way.keys.at(i));
            if (i + 1 < way.keys.size()) {
                // Moving along the row chooses nothing and asks for nothing.
                EXPECT_EQ(page.session().mode(), AIMode::Chat);
                EXPECT_FALSE(page.session().isBusy());
                EXPECT_EQ(picker->currentIndex(), 0);
            }
        }
        ASSERT_TRUE(spinUntil([&] { return anthropic.requests().size() > before; }));
        ASSERT_TRUE(idle());
        EXPECT_EQ(anthropic.requests().size(), before + 1);
        EXPECT_EQ(page.session().mode(), way.mode);
        EXPECT_EQ(picker->segment(picker->currentIndex())->text(), AssistantPrompt::texts(way.mode).label);
        // Focus ends on the segment that was chosen.
        EXPECT_EQ(QApplication::focusWidget(), picker->segment(picker->currentIndex()));
        const QJsonObject body = lastBody(anthropic);
        EXPECT_TRUE(body["system"].toString().startsWith(AssistantPrompt::texts(way.mode).instructions));
        EXPECT_EQ(body["messages"].toArray(), (QJsonArray{QJsonObject{{"role", "user"}, {"content", kickOff}}}));
        view.reset();
    }
}

// There is no control that stops a running request: "Clear" waits for the reply to end.
TEST_F(AssistantPageTest, ClearIsDisabledWhileAReplyRunsAndClearsOnceItEnded)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    AssistantPage& page = open();
    auto* clear = child<QPushButton>(&page, "assistantClear");
    // An empty conversation has nothing to clear, so the button starts disabled.
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear yet";
    typeInto(inputOf(page), QStringLiteral("tell me"));
    click(child<BusyButton>(&page, "assistantSend"));
    // The session reports busy right after the click, before any network traffic.
    ASSERT_TRUE(page.session().isBusy());
    EXPECT_FALSE(clear->isEnabled()) << "disabled from the moment the request starts";

    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    held.push(anthropicDelta("partial"));
    StreamingText* live = child<StreamingBubble>(&page, "streamingBubble")->text();
    ASSERT_TRUE(spinUntil([&] { return live->toPlainText() == "partial"; }));
    EXPECT_FALSE(clear->isEnabled()) << "disabled while the reply streams";
    // Clicking the disabled button changes nothing: the session stays busy, the server sees no
    // disconnect, and only the question shows.
    click(clear);
    EXPECT_TRUE(page.session().isBusy()) << "the click stopped the request";
    EXPECT_EQ(held.disconnects(), 0);
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"tell me"}));

    held.push(anthropicDelta(" answer"));
    held.push(anthropicStop());
    held.finish();
    ASSERT_TRUE(idle());
    // The two pieces "partial" and " answer" join into one settled reply.
    EXPECT_EQ(bubbleTexts(*messagesOf(page)), QStringList({"tell me", "partial answer"}));
    ASSERT_TRUE(clear->isEnabled()) << "enabled again once the reply ended";
    // Clearing an ended conversation brings back the empty state, removes every bubble and
    // disables Clear again.
    click(clear);
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(),
              child<AssistantEmptyState>(&page, "assistantEmptyState"));
    EXPECT_TRUE(bubbles(*messagesOf(page)).isEmpty());
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(AssistantPageTest, LeavingThePageDuringAStreamAbortsIt)
{
    HeldStreamServer held;
    const ScopedEnv heldUrl("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    // Sends through the session directly, since only what happens after sending matters here.
    open().session().send(QStringLiteral("tell me"), AIMode::Chat);
    ASSERT_TRUE(spinUntil([&] { return held.hasClient(); }));
    // Destroying the page while the reply streams must close the connection; the server counts
    // exactly one disconnect.
    view.reset();
    EXPECT_TRUE(spinUntil([&] { return held.disconnects() == 1; }));
    // The connection is gone: what the service still sends reaches no one.
    held.push(anthropicDelta("late"));
    held.finish();
    // settle() lets any late events run while held still exists, so whatever the page would do
    // with them happens inside the test.
    settle();
}

TEST_F(AssistantPageTest, DictationFillsTheInputAndSendingStopsIt)
{
    AssistantPage& page = open();
    typeInto(inputOf(page), QStringLiteral("typed"));
    // The fixture's speech fake counts starts and stops.
    child<MicButton>(&page, "assistantMic")->click();
    EXPECT_EQ(speech.starts, 1);
    EXPECT_EQ(inputOf(page)->text(), "typed"); // the empty transcript of a new dictation changes nothing
    EXPECT_EQ(child<ChatInputField>(&page, "assistantInput")->placeholderText(), ChatInputBar::listeningPlaceholder());
    // Each transcript replaces the whole input, typed text included, so the partial "how much" is
    // replaced by the full sentence.
    speech.say(QStringLiteral("how much"));
    speech.say(QStringLiteral("how much did I spend"));
    EXPECT_EQ(inputOf(page)->text(), "how much did I spend");
    EXPECT_TRUE(child<BusyButton>(&page, "assistantSend")->isEnabled());

    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    // Sending stops the dictation and puts the normal placeholder back.
    page.sendCurrent();
    EXPECT_EQ(speech.stops, 1);
    EXPECT_EQ(child<ChatInputField>(&page, "assistantInput")->placeholderText(), ChatInputBar::placeholder());
    ASSERT_TRUE(idle());
    EXPECT_EQ(bubbleTexts(*messagesOf(page)).first(), "how much did I spend");

    // A speech failure shows on its own error line, separate from the request error line.
    speech.fail(QStringLiteral("No microphone input."));
    EXPECT_TRUE(child<ErrorLine>(&page, "assistantSpeechError")->isVisibleTo(&page));
    EXPECT_EQ(child<ErrorLine>(&page, "assistantSpeechError")->message(), "No microphone input.");
}

TEST_F(AssistantPageTest, WithoutAnyKeyTheSetupHintShowsAndARequestFailsWithTheNoKeyText)
{
    // No provider has a key, so the page shows the setup hint in place of the conversation.
    setKeys(QString(), QString(), QString());
    AssistantPage& page = open();
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(), child<AISetupHint>(&page, "aiSetupHint"));
    EXPECT_TRUE(child<QLabel>(&page, "aiSetupSentence")->text().contains(AssistantPage::hintFeature()));
    // Over an empty conversation, Coach would normally send its kick-off, as shown earlier;
    // without a key nothing starts and no message is added.
    child<SegmentedControl>(&page, "assistantModes")->segment(1)->click(); // no kick-off without a key
    EXPECT_FALSE(page.session().isBusy());
    EXPECT_TRUE(page.session().messages().isEmpty());

    typeInto(inputOf(page), QStringLiteral("hi"));
    // A typed question fails with the no-key message, sends no request, and leaves the hint in
    // place.
    page.sendCurrent();
    ASSERT_TRUE(idle());
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(), child<AISetupHint>(&page, "aiSetupHint"));
    EXPECT_EQ(child<ErrorLine>(&page, "assistantError")->message(), AIError::noKey().message);
    EXPECT_TRUE(anthropic.requests().isEmpty());

    // A key set in the settings shows the conversation at once.
    setKeys(QStringLiteral("sk-ant"), QString(), QString());
    // Setting a key switches the area to the message list without reopening the page.
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(), messagesOf(page));
}

TEST_F(AssistantPageTest, ModelMenuGroupsByProviderAndMarksMissingKeys)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.defaultModel = QStringLiteral("gpt-4o"); });
    // Only setKeys' second argument is set; the expected list below gives the OpenAI models no
    // missing-key mark, so that argument is the key they depend on.
    setKeys(QString(), QStringLiteral("sk-oai"), QString());
    AssistantPage& page = open();
    ModelMenu* menu = child<ModelMenu>(&page, "assistantModelMenu");
    QStringList entries;
    for (int i = 0; i < menu->count(); ++i)
        entries.append(menu->itemText(i));
    QStringList expected;
    // Builds the expected menu: each provider's name, then its models, where every model outside
    // OpenAI carries the missing-key mark.
    for (AIProvider provider : allAIProviders()) {
        expected.append(toString(provider));
        for (const AIModel& model : AIModel::all()) {
            if (model.provider == provider)
                expected.append(model.name + (provider == AIProvider::OpenAI ? QString() : ModelMenu::noKeyMark()));
        }
    }
    EXPECT_EQ(entries, expected);
    // The saved default selects its model, and the menu's tooltip is that model's blurb.
    EXPECT_EQ(menu->currentText(), AIModel::find("gpt-4o")->name);
    EXPECT_EQ(menu->toolTip(), AIModel::find("gpt-4o")->blurb);

    // A stale default chooses nothing and has no tooltip; its requests go to Anthropic.
    store->edit(DocumentChange::Settings,
                [](AppData& d) { d.settings.defaultModel = QStringLiteral("retired-model"); });
    // An Anthropic key is set so the request with the stale model can go out.
    setKeys(QStringLiteral("sk-ant"), QString(), QString());
    view.reset();
    AssistantPage& again = open();
    // A model id the catalogue does not know selects no entry, so the index is -1 and there is no
    // tooltip.
    EXPECT_EQ(child<ModelMenu>(&again, "assistantModelMenu")->currentIndex(), -1);
    EXPECT_TRUE(child<ModelMenu>(&again, "assistantModelMenu")->toolTip().isEmpty());
    EXPECT_EQ(again.session().model(), "retired-model");
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    again.session().send(QStringLiteral("x"), AIMode::Chat);
    ASSERT_TRUE(idle());
    // The stale id reaches the Anthropic request unchanged, and the saved default is not emptied
    // by opening the page.
    EXPECT_EQ(lastBody(anthropic)["model"].toString(), "retired-model");
    EXPECT_FALSE(store->data().settings.defaultModel.isEmpty());
}

TEST_F(AssistantPageTest, SendButtonIgnoresSpacesButBreaksOnlySendNothing)
{
    AssistantPage& page = open();
    // Spaces and tabs alone leave Send disabled.
    typeInto(inputOf(page), QStringLiteral("   \t "));
    EXPECT_FALSE(child<BusyButton>(&page, "assistantSend")->isEnabled());
    // setText replaces the contents; two line breaks enable Send, yet clicking it sends nothing,
    // keeps the text and starts no request.
    inputOf(page)->setText(QStringLiteral("\n\n"));
    EXPECT_TRUE(child<BusyButton>(&page, "assistantSend")->isEnabled());
    child<BusyButton>(&page, "assistantSend")->click();
    EXPECT_EQ(inputOf(page)->text(), "\n\n");
    EXPECT_TRUE(page.session().messages().isEmpty());
    EXPECT_FALSE(page.session().isBusy());
}

TEST_F(AssistantPageTest, ReturnSendsAndShiftReturnBreaksTheLine)
{
    anthropic.replyStream({anthropicDelta("ok"), anthropicStop()});
    AssistantPage& page = open();
    typeInto(inputOf(page), QStringLiteral("one"));
    // Shift+Return only adds a line break; no message is sent yet.
    pressReturn(child<ChatInputField>(&page, "assistantInput"), Qt::ShiftModifier);
    typeInto(inputOf(page), QStringLiteral("two"));
    EXPECT_EQ(inputOf(page)->text(), "one\ntwo");
    EXPECT_TRUE(page.session().messages().isEmpty());
    pressReturn(child<ChatInputField>(&page, "assistantInput"), Qt::NoModifier);
    ASSERT_TRUE(idle());
    // Return sends, and the message keeps its line break.
    EXPECT_EQ(page.session().messages().first().text, "one\ntwo");
}

TEST_F(AssistantPageTest, TextIsNeverMarkupBeyondTheInlineRenderer)
{
    AssistantPage& page = open();
    // Messages set straight on the session, with no request, to check how each role and text
    // renders.
    page.session().setMessagesForTesting(
        {ChatMessage(QStringLiteral("user"), QStringLiteral("<b>not bold</b> <img src=x>")),
         ChatMessage(
             QStringLiteral("assistant"),
             QStringLiteral("**Strong** and [site](https://example.com) [bad](javascript:alert(1))\n| a | b |")),
         ChatMessage(QStringLiteral("system"), QStringLiteral("odd role"))});
    MessageList* list = messagesOf(page);
    ASSERT_EQ(bubbles(*list).size(), 3);
    // The user's text is shown as plain text, so its tags are not interpreted and read back
    // exactly as typed.
    EXPECT_EQ(accessibleName(child<QLabel>(bubbles(*list).at(0), "chatBubbleText")), "<b>not bold</b> <img src=x>");
    // The assistant label's rich text renders bold and the https link, but the javascript link
    // gets no href.
    const QString reply = child<QLabel>(bubbles(*list).at(1), "chatBubbleText")->text();
    EXPECT_TRUE(reply.contains("<b>Strong</b>"));
    EXPECT_TRUE(reply.contains("<a href=\"https://example.com\">site</a>"));
    EXPECT_FALSE(reply.contains("href=\"javascript"));
    // Read as plain words: the bold markers are gone, the https link is its label, the javascript
    // link stays literal, and the table line is left as text.
    EXPECT_EQ(accessibleName(child<QLabel>(bubbles(*list).at(1), "chatBubbleText")),
              "Strong and site [bad](javascript:alert(1))\n| a | b |");
    // Any role but exactly "user" speaks on the left as Quorb.
    EXPECT_EQ(bubbles(*list).at(2)->objectName(), "assistantBubble");
    EXPECT_EQ(child<QLabel>(bubbles(*list).at(2), "chatBubbleSpeaker")->text(), "Quorb");
    EXPECT_EQ(child<QLabel>(bubbles(*list).at(0), "chatBubbleSpeaker")->text(), "You");
}

TEST_F(AssistantPageTest, StreamedMarkdownRendersByLineAsTheWholeReplyWould)
{
    AssistantPage& page = open();
    StreamingText* live = child<StreamingBubble>(&page, "streamingBubble")->text();
    const QString reply = QStringLiteral("# Plan\n**Save** more *now*\n- item `code`\nlast **open");
    // Appending one character at a time feeds the live bubble as the smallest possible stream
    // pieces.
    for (QChar c : reply)
        live->append(QString(c));
    // Finished lines are rendered (markers gone); the open line shows as typed.
    EXPECT_EQ(live->toPlainText(), QStringLiteral("# Plan\nSave more now\n- item code\nlast **open"));
    // Closing the bold and ending the line turns "last **open**" into "last open", followed by the
    // new line.
    live->append(QStringLiteral("**\n"));
    EXPECT_EQ(live->toPlainText(), QStringLiteral("# Plan\nSave more now\n- item code\nlast open\n"));
}

TEST_F(AssistantPageTest, ControlsCarryNamesForScreenReaders)
{
    AssistantPage& page = open();
    // Each control is checked by what a screen reader reads; the input's name is its placeholder,
    // and the model menu carries its name as a description.
    EXPECT_EQ(accessibleName(child<BusyButton>(&page, "assistantSend")), "Send");
    EXPECT_EQ(accessibleName(child<ChatInputField>(&page, "assistantInput")), ChatInputBar::placeholder());
    EXPECT_FALSE(accessibleName(child<MicButton>(&page, "assistantMic")).isEmpty());
    EXPECT_EQ(accessibleName(child<QPushButton>(&page, "assistantClear")), "Clear");
    EXPECT_EQ(child<ModelMenu>(&page, "assistantModelMenu")->accessibleDescription(), "Model");
    // Every visible, focusable button or combo box on the page must have an object name; a failure
    // names its class.
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(&page) &&
            (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))) {
            EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
        }
    }
}

TEST_F(AssistantPageTest, EveryBubbleGetsTheHeightItsWrappedTextNeeds)
{
    AssistantPage& page = open();
    QList<ChatMessage> messages;
    // Four lengths, 3 to 160 words; each assistant copy ends with a link and each user copy is
    // plain, giving eight bubbles.
    for (int words : {3, 40, 90, 160}) {
        QString text;
        for (int i = 0; i < words; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        messages.append(ChatMessage(QStringLiteral("assistant"), text + QStringLiteral("[the end](https://e.x)")));
        messages.append(ChatMessage(QStringLiteral("user"), text));
    }
    page.session().setMessagesForTesting(messages);
    // After each resize, every label must report height-for-width and be at least as tall as its
    // text needs at its current width.
    for (int width : {1000, 700, 1400}) {
        page.resize(width, 600);
        settle();
        const QList<ChatBubble*> shown = bubbles(*messagesOf(page));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QLabel* label = child<QLabel>(shown.at(i), "chatBubbleText");
            SCOPED_TRACE(std::to_string(width) + " bubble " + std::to_string(i));
            EXPECT_TRUE(label->hasHeightForWidth());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}

TEST_F(AssistantPageTest, BubblesHugShortTextsAndKeepTheirSideRoomInAWideWindow)
{
    AssistantPage& page = open();
    QString longText;
    for (int i = 0; i < 120; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    page.session().setMessagesForTesting({ChatMessage(QStringLiteral("user"), QStringLiteral("Hi there")),
                                          ChatMessage(QStringLiteral("assistant"), QStringLiteral("Hello!")),
                                          ChatMessage(QStringLiteral("assistant"), longText),
                                          ChatMessage(QStringLiteral("user"), longText)});
    // The page is sized wide so that short bubbles have room to hug their text.
    page.resize(1440 - 220, 900);
    page.show();
    settle();
    const QList<ChatBubble*> shown = bubbles(*messagesOf(page));
    ASSERT_EQ(shown.size(), 4);
    for (int i = 0; i < 4; ++i) {
        ChatBubble* row = shown.at(i);
        QLabel* text = child<QLabel>(row, "chatBubbleText");
        // The bubble is the text's parent, padded around it.
        QWidget* bubble = text->parentWidget();
        SCOPED_TRACE("bubble " + std::to_string(i));
        // Bubbles 0 and 3 are the user's and sit on the right; the others sit on the left.
        const bool user = i == 0 || i == 3;
        // The free room is on the side away from the speaker: the left gap for the user, the right
        // gap for the assistant. QRect::right() is the last pixel, hence the extra 1.
        const int room = user ? bubble->geometry().left() : row->width() - bubble->geometry().right() - 1;
        EXPECT_GE(room, ChatBubble::kSideRoom);
        if (i < 2) {
            // A short message gets a bubble about as wide as its words, on its own side.
            EXPECT_LT(bubble->width(), 200);
            const int edge = user ? row->width() - 1 - bubble->geometry().right() : bubble->geometry().left();
            // A short bubble touches its own side of the row, with no gap.
            EXPECT_EQ(edge, 0);
        } else {
            // A long one takes the row up to the side room, and wraps there.
            EXPECT_LE(room, ChatBubble::kSideRoom + 2);
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        }
    }
}

TEST_F(AssistantPageTest, TheInputGrowsToFourLinesWithoutAScrollBar)
{
    AssistantPage& page = open();
    ChatInputField* field = child<ChatInputField>(&page, "assistantInput");
    const int oneLine = field->height();
    EXPECT_EQ(field->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    inputOf(page)->setText(QStringLiteral("1\n2\n3\n4"));
    const int fourLines = field->height();
    // Going from one line to four adds exactly three line spacings to the field's height.
    EXPECT_EQ(fourLines - oneLine, 3 * field->fontMetrics().lineSpacing());
    inputOf(page)->setText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    // Past four lines the height stops growing and the scroll bar is allowed to appear.
    EXPECT_EQ(field->height(), fourLines);
    EXPECT_EQ(field->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(AssistantPageTest, ALongConversationOpensWithItsNewestBubblesAndBuildsTheRestInOrder)
{
    AssistantPage& page = open();
    QList<ChatMessage> messages;
    // 95 messages alternate between user and assistant, starting with the user.
    for (int i = 0; i < 95; ++i)
        messages.append(ChatMessage(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                    QStringLiteral("message %1").arg(i)));
    page.session().setMessagesForTesting(messages);
    MessageList* list = messagesOf(page);
    // Only the newest kFirstBatch bubbles are built at first; the oldest shown is index 95 -
    // kFirstBatch.
    EXPECT_EQ(bubbles(*list).size(), MessageList::kFirstBatch);
    EXPECT_EQ(accessibleName(child<QLabel>(bubbles(*list).at(0), "chatBubbleText")),
              QStringLiteral("message %1").arg(95 - MessageList::kFirstBatch));
    // The older bubbles are built later, while the event loop runs, and must end up in
    // conversation order.
    ASSERT_TRUE(spinUntil([&] { return bubbles(*list).size() == messages.size(); }));
    settle();
    QStringList expected;
    for (const ChatMessage& message : messages)
        expected.append(message.text);
    EXPECT_EQ(bubbleTexts(*list), expected);
    // Still at the newest message, where it opened.
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

    // A new message goes below the others; clearing drops what was still to be built.
    page.session().setMessagesForTesting(messages);
    // Clearing right after setting the messages again drops the batches still waiting to be built;
    // after settling, no bubble remains and the empty state shows.
    page.session().clear();
    settle();
    EXPECT_TRUE(bubbles(*list).isEmpty());
    EXPECT_EQ(child<QStackedWidget>(&page, "assistantArea")->currentWidget(),
              child<AssistantEmptyState>(&page, "assistantEmptyState"));
}

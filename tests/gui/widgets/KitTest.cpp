// The small pieces of the screen kit: theme scales, labels, page header, busy indicator, chip,
// open-once, Return routing outside a dialog and the icon label.
#include "ChildByName.h"
#include "EventLoop.h"
#include "KitShown.h"

#include "gui/widgets/BusyButton.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/OpenOnce.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/ReturnRouter.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kv;

namespace {

// Asks Qt's accessibility layer for the text a screen reader gets, Name by default or Description
// when asked. A widget with no accessible interface yields an empty string, so the check fails as
// a mismatch instead of dereferencing null.
QString accessibleText(QWidget* widget, QAccessible::Text which = QAccessible::Name)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QString();
}

// Sends only the key press, with no release, through sendEvent. It is delivered at once and not
// queued, so the counters below can be read on the very next line.
void pressReturn(QWidget* target)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

} // namespace

// Checks the theme's scales as orderings: each spacing step is strictly wider than the one before,
// and each text style from LargeTitle down is strictly smaller. Only the M margin is pinned to a
// number.
TEST(ThemeScales, SpacingGrowsAndTypeShrinksStepByStep)
{
    using S = Theme::Spacing;
    // Listed from smallest to largest, so the loop compares each neighbouring pair and streams the
    // index of the later one when the order breaks.
    const S steps[] = {S::XXS, S::XS, S::S, S::M, S::L, S::XL, S::XXL};
    for (size_t i = 1; i < std::size(steps); ++i)
        EXPECT_LT(Theme::spacing(steps[i - 1]), Theme::spacing(steps[i])) << i;
    // A positive smallest step stops a scale that starts at zero or below from passing the
    // ordering check alone.
    EXPECT_GT(Theme::spacing(S::XXS), 0);
    // M is the one step pinned to an absolute value: 12 pixels on each of the four sides.
    EXPECT_EQ(Theme::margins(S::M), QMargins(12, 12, 12, 12));

    using T = Theme::TextStyle;
    const T styles[] = {T::LargeTitle, T::Title,       T::Title2,  T::Headline, T::Body,
                        T::Callout,    T::Subheadline, T::Caption, T::Caption2};
    // Each style's font must have the rounded textSize as its pixel size. A textSize of 13.4 would
    // need a 13 px font and 13.6 a 14 px one. The size ordering only starts at the second style,
    // which has a neighbour to compare with.
    for (size_t i = 0; i < std::size(styles); ++i) {
        if (i > 0) {
            EXPECT_GT(Theme::textSize(styles[i - 1]), Theme::textSize(styles[i])) << i;
        }
        EXPECT_EQ(Theme::font(styles[i]).pixelSize(), qRound(Theme::textSize(styles[i]))) << i;
    }
    // Weight is the one font property compared apart from size: a Title must render heavier than
    // Body text.
    EXPECT_GT(Theme::font(T::Title).weight(), Theme::font(T::Body).weight());
}

// Every label factory must set plain text, so the markup shows literally and reaches screen
// readers verbatim. Each label must also use its style's pixel size and its colour in both the
// Active and Inactive palette groups.
TEST(Labels, EveryKindIsPlainTextInItsTypeAndColour)
{
    // Holds both tags and a bare ampersand. The accessible name must equal this exact string, so
    // tags that were rendered or an ampersand that was altered would fail the check.
    const QString markup = QStringLiteral("<b>Tom & Jerry</b>");
    const struct
    {
        const char* kind;
        QLabel* label;
        Theme::TextStyle style;
        QColor colour; // invalid: the palette's own
    } cases[] = {
        {"title", Labels::title(markup), Theme::TextStyle::Title, QColor()},
        {"heading", Labels::heading(markup), Theme::TextStyle::Headline, QColor()},
        {"body", Labels::body(markup), Theme::TextStyle::Body, QColor()},
        {"caption", Labels::caption(markup), Theme::TextStyle::Caption, Theme::secondaryLabel()},
        {"secondary", Labels::secondary(markup, Theme::TextStyle::Callout), Theme::TextStyle::Callout,
         Theme::secondaryLabel()},
        {"negative", Labels::make(markup, Theme::TextStyle::Caption2, Theme::negative()), Theme::TextStyle::Caption2,
         Theme::negative()},
    };
    // A fresh QLabel's window-text colour is the baseline for the kinds whose expected colour is
    // left invalid, meaning they keep the palette's own colour.
    const QColor ordinary = QLabel().palette().color(QPalette::WindowText);
    for (const auto& c : cases) {
        // The factories return labels without a parent. The unique_ptr takes each one so it is
        // deleted when its loop pass ends.
        std::unique_ptr<QLabel> owned(c.label);
        EXPECT_EQ(c.label->textFormat(), Qt::PlainText) << c.kind;
        EXPECT_EQ(accessibleText(c.label), markup) << c.kind;
        EXPECT_EQ(c.label->font().pixelSize(), Theme::font(c.style).pixelSize()) << c.kind;
        const QColor expected = c.colour.isValid() ? c.colour : ordinary;
        // Both the Active and Inactive groups are checked, so a label cannot change colour when
        // its window loses focus.
        EXPECT_EQ(c.label->palette().color(QPalette::Active, QPalette::WindowText), expected) << c.kind;
        EXPECT_EQ(c.label->palette().color(QPalette::Inactive, QPalette::WindowText), expected) << c.kind;
    }
}

// The title label must be plain text in the Title style, and it gives the header its accessible
// name. The subtitle's visibility follows whether it has text. Action widgets are reparented into
// the header and kept in the order they were added.
TEST(PageHeader, TitleSubtitleAndActionsInOrder)
{
    PageHeader header(QStringLiteral("Transactions"));
    auto* title = test::child<QLabel>(header, "pageTitle");
    EXPECT_EQ(title->text(), QStringLiteral("Transactions"));
    EXPECT_EQ(title->font().pixelSize(), Theme::font(Theme::TextStyle::Title).pixelSize());
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(accessibleText(&header), QStringLiteral("Transactions"));

    auto* subtitle = test::child<QLabel>(header, "pageSubtitle");
    // No subtitle was given, so none shows. Setting an empty string later hides it again, so an
    // empty subtitle never leaves a blank row.
    EXPECT_TRUE(subtitle->isHidden());
    header.setSubtitle(QStringLiteral("March 2026"));
    EXPECT_FALSE(subtitle->isHidden());
    header.setSubtitle(QString());
    EXPECT_TRUE(subtitle->isHidden());

    auto* first = new QPushButton(QStringLiteral("Import"));
    auto* second = new QPushButton(QStringLiteral("Add"));
    header.addActionWidget(first);
    header.addActionWidget(second);
    // addActionWidget reparents the button onto the header itself, so the header owns it and
    // deletes it.
    EXPECT_EQ(first->parentWidget(), &header);
    // Both buttons sit in the layout named pageActions, and the earlier call must give the lower
    // index.
    EXPECT_LT(test::child<QHBoxLayout>(header, "pageActions")->indexOf(first),
              test::child<QHBoxLayout>(header, "pageActions")->indexOf(second));
}

// Title widgets are added after an action here, yet they must still land between the title and the
// actions.
TEST(PageHeader, TitleWidgetsSitRightAfterTheTitleAndBeforeTheActions)
{
    PageHeader header(QStringLiteral("Transactions"));
    auto* action = new QPushButton(QStringLiteral("Add"));
    header.addActionWidget(action);
    auto* first = new QPushButton(QStringLiteral("March"));
    auto* second = new QPushButton(QStringLiteral("Groceries"));
    header.addTitleWidget(first);
    header.addTitleWidget(second);
    EXPECT_EQ(first->parentWidget(), &header);
    // Geometry is only assigned once the widget is laid out and shown. A 600 px width gives the
    // row room, and processEvents lets the layout run before positions are read.
    header.resize(600, header.sizeHint().height());
    header.show();
    QCoreApplication::processEvents();
    // Left to right: title, the title widgets in order, then (after the gap) the actions.
    EXPECT_LT(test::child<QLabel>(header, "pageTitle")->geometry().right(), first->geometry().left());
    EXPECT_LT(first->geometry().right(), second->geometry().left());
    // geometry().right() is the last pixel column, so right + L < left means at least L pixels of
    // gap lie before the first action.
    EXPECT_LT(second->geometry().right() + Theme::spacing(Theme::Spacing::L), action->geometry().left());
}

// The indicator starts hidden, is exposed as a progress bar named "Busy", and with no delay
// appears as soon as start() is called.
TEST(BusyIndicator, ShowsOnlyOnceTheWorkHasLastedItsDelay)
{
    BusyIndicator immediate;
    EXPECT_TRUE(immediate.isHidden());
    EXPECT_EQ(accessibleText(&immediate), QStringLiteral("Busy"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&immediate)->role(), QAccessible::ProgressBar);
    immediate.start();
    EXPECT_FALSE(immediate.isHidden()) << "no delay: at once";
    immediate.stop();
    EXPECT_TRUE(immediate.isHidden());

    // An 80 ms delay is long enough to tell apart a show at once from a show after the delay.
    constexpr int kDelay = 80;
    BusyIndicator delayed;
    delayed.setShowDelay(kDelay);
    delayed.start();
    EXPECT_TRUE(delayed.isRunning());
    EXPECT_TRUE(delayed.isHidden());
    delayed.stop();
    // Stopping before the delay elapses and then running timers for 160 ms, twice the delay,
    // proves the pending show was cancelled and did not just run late.
    test::runTimersFor(kDelay * 2);
    EXPECT_TRUE(delayed.isHidden()) << "work that ended within the delay never flashes";

    // Starts the indicator again inside the helper. The failure message names a show that came
    // before the delay, up to kDelay - 1 ms after start.
    EXPECT_TRUE(test::seenBefore(
        kDelay - 1, [&] { delayed.start(); }, [&] { return delayed.isHidden(); }))
        << "shown before its delay";
    // An ASSERT: if the indicator never appears, the later stop and hidden checks would prove
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !delayed.isHidden(); }));
    delayed.stop();
    EXPECT_TRUE(delayed.isHidden());
    // stop() both hides the indicator and ends its running state, so a later start begins afresh.
    EXPECT_FALSE(delayed.isRunning());
}

TEST(BusyButton, KeepsItsNameAndWidthWhileItsLabelGivesWay)
{
    BusyButton button(QStringLiteral("Fetch"));
    // The width is taken before going busy. While busy the minimum width must not drop below it,
    // so the button does not shrink when its label is emptied.
    const int width = button.sizeHint().width();
    EXPECT_EQ(accessibleText(&button), QStringLiteral("Fetch"));
    button.setBusy(true);
    // While busy, the label text is emptied for the indicator, but the accessible name stays
    // "Fetch" and "Busy" moves into the description. Turning busy off restores the text and
    // empties the description.
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_FALSE(test::busyIndicator(button)->isHidden());
    EXPECT_EQ(accessibleText(&button), QStringLiteral("Fetch"));
    EXPECT_EQ(accessibleText(&button, QAccessible::Description), QStringLiteral("Busy"));
    EXPECT_GE(button.minimumWidth(), width);
    button.setBusy(false);
    EXPECT_EQ(button.text(), QStringLiteral("Fetch"));
    EXPECT_TRUE(test::busyIndicator(button)->isHidden());
    EXPECT_EQ(accessibleText(&button), QStringLiteral("Fetch"));
    EXPECT_TRUE(accessibleText(&button, QAccessible::Description).isEmpty());
}

TEST(Chip, AsksForRemovalFromItsNamedCloseButton)
{
    Chip chip(QStringLiteral("#work-trip"), Theme::brand());
    int removals = 0;
    QObject::connect(&chip, &Chip::removeRequested, [&] { ++removals; });
    EXPECT_EQ(accessibleText(&chip), QStringLiteral("#work-trip"));
    EXPECT_EQ(test::child<QLabel>(chip, "chipText")->textFormat(), Qt::PlainText);
    // The close button's accessible name joins "Remove" with the tag text, while its tooltip is
    // just "Remove".
    EXPECT_EQ(accessibleText(test::child<QToolButton>(chip, "chipRemove")), QStringLiteral("Remove #work-trip"));
    EXPECT_EQ(test::child<QToolButton>(chip, "chipRemove")->toolTip(), QStringLiteral("Remove"));

    // A release at (2, 2) lands on the chip body and not on the close button. The same event
    // object is sent again to the filter chip below.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&chip, &click);
    // A plain tag chip ignores clicks on its body. Only the close button's click emits
    // removeRequested, counted below.
    EXPECT_EQ(removals, 0) << "only the close button removes a tag";
    test::child<QToolButton>(chip, "chipRemove")->click();
    EXPECT_EQ(removals, 1);

    // A filter chip: the whole chip clears, under the name it is given.
    Chip period(QStringLiteral("March 2026"), Theme::indigo(), QStringLiteral("calendar"));
    // With setRemovesOnClick the same body release now emits removeRequested. setRemoveName sets
    // both the close button's accessible name and the whole chip's tooltip.
    period.setRemovesOnClick(true);
    period.setRemoveName(QStringLiteral("Clear the March 2026 period filter"));
    int cleared = 0;
    QObject::connect(&period, &Chip::removeRequested, [&] { ++cleared; });
    QApplication::sendEvent(&period, &click);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(accessibleText(test::child<QToolButton>(period, "chipRemove")),
              QStringLiteral("Clear the March 2026 period filter"));
    EXPECT_EQ(period.toolTip(), QStringLiteral("Clear the March 2026 period filter"));
}

TEST(OpenOnce, RaisesTheWindowThatIsUpAndBuildsAFreshOneOnceItIsClosed)
{
    QWidget owner;
    OpenOnce<QDialog> once;
    int built = 0;
    // Counts each build. Each dialog gets the owner widget as parent, so any dialog still alive is
    // deleted with it.
    const auto create = [&] {
        ++built;
        return new QDialog(&owner);
    };
    QPointer<QDialog> first = once.show(create);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Besides showing the dialog, show() leaves it window-modal.
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    // A second show() while the dialog is up returns that same dialog without calling create, so
    // built stays at 1.
    EXPECT_EQ(once.show(create), first.data());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(once.current(), first.data());

    // Closed: it deletes itself, and even before that the next show builds anew.
    first->reject();
    // current() turns null at once on reject, before deferred deletion runs, so the helper follows
    // the close and not the destruction.
    EXPECT_EQ(once.current(), nullptr);
    QDialog* second = once.show(create);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(built, 2);
    // Flushes the deferred deletion the closed dialog posted, so it is truly destroyed. The
    // QPointer then reads null, and the second dialog stays current without another build.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(once.show(create), second);
    EXPECT_EQ(built, 2);
}

TEST(ReturnRouter, RoutesReturnInAPlainFormToo)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* amount = new QLineEdit(&form);
    auto* tag = new QLineEdit(&form);
    auto* add = new QPushButton(QStringLiteral("Add"), &form);
    layout->addWidget(amount);
    layout->addWidget(tag);
    layout->addWidget(add);
    form.show();
    int adds = 0;
    int tags = 0;
    QObject::connect(add, &QPushButton::clicked, [&] { ++adds; });
    // Return in a field no one has claimed clicks the default button. A claimed field runs its own
    // action instead.
    ReturnRouter router(&form);
    router.setDefaultButton(add);
    router.claim(tag, [&] { ++tags; });

    pressReturn(amount);
    EXPECT_EQ(adds, 1);
    pressReturn(tag);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(tags, 1);
    // Return in an unclaimed field while the default button is disabled must run nothing.
    add->setEnabled(false);
    pressReturn(amount);
    EXPECT_EQ(adds, 1) << "a disabled default is not run";

    // A released field routes like any other; a deleted one is forgotten.
    router.release(tag);
    add->setEnabled(true);
    pressReturn(tag);
    // After release, Return in the tag field reaches the default button: adds rises to 2 while
    // tags stays at 1.
    EXPECT_EQ(adds, 2);
    EXPECT_EQ(tags, 1);
    auto* gone = new QLineEdit(&form);
    // A claim with no action still takes the field away from the default button, so Return there
    // runs nothing.
    router.claim(gone);
    pressReturn(gone);
    EXPECT_EQ(adds, 2) << "claimed without an action, Return does nothing there";
    // The address is kept only to compare with new widgets and is never dereferenced.
    const void* where = gone;
    delete gone;
    // A field made where the deleted one was is not taken for it: its own claim takes Return. The
    // allocator hands the freed place out again soon, unless a sanitizer holds it back.
    std::vector<std::unique_ptr<QLineEdit>> made;
    // Makes up to 16 line edits and stops as soon as one lands at the freed address. If none does,
    // the last one is used, and the check covers only a plain fresh field.
    while (made.size() < 16 && (made.empty() || made.back().get() != where))
        made.push_back(std::make_unique<QLineEdit>(&form));
    QLineEdit* fresh = made.back().get();
    // Had the router kept an entry for the deleted field's address, this field could be taken for
    // it and run no action. tags reaching 2 and adds staying at 2 rule that out.
    router.claim(fresh, [&] { ++tags; });
    pressReturn(fresh);
    EXPECT_EQ(tags, 2);
    EXPECT_EQ(adds, 2);
}

// A horizontal divider by default: 1 px tall, fixed in height and expanding in width. A vertical
// one is 1 px wide and fixed in width. Focus policy is checked only on the vertical one.
TEST(Divider, IsAOnePixelHairlineAcrossItsDirection)
{
    Divider across;
    EXPECT_EQ(across.sizeHint().height(), 1);
    EXPECT_EQ(across.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(across.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    Divider down(Qt::Vertical);
    EXPECT_EQ(down.sizeHint().width(), 1);
    EXPECT_EQ(down.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(down.focusPolicy(), Qt::NoFocus);
}

// Tab follows the layout, not the order the widgets were made in: a page header's button added
// after the page was built comes before the page's content, and a control rebuilt in the middle of
// a list keeps its place among its neighbours.
TEST(LayoutTabOrder, TabFollowsTheLayoutAlsoAfterARebuild)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* header = new PageHeader(QStringLiteral("Page"));
    column->addWidget(header);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    auto* first = new QLineEdit;
    auto* last = new QLineEdit;
    rows->addWidget(first);
    rows->addWidget(last);
    scroll->setWidget(content);
    column->addWidget(scroll);
    auto* add = new QPushButton(QStringLiteral("Add"));
    header->addActionWidget(add); // made last, placed first
    window.show();
    // Waits until the window is really exposed, so setFocus and Tab key navigation act on a live
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Rebuilt between the two rows: Qt would put it at the end of the window's order.
    auto* middle = new QLineEdit;
    rows->insertWidget(1, middle);
    // Shown at once, so it is already a visible, focusable stop before the Tab presses begin.
    middle->show();

    add->setFocus();
    // Starting from the header's button, Tab must go to the scroll area, then the rows top to
    // bottom, then wrap back to the button: five presses in all.
    const QList<QWidget*> expected = {scroll, first, middle, last, add};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // On a mismatch the class name of the widget that did take focus is streamed.
        EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->metaObject()->className();
    }
}

TEST(IconLabel, DrawsItsSymbolAndChangesItInPlace)
{
    QWidget parent;
    // A 16 px icon parented to a local widget, so it is deleted with it.
    auto* icon = new IconLabel(QStringLiteral("checkmark.circle.fill"), 16, Theme::green(), &parent);
    const QPixmap green = icon->pixmap();
    ASSERT_FALSE(green.isNull());
    // deviceIndependentSize divides out the device pixel ratio, so the check holds at 16 by 16 on
    // high-density screens too.
    EXPECT_EQ(green.deviceIndependentSize().toSize(), QSize(16, 16));
    EXPECT_EQ(icon->symbol(), QStringLiteral("checkmark.circle.fill"));

    // The sign of a figure flips: the same label, another colour and symbol.
    icon->setColor(Theme::negative());
    EXPECT_EQ(icon->color(), Theme::negative());
    // The images are compared pixel by pixel, proving the colour change redrew the pixmap and did
    // not just store the new colour.
    EXPECT_NE(icon->pixmap().toImage(), green.toImage());
    // setIcon changes symbol, size and colour in one call. The pixmap must follow the new 10 px
    // size.
    icon->setIcon(QStringLiteral("arrow.down.right"), 10, Theme::negative());
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(10, 10));
    EXPECT_EQ(icon->iconSize(), 10);

    icon->setSymbol(QString());
    // An empty symbol leaves a null pixmap and not a stale drawing of the old symbol.
    EXPECT_TRUE(icon->pixmap().isNull());
}

/*
 * Checks that every press or toggle action a screen reader can invoke on the kit's controls ends
 * in the same observable state as a left mouse click on that control. Each Case builds a fresh
 * window holding a target widget, plus an outcome closure that renders its owner's state as text,
 * and shown() displays that window and waits until it is exposed. The test clicks one build to
 * learn the expected text. It then reads the action names from a second build and performs each
 * offered action on a further fresh build. Fresh builds are needed because each action changes
 * state.
 */
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeSpeech.h"

#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/MicButton.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace kv;
using namespace kv::test;

namespace {

// One of the kit's controls on a window of its own: the widget a user acts on, and what its owner
// sees afterwards, as text so two runs compare at a glance.
struct Built
{
    // Owns every widget; target and the closures in outcome point into it, so they are valid only
    // while window lives.
    std::unique_ptr<QWidget> window;
    QWidget* target = nullptr;
    std::function<QString()> outcome;
};

struct Case
{
    const char* name;
    std::function<Built()> build;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// A control that owns its observer's state lives on the window, so one build is one fresh start.
template <typename T>
T* own(QWidget* window, std::unique_ptr<T> object)
{
    // Parenting hands ownership to the window, and release() keeps the unique_ptr from deleting
    // the object a second time.
    object->setParent(window);
    return object.release();
}

// current is the starting index, with -1 meaning none chosen, and acted is the segment the user
// acts on. Outcome has one 'x' or '-' per segment, in order, plus the activated indices joined by
// commas.
Built segments(int current, int acted)
{
    Built b;
    b.window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(b.window.get());
    auto* control = new SegmentedControl(QStringLiteral("Range"),
                                         {QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")});
    column->addWidget(control);
    control->setCurrentIndex(current);
    // Held by a shared_ptr so the slot and outcome share one list after this function returns; the
    // control as context drops the connection when the control is destroyed.
    auto activations = std::make_shared<QStringList>();
    QObject::connect(control, &SegmentedControl::activated, control,
                     [activations](int i) { activations->append(QString::number(i)); });
    b.target = control->segment(acted);
    b.outcome = [control, activations] {
        QString checked;
        for (int i = 0; i < control->count(); ++i)
            checked += control->segment(i)->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return QStringLiteral("current %1, checked %2, activated [%3]")
            .arg(control->currentIndex())
            .arg(checked, activations->join(u','));
    };
    return b;
}

Built chip(bool removesOnClick, bool onRemoveButton)
{
    Built b;
    b.window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(b.window.get());
    auto* chip = new Chip(QStringLiteral("March"), Theme::indigo(), QStringLiteral("calendar"));
    chip->setRemovesOnClick(removesOnClick);
    column->addWidget(chip);
    auto removals = std::make_shared<int>(0);
    QObject::connect(chip, &Chip::removeRequested, chip, [removals] { ++*removals; });
    // The cast gives both branches of the conditional one type; "chipRemove" names the chip's own
    // remove button.
    b.target = onRemoveButton ? static_cast<QWidget*>(test::child<QToolButton>(chip, "chipRemove")) : chip;
    b.outcome = [removals] { return QStringLiteral("removals %1").arg(*removals); };
    return b;
}

Built mic()
{
    Built b;
    b.window = std::make_unique<QWidget>();
    // The fake speech lives on the window, so it dies with it, and outcome counts its starts and
    // stops along with the name the button offers.
    auto* speech = own(b.window.get(), std::make_unique<FakeSpeech>());
    auto* column = new QVBoxLayout(b.window.get());
    auto* button = new MicButton(speech);
    column->addWidget(button);
    b.target = button;
    b.outcome = [speech, button] {
        return QStringLiteral("starts %1, stops %2, offers \"%3\"")
            .arg(speech->starts)
            .arg(speech->stops)
            .arg(button->accessibleName());
    };
    return b;
}

Built busyButton()
{
    Built b;
    b.window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(b.window.get());
    auto* button = new BusyButton(QStringLiteral("Fetch"));
    column->addWidget(button);
    auto clicks = std::make_shared<int>(0);
    QObject::connect(button, &QPushButton::clicked, button, [clicks] { ++*clicks; });
    b.target = button;
    b.outcome = [clicks] { return QStringLiteral("clicks %1").arg(*clicks); };
    return b;
}

// Each name becomes the test's name through the generator below, so names must be unique
// identifiers.
const Case kCases[] = {
    {"SegmentOtherThanTheChosenOne", [] { return segments(0, 2); }},
    {"SegmentAlreadyChosen", [] { return segments(1, 1); }},
    {"SegmentWhenNoneIsChosen", [] { return segments(-1, 0); }},
    {"FilterChipItself", [] { return chip(true, false); }},
    {"ChipRemoveButton", [] { return chip(false, true); }},
    {"MicButton", [] { return mic(); }},
    {"BusyButton", [] { return busyButton(); }},
};

Built shown(const Case& c)
{
    Built b = c.build();
    b.window->resize(320, 80);
    b.window->show();
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(b.window.get()));
    return b;
}

class AccessibleAction : public ::testing::TestWithParam<Case>
{
};

} // namespace

// A screen reader's every action on a control ends where a left click on it ends, and a control
// that answers a click offers at least the press action.
TEST_P(AccessibleAction, EndsWhereAClickEnds)
{
    const Case& c = GetParam();
    Built clicked = shown(c);
    const QString before = clicked.outcome();
    QTest::mouseClick(clicked.target, Qt::LeftButton);
    const QString expected = clicked.outcome();
    // Without a change, the comparisons below would pass even if the action did nothing.
    ASSERT_NE(expected, before) << "a click changes nothing, so the case proves nothing";

    Built probe = shown(c);
    // A separate build, so that reading action names happens on an untouched control.
    QAccessibleInterface* probeIface = QAccessible::queryAccessibleInterface(probe.target);
    ASSERT_TRUE(probeIface);
    ASSERT_TRUE(probeIface->actionInterface());
    const QStringList actions = probeIface->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction())) << actions.join(u',').toStdString();

    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        // Only offered actions are tried; a control may offer press, toggle, or both.
        if (!actions.contains(action))
            continue;
        SCOPED_TRACE(action.toStdString());
        Built acted = shown(c);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(acted.target);
        ASSERT_TRUE(iface && iface->actionInterface());
        iface->actionInterface()->doAction(action);
        // Qt's own buttons press with a short animation: wait for it, then make sure nothing follows
        // (anything more would come from a timer as short as the animation's).
        EXPECT_TRUE(waitUntil([&] { return acted.outcome() == expected; }, 10000))
            << acted.outcome().toStdString() << " instead of " << expected.toStdString();
        runTimersFor(300);
        // The outcome is compared again after timers run, so a late second effect still fails.
        EXPECT_EQ(acted.outcome().toStdString(), expected.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(KitControls, AccessibleAction, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

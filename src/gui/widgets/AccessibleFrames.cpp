#include "gui/widgets/AccessibleFrames.h"

#include "gui/widgets/AccessibleProperties.h"
#include "gui/widgets/AccessibleReaders.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QDialogButtonBox>
#include <QScrollArea>
#include <QStackedWidget>

namespace kv::a11y {
namespace {

// A scroll area is a Tab stop of its own (the arrow and page keys scroll it) that Qt presents with
// no role and, unless its owner named it, no name. It is read as a group named by its owner, else
// after the window it is in (the sheet's heading).
class ScrollPane : public QAccessibleWidget
{
public:
    explicit ScrollPane(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Grouping)
    {
    }

    // One read stop by stop (readByNameAlone) is a layered pane, which Orca reads by its name
    // alone as the keyboard comes to it; a panel it reads with every loose label inside.
    QAccessible::Role role() const override
    {
        return widget()->property(marks::kByName).toBool() ? QAccessible::LayeredPane : QAccessible::Grouping;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = widget()->window()->windowTitle();
        return text;
    }
};

// A stack of panes that shows one at a time (a page's list or its empty state), unnamed: only
// arranges what it shows. Qt reads it as a layered pane, which Orca says, with no name, each time
// the keyboard comes into it. Read as the filler it is, the reader passes over it.
class PaneStack : public QAccessibleWidget
{
public:
    explicit PaneStack(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }
};

// A widget whose focus proxy holds the keyboard for it: the viewport of a scroll area, such as a
// text field's, or a part that lends its focus to a field (lendFocus). Qt reports it focused
// whenever its proxy is, and a screen reader looking for the focus found an unnamed filler beside
// the named field and announced both. The proxy holds the focus; this never does.
class ProxiedFocus : public QAccessibleWidget
{
public:
    explicit ProxiedFocus(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

// A symbol that decorates: read as a hidden widget is until it has a name of its own.
class Decoration : public QAccessibleWidget
{
public:
    explicit Decoration(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty())
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface* answerViewport(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // A list's viewport is Qt's to answer for (its rows); a text field's or a scroll area's is ours.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        area && area->viewport() == widget && !qobject_cast<QAbstractItemView*>(area))
        return new ProxiedFocus(widget);
    // A dialog's row of buttons, an alert's too, lends the focus to its default button: Qt read the
    // row focused beside the button, an unnamed panel claiming the keyboard.
    if (qobject_cast<QDialogButtonBox*>(widget))
        return new ProxiedFocus(widget, QAccessible::Grouping);
    if (const QVariant lent = widget->property(marks::kLentFocus); lent.isValid())
        return new ProxiedFocus(widget, static_cast<QAccessible::Role>(lent.toInt()));
    return nullptr;
}

QAccessibleInterface* answerDecoration(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->property(marks::kDecorative).toBool() ? new Decoration(widget) : nullptr;
}

QAccessibleInterface* answerFrame(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (qobject_cast<QScrollArea*>(widget))
        return new ScrollPane(widget);
    if (qobject_cast<QStackedWidget*>(widget) && widget->accessibleName().isEmpty())
        return new PaneStack(widget);
    return nullptr;
}

} // namespace

void registerFrameReaders()
{
    registerReader(ReaderRank::Viewport, &answerViewport);
    registerReader(ReaderRank::Decoration, &answerDecoration);
    registerReader(ReaderRank::Frame, &answerFrame);
}

} // namespace kv::a11y

#include "gui/widgets/Accessibility.h"

#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/AccessibleDays.h"
#include "gui/widgets/AccessibleEventSieve.h"
#include "gui/widgets/AccessibleFieldParts.h"
#include "gui/widgets/AccessibleLeaf.h"
#include "gui/widgets/AccessibleMenuItem.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/KeptReadings.h"
#include "gui/widgets/KeyboardReading.h"
#include "gui/widgets/MenuButton.h"
#include "gui/widgets/PaintedPartsReader.h"
#include "gui/widgets/ToolTips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWidget>
#include <QWindow>

namespace kv::a11y {
namespace {

constexpr char kRowsProperty[] = "kvAccessibleRows";
constexpr char kRoleProperty[] = "kvAccessibleRole";
constexpr char kValueProperty[] = "kvAccessibleValue";
constexpr char kClickProperty[] = "kvAccessibleClick";
constexpr char kDecorativeProperty[] = "kvAccessibleDecorative";
constexpr char kPaintedProperty[] = "kvAccessiblePainted";
constexpr char kLentFocusProperty[] = "kvAccessibleLentFocus";
constexpr char kWholeProperty[] = "kvAccessibleWhole";
constexpr char kByNameProperty[] = "kvAccessibleByName";

// A painted widget: the role its caller gave it, its accessible name and description, for a
// progress bar the value in percent, and for a card with an editor its Edit and ShowMenu actions.
class PaintedWidget : public AccessibleCard, public QAccessibleValueInterface
{
public:
    PaintedWidget(QWidget* widget, QAccessible::Role role)
        : AccessibleCard(widget, role)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface*>(this);
        return AccessibleCard::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value && role() == QAccessible::ProgressBar)
            return QString::number(qRound(currentValue().toDouble())) + QLatin1Char('%');
        return AccessibleCard::text(type);
    }

    QVariant currentValue() const override { return widget()->property(kValueProperty).toDouble(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }
};

// A widget read as one label (readAsOne): the parts it shows are not its children to a reader.
class WholeText : public PaintedWidget
{
public:
    explicit WholeText(QWidget* widget)
        : PaintedWidget(widget, QAccessible::StaticText)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// A control whose press (and toggle) action is a click. The role is read on every call, so a
// control that stops acting on clicks loses its actions at once.
class ClickedControl : public QAccessibleWidget
{
public:
    explicit ClickedControl(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kClickProperty);
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Client;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty()) {
            if (const QAbstractButton* button = asButton())
                text = QString(button->text()).remove(QLatin1Char('&'));
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QAbstractButton* button = asButton()) {
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
            state.pressed = button->isDown();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (clicks()) {
            names.append(pressAction());
            if (const QAbstractButton* button = asButton(); button && button->isCheckable())
                names.append(toggleAction());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!clicks())
            return;
        if (QAbstractButton* button = asButton()) {
            button->click();
            return;
        }
        // The press may already close what the widget belongs to; the release then goes nowhere.
        const QPointer<QWidget> target = widget();
        const QPoint local = target->rect().center();
        const QPoint global = target->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        if (!target)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

private:
    QAbstractButton* asButton() const { return qobject_cast<QAbstractButton*>(widget()); }
    bool clicks() const { return widget()->property(kClickProperty).isValid() && widget()->isEnabled(); }
};

// One row of an exposed list. Rows have no QObject of their own; the list keeps them registered
// and replaces a row's interface once the model moved another row into its place.
class RowItem : public AccessibleLeaf, public QAccessibleActionInterface
{
public:
    RowItem(QAbstractItemView* view, const QModelIndex& index)
        : AccessibleLeaf(view)
        , m_index(index)
    {
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(host()); }
    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override { return host() && m_index.isValid(); }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString text = m_index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        case QAccessible::Help:
            return tooltips::shownText(m_index.data(Qt::ToolTipRole).toString());
        default:
            return {};
        }
    }

    QAccessible::Role role() const override
    {
        const QVariant role = isValid() ? m_index.data(RowRole) : QVariant();
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::ListItem;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = view()->visualRect(m_index);
        return QRect(view()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (!view()->isVisible() || !view()->visualRect(m_index).intersects(view()->viewport()->rect()))
            state.invisible = true;
        const Qt::ItemFlags flags = m_index.flags();
        if (!(flags & Qt::ItemIsEnabled))
            state.disabled = true;
        const bool selectable =
            (flags & Qt::ItemIsSelectable) && view()->selectionMode() != QAbstractItemView::NoSelection;
        if (selectable) {
            state.selectable = true;
            state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        if (isActionable()) {
            state.focusable = true;
            state.focused = view()->hasFocus() && view()->currentIndex() == m_index;
        }
        if (view()->selectionModel() && view()->selectionModel()->isSelected(m_index))
            state.selected = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isActionable())
            return {};
        QStringList names{pressAction()};
        if (offersEdit(view()))
            names.append(editAction());
        if (view()->contextMenuPolicy() == Qt::CustomContextMenu)
            names.append(showMenuAction());
        return names;
    }

    QString localizedActionName(const QString& name) const override
    {
        const QString edit = localizedEditAction(name, false);
        return edit.isEmpty() ? QAccessibleActionInterface::localizedActionName(name) : edit;
    }

    QString localizedActionDescription(const QString& name) const override
    {
        const QString edit = localizedEditAction(name, true);
        return edit.isEmpty() ? QAccessibleActionInterface::localizedActionDescription(name) : edit;
    }

    void doAction(const QString& name) override
    {
        if (!isActionable())
            return;
        if (name == editAction()) {
            runEdit(view(), m_index);
            return;
        }
        view()->scrollTo(m_index);
        const QPoint local = view()->visualRect(m_index).center();
        const QPoint global = view()->viewport()->mapToGlobal(local);
        QWidget* target = view()->viewport();
        if (name == pressAction()) {
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
        } else if (name == showMenuAction()) {
            ContextMenuKeys::openAt(target, local);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Headings and spacers only structure the list; items act when pressed.
    bool isActionable() const
    {
        return isValid() && role() == QAccessible::ListItem && (m_index.flags() & Qt::ItemIsEnabled);
    }

    QPersistentModelIndex m_index;
};

class RowList : public QAccessibleWidget
{
public:
    explicit RowList(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = model->index(row, 0, view()->rootIndex());
        // A row's reading follows its row: once the model moved another row into its place, the
        // place is read anew.
        if (auto* known = static_cast<RowItem*>(m_rows.find(row)); known && known->index() == index)
            return known;
        return m_rows.keep(row, new RowItem(view(), index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowItem*>(child);
        return row && row->view() == view() && row->isValid() ? row->index().row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        return state;
    }

private:
    mutable KeptReadings m_rows;
};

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
        return widget()->property(kByNameProperty).toBool() ? QAccessible::LayeredPane : QAccessible::Grouping;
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

// The application as a screen reader sees it. Qt leaves popup windows out of the application's
// children, so an open menu (a row's context menu, a button's menu) was reached only through the
// focus of one item at a time and could not be read whole. Open menus follow the application's
// other windows here, each a popup menu of named items whose parent is the application, as Qt
// already answers from the menu's side.
class ApplicationWithMenus : public QAccessibleApplication
{
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = openMenus();
        return index - windows < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                                              : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }

private:
    static QList<QMenu*> openMenus()
    {
        QList<QMenu*> menus;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                menus.append(menu);
        }
        return menus;
    }
};

QAccessible::Role checkableRole(const QAbstractButton* button)
{
    if (qobject_cast<const QCheckBox*>(button))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(button))
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (object && object == qApp)
        return new ApplicationWithMenus;
    // Qt asks for a menu's items by their actions before it makes its own reading of them.
    if (auto* action = qobject_cast<QAction*>(object))
        return menuItemInterface(action);
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (QAccessibleInterface* notification = notificationInterface(widget))
        return notification;
    if (QAccessibleInterface* menuButton = menuButtonInterface(widget))
        return menuButton;
    if (widget->property(kClickProperty).isValid())
        return new ClickedControl(widget);
    // Qt's toggle action on a check box, radio or toggle button flips its state without a click,
    // so an owner that acts on clicked() never hears of it and the data stays as it was.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
        widget->setProperty(kClickProperty, static_cast<int>(checkableRole(button)));
        return new ClickedControl(widget);
    }
    if (QAccessibleInterface* days = daysInterface(widget))
        return days;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget);
        view && (widget->property(kRowsProperty).toBool() || isComboList(view)))
        return new RowList(view);
    if (QAccessibleInterface* clear = clearButtonInterface(widget))
        return clear;
    // A list's viewport is Qt's to answer for (its rows); a text field's or a scroll area's is ours.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        area && area->viewport() == widget && !qobject_cast<QAbstractItemView*>(area))
        return new ProxiedFocus(widget);
    // A dialog's row of buttons, an alert's too, lends the focus to its default button: Qt read the
    // row focused beside the button, an unnamed panel claiming the keyboard.
    if (qobject_cast<QDialogButtonBox*>(widget))
        return new ProxiedFocus(widget, QAccessible::Grouping);
    if (const QVariant lent = widget->property(kLentFocusProperty); lent.isValid())
        return new ProxiedFocus(widget, static_cast<QAccessible::Role>(lent.toInt()));
    if (widget->property(kDecorativeProperty).toBool())
        return new Decoration(widget);
    if (widget->property(kWholeProperty).toBool())
        return new WholeText(widget);
    const QVariant role = widget->property(kRoleProperty);
    if (widget->property(kPaintedProperty).toBool())
        return new PaintedPartsReader(widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt())
                                                             : QAccessible::Grouping);
    if (role.isValid())
        return new PaintedWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (qobject_cast<QScrollArea*>(widget))
        return new ScrollPane(widget);
    if (qobject_cast<QStackedWidget*>(widget) && widget->accessibleName().isEmpty())
        return new PaneStack(widget);
    return nullptr;
}

// Qt may already have answered for the widget: every announcement (a name or a model set while it
// was being built) makes Qt's own reading of the widget class, listener or not. That answer gives
// way to the one the widget now asks for.
template <typename Ours>
void replaceEarlierAnswer(QWidget* widget)
{
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    if (known && !dynamic_cast<Ours*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        // The bridge may have asked for the application before the first widget was built; that
        // answer would leave the open menus out, so it gives way to the one that lists them.
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        if (application && !dynamic_cast<ApplicationWithMenus*>(application))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
        watchKeyboard();
        sieveEvents();
        return true;
    }();
    Q_UNUSED(installed);
}

void exposeRows(QAbstractItemView* view, const QString& name)
{
    install();
    view->setProperty(kRowsProperty, true);
    view->setAccessibleName(name);
    tellCurrentRowOnArrival(view);
    replaceEarlierAnswer<RowList>(view);
}

void offerRowEdit(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit)
{
    editOnReturn(view, edit);
    setEdit(view, std::move(edit));
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    replaceEarlierAnswer<PaintedWidget>(widget);
}

void offerEditAndMenu(QWidget* card, std::function<void()> edit)
{
    setEdit(card, [edit = std::move(edit)](const QModelIndex&) { edit(); });
}

QString editAction()
{
    return QStringLiteral("Edit");
}

void readPaintedParts(QWidget* card)
{
    install();
    card->setProperty(kPaintedProperty, true);
    replaceEarlierAnswer<PaintedPartsReader>(card);
}

void readAsOne(QWidget* widget)
{
    install();
    widget->setProperty(kWholeProperty, true);
    replaceEarlierAnswer<WholeText>(widget);
}

void readByNameAlone(QAbstractScrollArea* area)
{
    install();
    area->setProperty(kByNameProperty, true);
}

void readWithCaption(QLabel* figure, const QString& caption)
{
    const QString reading = caption.isEmpty() ? QString() : caption + QStringLiteral(", ") + figure->text();
    if (figure->accessibleName() != reading)
        figure->setAccessibleName(reading);
}

void setDecorative(QWidget* widget)
{
    install();
    widget->setProperty(kDecorativeProperty, true);
    replaceEarlierAnswer<Decoration>(widget);
}

void lendFocus(QWidget* widget, QWidget* holder, QAccessible::Role role)
{
    install();
    widget->setFocusProxy(holder);
    widget->setProperty(kLentFocusProperty, static_cast<int>(role));
    replaceEarlierAnswer<ProxiedFocus>(widget);
}

void setValue(QWidget* widget, double percent)
{
    const QVariant before = widget->property(kValueProperty);
    widget->setProperty(kValueProperty, percent);
    if (before.toDouble() != percent && QAccessible::isActive())
        tellValue(QAccessible::queryAccessibleInterface(widget),
                  widget->parentWidget() ? widget->parentWidget() : widget, percent);
}

void tellValue(QAccessibleInterface* part, QWidget* holder, double percent)
{
    if (!part || !QAccessible::isActive())
        return;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !holder || !(focus == holder || holder->isAncestorOf(focus)) || !holder->isActiveWindow())
        return;
    QAccessibleValueChangeEvent event(part, percent);
    QAccessible::updateAccessibility(&event);
}

void presentChart(QAbstractScrollArea* view)
{
    setRole(view, QAccessible::Chart);
    view->viewport()->setFocusPolicy(Qt::NoFocus);
}

void actAsClick(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(kClickProperty, static_cast<int>(role));
    // Qt may already have answered for the widget (a name change announced while it was being
    // built); that answer would keep Qt's own actions, so it gives way to the one that clicks.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    if (known && !dynamic_cast<ClickedControl*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void stopActingAsClick(QWidget* widget)
{
    widget->setProperty(kClickProperty, QVariant());
}

} // namespace kv::a11y

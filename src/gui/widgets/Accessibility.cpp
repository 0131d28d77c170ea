#include "gui/widgets/Accessibility.h"

#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/AccessibleEventSieve.h"
#include "gui/widgets/AccessibleProperties.h"
#include "gui/widgets/AccessibleReaders.h"
#include "gui/widgets/KeyboardReading.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace kv::a11y {
namespace {

// The kit's one interface factory: the first reading registered for the object (AccessibleReaders),
// else Qt's own.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    return readerAnswer(object);
}

// Qt may already have answered for the widget: every announcement (a name or a model set while it
// was being built) makes Qt's own reading of the widget class, listener or not. That answer gives
// way to the one the widget now asks for. A reading from the reader `wanted` or one ranked before
// it is what the factory would answer again (a mark only adds a reader), so it stays, with its id
// and the readings it keeps, which a screen reader may hold.
void replaceEarlierAnswer(QWidget* widget, ReaderRank wanted)
{
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    if (!known)
        return;
    const std::optional<ReaderRank> made = answeringRank(known);
    if (!made || *made > wanted)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

void install()
{
    static const bool installed = [] {
        registerKitReaders();
        QAccessible::installFactory(factory);
        // The bridge may have asked for the application before the first widget was built; that
        // answer would leave the open menus out, so it gives way to the one that lists them.
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        if (application && answeringRank(application) != ReaderRank::Application)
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
    view->setProperty(marks::kRows, true);
    view->setAccessibleName(name);
    tellCurrentRowOnArrival(view);
    replaceEarlierAnswer(view, ReaderRank::Rows);
}

void offerRowEdit(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit)
{
    editOnReturn(view, edit);
    setEdit(view, std::move(edit));
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(marks::kRole, static_cast<int>(role));
    replaceEarlierAnswer(widget, ReaderRank::Role);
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
    card->setProperty(marks::kPainted, true);
    replaceEarlierAnswer(card, ReaderRank::PaintedParts);
}

void readAsOne(QWidget* widget)
{
    install();
    widget->setProperty(marks::kWhole, true);
    replaceEarlierAnswer(widget, ReaderRank::Whole);
}

void readByNameAlone(QAbstractScrollArea* area)
{
    install();
    area->setProperty(marks::kByName, true);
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
    widget->setProperty(marks::kDecorative, true);
    replaceEarlierAnswer(widget, ReaderRank::Decoration);
}

void lendFocus(QWidget* widget, QWidget* holder, QAccessible::Role role)
{
    install();
    widget->setFocusProxy(holder);
    widget->setProperty(marks::kLentFocus, static_cast<int>(role));
    replaceEarlierAnswer(widget, ReaderRank::Viewport);
}

void setValue(QWidget* widget, double percent)
{
    const QVariant before = widget->property(marks::kValue);
    widget->setProperty(marks::kValue, percent);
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
    widget->setProperty(marks::kClick, static_cast<int>(role));
    // Qt may already have answered for the widget (a name change announced while it was being
    // built); that answer would keep Qt's own actions, so it gives way to the one that clicks.
    replaceEarlierAnswer(widget, ReaderRank::Click);
}

void stopActingAsClick(QWidget* widget)
{
    widget->setProperty(marks::kClick, QVariant());
}

} // namespace kv::a11y

/*
 * The kit's marks on a widget choose among three readings of painted widgets. kWhole gives a
 * childless StaticText label. kPainted gives a PaintedPartsReader with the given role, else
 * Grouping. kRole alone gives a PaintedWidget. Each reader is registered at its own rank, and the
 * first that answers wins when a widget carries more than one mark.
 */
#include "gui/widgets/AccessiblePainted.h"

#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/AccessibleProperties.h"
#include "gui/widgets/AccessibleReaders.h"
#include "gui/widgets/PaintedPartsReader.h"

#include <QAccessibleValueInterface>
#include <QWidget>

namespace kv::a11y {
namespace {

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
        // Only a progress bar exposes the value interface; every other type goes to
        // AccessibleCard.
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface*>(this);
        return AccessibleCard::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // The value is rounded to a whole percent: a kValue of 42.6 reads "43%". A widget without
        // the mark reads "0%".
        if (type == QAccessible::Value && role() == QAccessible::ProgressBar)
            return QString::number(qRound(currentValue().toDouble())) + QLatin1Char('%');
        return AccessibleCard::text(type);
    }

    // Read from the mark on each call. Writes are ignored, so a reader cannot move the bar, and
    // its range is fixed at 0 to 100.
    QVariant currentValue() const override { return widget()->property(marks::kValue).toDouble(); }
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

    // Whatever the widget lays out inside it, a reader sees no children, only the label's name.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* answerWhole(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->property(marks::kWhole).toBool() ? new WholeText(widget) : nullptr;
}

QAccessible::Role givenRole(const QWidget* widget, QAccessible::Role otherwise)
{
    const QVariant role = widget->property(marks::kRole);
    // The mark holds the role as an int, cast back to the enum; without the mark the caller's
    // fallback is used.
    return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : otherwise;
}

QAccessibleInterface* answerPaintedParts(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(marks::kPainted).toBool())
        return nullptr;
    return new PaintedPartsReader(widget, givenRole(widget, QAccessible::Grouping));
}

QAccessibleInterface* answerRole(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(marks::kRole).isValid())
        return nullptr;
    return new PaintedWidget(widget, givenRole(widget, QAccessible::Client));
}

} // namespace

void registerPaintedReaders()
{
    registerReader(ReaderRank::Whole, &answerWhole);
    registerReader(ReaderRank::PaintedParts, &answerPaintedParts);
    registerReader(ReaderRank::Role, &answerRole);
}

} // namespace kv::a11y

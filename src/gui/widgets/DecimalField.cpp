#include "gui/widgets/DecimalField.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

namespace kv {

DecimalField::DecimalField(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(kDecimals);
    setRange(-kMaximum, kMaximum);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setGroupSeparatorShown(true);
    setLocale(QLocale());
}

QString DecimalField::textFromValue(double value) const
{
    // The shortest form of the value as stored (already rounded to kDecimals by the spin box).
    return locale().toString(value, 'f', QLocale::FloatingPointShortest);
}

QValidator::State DecimalField::validate(QString& text, int& pos) const
{
    // "inf", "nan" and exponents read as numbers; a quantity is digits and separators only.
    for (const QChar c : std::as_const(text)) {
        if (c.isLetter())
            return QValidator::Invalid;
    }
    return QDoubleSpinBox::validate(text, pos);
}

void DecimalField::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    selectAll();
    if (event->reason() == Qt::MouseFocusReason) {
        QPointer<DecimalField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->hasFocus())
                self->selectAll();
        });
    }
}

} // namespace kv

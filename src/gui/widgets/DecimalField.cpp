#include "gui/widgets/DecimalField.h"

#include <QFocusEvent>
#include <QLineEdit>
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
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void DecimalField::setShownDecimals(int digits)
{
    m_shownDecimals = digits;
    // Setting the value makes its text again.
    setValue(value());
}

void DecimalField::setStepping(bool stepping)
{
    m_stepping = stepping;
}

QString DecimalField::textFromValue(double value) const
{
    // The shortest form of the value as stored (already rounded to decimals() by the spin box),
    // or the digits the owner shows.
    return locale().toString(value, 'f', m_shownDecimals >= 0 ? m_shownDecimals : QLocale::FloatingPointShortest);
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

QAbstractSpinBox::StepEnabled DecimalField::stepEnabled() const
{
    return m_stepping ? QDoubleSpinBox::stepEnabled() : StepNone;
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

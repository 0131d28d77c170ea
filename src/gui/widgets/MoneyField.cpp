#include "gui/widgets/MoneyField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace kv {

MoneyField::MoneyField(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0, kMaximum);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setGroupSeparatorShown(true);
    setLocale(QLocale());
}

void MoneyField::setSigned(bool allowNegative)
{
    setMinimum(allowNegative ? -kMaximum : 0);
}

QValidator::State MoneyField::validate(QString& text, int& pos) const
{
    // "inf" and "nan" read as numbers; an amount is digits and separators only.
    for (const QChar c : std::as_const(text)) {
        if (c.isLetter())
            return QValidator::Invalid;
    }
    return QDoubleSpinBox::validate(text, pos);
}

void MoneyField::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    selectAll();
    if (event->reason() == Qt::MouseFocusReason) {
        // The click that gave the focus places the cursor after this; select once it has.
        QPointer<MoneyField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->hasFocus())
                self->selectAll();
        });
    }
}

} // namespace kv

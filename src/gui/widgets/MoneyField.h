#pragma once

#include <QDoubleSpinBox>

namespace kv {

// The one field for an amount of money: two fraction digits in the user's locale, grouped, no step
// buttons, never beyond a trillion either way, and nothing that is not a finite number ("inf",
// "nan" and "1e400" are refused; text that does not read as a number leaves the value as it was).
// Never negative unless the form asks for signed amounts (a balance owed, a loss).
// The amount it shows is selected whenever it gains the focus, however it gains it, so typing
// replaces the shown "0.00" instead of being inserted in front of it.
class MoneyField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double kMaximum = 1e12;

    explicit MoneyField(QWidget* parent = nullptr);

    // Off by default.
    void setSigned(bool allowNegative);

    QValidator::State validate(QString& text, int& pos) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace kv

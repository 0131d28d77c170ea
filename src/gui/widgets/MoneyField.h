#pragma once

#include <QDoubleSpinBox>

namespace kv {

// The one field for an amount of money: two fraction digits in the user's locale, no step
// buttons, never negative and never beyond a trillion, and nothing that is not a finite number.
// The amount it shows is selected whenever it gains the focus, however it gains it, so typing
// replaces the shown "0.00" instead of being inserted in front of it.
class MoneyField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double kMaximum = 1e12;

    explicit MoneyField(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace kv

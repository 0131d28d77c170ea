#pragma once

#include <QDoubleSpinBox>

namespace kv {

// The one field for a plain decimal number (a quantity): the user's locale, grouped, as many
// fraction digits as the number needs (2, 0.5, 1,500) up to eight, no step buttons, signed, never
// beyond a trillion either way, and nothing that is not a finite number ("inf", "nan" and "1e400"
// are refused; text that does not read as a number leaves the value as it was).
class DecimalField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double kMaximum = 1e12;
    static constexpr int kDecimals = 8;

    explicit DecimalField(QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    QValidator::State validate(QString& text, int& pos) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace kv

#pragma once

#include <QDoubleSpinBox>

namespace kv {

// The one field for a plain decimal number (a quantity, a rate): the user's locale, grouped, as
// many fraction digits as the number needs (2, 0.5, 1,500) up to eight, no step buttons, signed,
// never beyond a trillion either way, and nothing that is not a finite number ("inf", "nan" and
// "1e400" are refused; text that does not read as a number leaves the value as it was). An owner
// may narrow the range, keep more digits (setDecimals), show a fixed number of them, and turn the
// keys' and the wheel's stepping off for a figure that is only ever typed.
class DecimalField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    static constexpr double kMaximum = 1e12;
    static constexpr int kDecimals = 8;

    explicit DecimalField(QWidget* parent = nullptr);

    // Shows exactly `digits` fraction digits (a rate's four), the value kept to decimals() digits;
    // -1 shows as many as the value needs.
    void setShownDecimals(int digits);
    // Whether the arrow and page keys and the wheel step the value; on by default.
    void setStepping(bool stepping);

    // Whether the user typed into the field since the owner last showed a value in it (setEdited).
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

    QString textFromValue(double value) const override;
    QValidator::State validate(QString& text, int& pos) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    StepEnabled stepEnabled() const override;

private:
    int m_shownDecimals = -1;
    bool m_stepping = true;
    bool m_edited = false;
};

} // namespace kv
